#!/usr/bin/env bash
# Installs the Debian packages Quirno needs, if any are missing:
#   deps.sh run    what building and running Quirno need
#   deps.sh test   those and what the tests need (the default)
#   deps.sh fuzz   those and clang with libFuzzer, for scripts/fuzz
#   deps.sh fonts  those and the font tools, for scripts/make-fonts
#   deps.sh SET --list   prints the packages of SET instead
# It installs packages and nothing else: it builds nothing and writes nothing
# in the tree, so root can run it for a user who has no sudo.
set -euo pipefail
# To build and run: the compiler and tools, terminfo (ncurses-term for the
# terminals outside the base set, such as xterm-16color; kitty-terminfo and
# foot-terminfo for xterm-kitty and foot, which ncurses-term lacks), CLI11 for
# the command line, libpng for the picture export, and man-db for man quirno
# once it is installed.
run_packages=(cmake g++ make pkg-config libncurses-dev ncurses-term kitty-terminfo foot-terminfo libcli11-dev libpng-dev
  man-db)
run_packages+=(libhunspell-dev)    # the editor's spelling (F7)
run_packages+=(hunspell-en-us)     # its dictionary where none of the user's language is installed
# To test only: GoogleTest; libvterm and tmux read the screens back; groff-base
# renders the manual page; Chromium opens the exported web page headless;
# unifont's bitmaps are what the kept glyphs are checked against.
test_packages=(googletest libgtest-dev libvterm-dev tmux groff-base chromium unifont)
# scripts/fuzz also needs clang and its libFuzzer runtime.
fuzz_packages=(clang libclang-rt-dev)
# Chromium needs its setuid sandbox where it cannot make a user namespace (a
# chroot, many containers).
test_packages+=(chromium-sandbox)
test_packages+=(ncurses-bin)  # tic, which compiles the terminal entries a test makes
test_packages+=(clang-format)  # scripts/format --check, which CI runs
# scripts/make-fonts cuts the kept fonts from GNU Unifont: the bitmaps, the
# OpenType font, and fontTools with brotli for its WOFF2 subset.
font_packages=(unifont fonts-unifont python3-fonttools python3-brotli)
set_name="${1:-test}"
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  fonts) packages=("${run_packages[@]}" "${font_packages[@]}") ;;
  *) echo "usage: deps.sh [run|test|fuzz|fonts] [--list]" >&2; exit 2 ;;
esac
if [ "${2:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
# Without sudo: the exact command for root, which installs the packages and
# leaves the tree alone (a build as root would leave build/ to root).
needs_root() {
  local self
  self="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/deps.sh"
  printf 'quirno: installing %s needs root. As root, run\n  bash %q %s\nwhich installs only these packages, then run this again as yourself; or %s.\n' \
    "${missing[*]}" "$self" "$set_name" "$1" >&2
  exit 1
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || needs_root "install sudo"
  sudo -v || needs_root "get the right to use sudo"
  sudo=(sudo)
fi
echo "quirno: installing ${missing[*]}..." >&2
"${sudo[@]}" apt-get update -q
# Recommended packages are left out: Chromium's alone are over a hundred, and
# nothing here needs them.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
