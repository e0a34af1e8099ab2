#!/usr/bin/env bash
# Installs the Debian packages Quirno needs to build and test, if any are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev ncurses-term libgtest-dev googletest libvterm-dev tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
