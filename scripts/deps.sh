#!/usr/bin/env bash
# Installs the Debian packages Quirno needs to build and test, if any are missing.
set -euo pipefail
# To build and run: the compiler and tools, terminfo (ncurses-term for the
# terminals outside the base set, such as xterm-16color), libpng for the
# picture export and GNU Unifont, whose code page 437 glyphs are built into the program.
packages=(cmake g++ make pkg-config libncurses-dev ncurses-term libpng-dev unifont)
# To test only: GoogleTest, libvterm and tmux read the screens back; Chromium
# opens the exported web page headless.
test_packages=(libgtest-dev googletest libvterm-dev tmux chromium)
missing=()
for p in "${packages[@]}" "${test_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
