// The fonts kept in domain/export/fonts against GNU Unifont itself: every code
// page 437 glyph is Unifont's bitmap for that character, and the web page's
// font is a whole WOFF2 file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "domain/export/vga_font.h"
#include "domain/export/web_font.h"
#include "platform/codepage.h"

namespace quirno {
namespace {

// unifont.hex: one glyph a line, "CODEPOINT:BITMAP" in hexadecimal.
std::map<char32_t, std::string> UnifontBitmaps() {
  std::map<char32_t, std::string> glyphs;
  std::ifstream in(QUIRNO_UNIFONT_HEX);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = line.substr(colon + 1);
  }
  return glyphs;
}

TEST(KeptFonts, EveryGlyphIsUnifontsBitmap) {
  const std::map<char32_t, std::string> unifont = UnifontBitmaps();
  ASSERT_GT(unifont.size(), 50000u) << QUIRNO_UNIFONT_HEX << " (Debian package unifont) cannot be read";
  for (int code = 0; code < 256; ++code) {
    const char32_t u = codepage::ToUnicode(static_cast<std::uint8_t>(code));
    const auto it = unifont.find(u);
    ASSERT_NE(it, unifont.end()) << "character " << code;
    std::string kept;
    for (const std::uint8_t row : vga::kGlyphs[code]) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      kept += kHex[row >> 4];
      kept += kHex[row & 15];
    }
    EXPECT_EQ(kept, it->second) << "character " << code << " (U+" << std::hex << static_cast<unsigned>(u)
                                << "): run scripts/make-fonts";
  }
}

std::string FromBase64(std::string_view digits) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : digits) {
    const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c == '=' ? nullptr : std::strchr(kDigits, c);
    if (at == nullptr) break;
    bits = bits << 6 | static_cast<std::uint32_t>(at - kDigits);
    if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8) & 0xFF);
  }
  return out;
}

TEST(KeptFonts, TheWebFontIsAWholeWoff2File) {
  const std::string font = FromBase64(web::kUnifontWoff2Base64);
  ASSERT_GE(font.size(), 48u);
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(font[at + i]);
    return v;
  };
  EXPECT_EQ(font.substr(0, 4), "wOF2");
  EXPECT_EQ(font.substr(4, 4), "OTTO");  // Unifont's OpenType (CFF) outlines
  EXPECT_EQ(u32(8), font.size());        // the header's length: nothing cut off or added
}

}  // namespace
}  // namespace quirno
