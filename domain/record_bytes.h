// Little-endian integers and blank-padded text fields inside a byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quirno::record {

inline std::int16_t GetInt16(std::span<const std::uint8_t> b, std::size_t off) {
  return static_cast<std::int16_t>(b[off] | (b[off + 1] << 8));
}
inline void PutInt16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  b[off] = static_cast<std::uint8_t>(u & 0xFF);
  b[off + 1] = static_cast<std::uint8_t>(u >> 8);
}
// The field exactly as stored (zero bytes included).
inline std::string_view Field(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
  return {reinterpret_cast<const char*>(b.data() + off), width};
}
// Stores text left-aligned, blank-padded, cut to the width.
inline void PutField(std::span<std::uint8_t> b, std::size_t off, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i) {
    b[off + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{' '};
  }
}
// Text without trailing blanks (zero bytes are kept: they are not blanks).
inline std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace quirno::record
