#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <set>

namespace quirno::codepage {
namespace {

TEST(Codepage, EveryCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t u = ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares its glyph";
    EXPECT_EQ(FromUnicode(u), std::optional<std::uint8_t>(code)) << "code " << code;
  }
  EXPECT_EQ(ToUnicode(0), U' ');  // code 0 shows as a blank
}

TEST(Codepage, KnownGlyphs) {
  const struct {
    std::uint8_t code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {27, U'\u2190'},  {'A', U'A'},
      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {196, U'\u2500'}, {218, U'\u250C'},
      {219, U'\u2588'}, {225, U'\u00DF'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUnicode(c.code), c.glyph) << int(c.code);
  EXPECT_EQ(FromUnicode(U'\u20AC'), std::nullopt);  // the euro sign has no PC glyph
}

TEST(Codepage, Utf8) {
  EXPECT_EQ(Utf8Of('a'), "a");
  EXPECT_EQ(Utf8Of(176), "\xE2\x96\x91");
  EXPECT_EQ(Utf8Of(130), "\xC3\xA9");
  std::string s;
  AppendUtf8(s, U'\U0001F600');
  AppendUtf8(s, 0xD800);  // a lone surrogate cannot be sent
  EXPECT_EQ(s, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quirno::codepage
