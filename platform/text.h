// Small rules about single-byte text that every layer shares: trimming a
// field, upper case, and centring.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quirno::text {

// Text without trailing blanks and zero bytes: a never-assigned field holds
// zero bytes, as insignificant as the blanks that pad an assigned one.
inline std::string_view TrimBlanksAndZeros(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Text without leading and trailing blanks (zero bytes are kept).
inline std::string_view StripBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// ASCII letters in upper case; every other code (code page 437's upper half
// included) as it is, as DOS compares names.
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = Upper(c);
  return u;
}

// Equal once ASCII letters are in upper case.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// n / 2 rounded to the nearest whole number, an exact half to the even one
// (3 gives 2, 5 gives 2, -3 gives -2): how a box or a title is centred in
// the free width beside it.
constexpr int HalfToEven(int n) {
  const int floor = n >= 0 ? n / 2 : -((-n + 1) / 2);
  if (n % 2 == 0) return floor;
  return floor % 2 == 0 ? floor : floor + 1;
}

}  // namespace quirno::text
