# Sourced by scripts/run and scripts/test. writable_build_dir DIR: true when
# DIR can be made or is wholly writable; otherwise it names the fix and is
# false. A build directory left by root (an earlier run as root) cannot be
# reused by anyone else, and its old log is not the user's.
writable_build_dir() {
  local dir="$1" stuck=""
  if [ -e "$dir" ]; then
    [ "$(id -u)" -eq 0 ] || stuck="$(find "$dir" ! -writable -print -quit 2>/dev/null || echo "$dir")"
  elif ! mkdir -p "$dir" 2>/dev/null; then
    printf 'quirno: cannot make %s: %s is not writable for you\n' "$dir" "$(dirname "$dir")" >&2
    return 1
  fi
  [ -n "$stuck" ] || { mkdir -p "$dir"; return 0; }
  local owner fix
  owner="$(stat -c %U "$stuck" 2>/dev/null || echo "someone else")"
  if command -v sudo >/dev/null; then fix="sudo rm -rf $(printf %q "$dir")"; else fix="as root: rm -rf $(printf %q "$dir")"; fi
  printf 'quirno: %s holds files of %s (left by a build as %s) that you cannot write.\n' "$dir" "$owner" "$owner" >&2
  printf 'quirno: remove it with\n  %s\nand run this again: the build starts afresh.\n' "$fix" >&2
  return 1
}
