#!/usr/bin/env bash
# Installs the Debian packages Quirno needs, if any are missing:
#   deps.sh run    what building and running Quirno need
#   deps.sh test   those and what the tests need (the default)
#   deps.sh fuzz   those and clang with libFuzzer, for scripts/fuzz
set -euo pipefail
# To build and run: the compiler and tools, terminfo (ncurses-term for the
# terminals outside the base set, such as xterm-16color), CLI11 for the command
# line, libpng for the picture export and GNU Unifont, whose code page 437
# glyphs are built into the program.
run_packages=(cmake g++ make pkg-config libncurses-dev ncurses-term libcli11-dev libpng-dev unifont)
run_packages+=(fonts-unifont)      # GNU Unifont as OpenType: the web page's embedded font is cut from it
run_packages+=(python3-fonttools)  # pyftsubset, which cuts that font to the code page 437 glyphs
run_packages+=(python3-brotli)     # the WOFF2 compression of that font
# To test only: GoogleTest; libvterm and tmux read the screens back; groff-base
# renders the manual page; Chromium opens the exported web page headless.
test_packages=(googletest libgtest-dev libvterm-dev tmux groff-base chromium)
# scripts/fuzz also needs clang and its libFuzzer runtime.
fuzz_packages=(clang libclang-rt-dev)
case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  *) echo "usage: deps.sh [run|test|fuzz]" >&2; exit 2 ;;
esac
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
