#!/usr/bin/env bash
# Installs the Debian packages Quirno needs to build and test, if any are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev googletest libvterm-dev tmux)
# scripts/fuzz also needs clang and its libFuzzer runtime.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi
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
