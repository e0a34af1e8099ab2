// An 8 x 16 bitmap for each of the 256 code page 437 characters: GNU Unifont's
// glyphs, kept in domain/export/fonts (scripts/make-fonts makes them again).
#pragma once

#include <cstdint>

namespace quirno::vga {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// Row by row from the top; bit 7 is the leftmost pixel.
extern const std::uint8_t kGlyphs[256][kGlyphHeight];

}  // namespace quirno::vga
