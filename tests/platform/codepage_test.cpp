#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/terminal_codes.h"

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

// The one decoder the input parser, the import and TerminalSafe share: where a
// character ends, and whether more bytes could still make it one.
TEST(Codepage, DecodeUtf8) {
  using S = Utf8Char::Status;
  const struct {
    std::string bytes;
    S status;
    char32_t cp;
    std::size_t length;
  } cases[] = {
      {"A", S::kOk, U'A', 1},
      {"\xc3\xa9x", S::kOk, U'\u00E9', 2},
      {"\xe2\x96\x91", S::kOk, U'\u2591', 3},
      {"\xf0\x9f\x98\x80", S::kOk, U'\U0001F600', 4},
      {"\xf4\x8f\xbf\xbf", S::kOk, U'\U0010FFFF', 4},
      {"\xc2\x9b", S::kOk, 0x9B, 2},       // a C1 control is a character; the callers judge it
      {"\xe2\x96", S::kIncomplete, 0, 0},  // the rest may be on its way
      {"\xf0", S::kIncomplete, 0, 0},
      {"\xe2\x41\x91", S::kInvalid, 0, 0},  // a lead byte without its continuation
      {"\x80", S::kInvalid, 0, 0},          // a continuation byte alone
      {"\xc0\xaf", S::kInvalid, 0, 0},      // overlong forms
      {"\xe0\x80\xaf", S::kInvalid, 0, 0},
      {"\xf0\x80\x80\xaf", S::kInvalid, 0, 0},
      {"\xed\xa0\x80", S::kInvalid, 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", S::kInvalid, 0, 0},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80", S::kInvalid, 0, 0},
  };
  for (const auto& c : cases) {
    const Utf8Char u = DecodeUtf8(c.bytes);
    EXPECT_EQ(u.status, c.status) << c.bytes;
    if (c.status != S::kOk) continue;
    EXPECT_EQ(u.cp, c.cp) << c.bytes;
    EXPECT_EQ(u.length, c.length) << c.bytes;
  }
  const Utf8Char second = DecodeUtf8("a\xc3\xa9", 1);  // from the middle of a text
  EXPECT_EQ(second.status, S::kOk);
  EXPECT_EQ(second.cp, U'\u00E9');
}

// What a message may send to a terminal of a text from outside: UTF-8 kept,
// every control and every byte that is no UTF-8 as "?".
TEST(Codepage, TerminalSafeText) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain NEWS.FRM", "plain NEWS.FRM"},
      {"caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80"},
      {"\x1b]52;c;SGk=\a", "?]52;c;SGk=?"},
      {"tab\tnl\ncr\rdel\x7f", "tab?nl?cr?del?"},
      {"raw C1 \x9b"
       "2J \x85",
       "raw C1 ?2J ?"},
      {"C1 in UTF-8 \xc2\x9b"
       "2J \xc2\x80\xc2\x9f",
       "C1 in UTF-8 ?2J ??"},
      {"\xc2\xa0 no-break space", "\xc2\xa0 no-break space"},
      {"cut \xe2\x98", "cut ??"},
      {"overlong \xc0\xaf \xe0\x80\xaf", "overlong ?? ???"},
      {"surrogate \xed\xa0\x80 beyond \xf4\x90\x80\x80", "surrogate ??? beyond ????"},
      {"code page 437 \x82\xb0", "code page 437 ??"},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
  EXPECT_EQ(StoredForTerminal("CAF\x82\x9b\xb0\x1b[2J\x7f\x01"), "CAF\xc3\xa9\xc2\xa2\xe2\x96\x91?[2J??");
}

// One list of the codes a terminal acts on, and what text from outside makes of the PC's glyphs of them.
TEST(Codepage, CodesATerminalActsOn) {
  std::string acting;
  for (int code = 0; code < 256; ++code) {
    if (CallersTerminalActsOn(static_cast<std::uint8_t>(code))) acting += std::to_string(code) + " ";
  }
  EXPECT_EQ(acting, "0 7 8 9 10 12 13 26 27 ");
  EXPECT_EQ(TextCodeOf(U'\u2022'), std::optional<std::uint8_t>(249));  // bullet
  EXPECT_EQ(TextCodeOf(U'\u266A'), std::optional<std::uint8_t>(14));   // note
  EXPECT_EQ(TextCodeOf(U'\u2192'), std::optional<std::uint8_t>(16));   // arrows
  EXPECT_EQ(TextCodeOf(U'\u2190'), std::optional<std::uint8_t>(17));
  for (const char32_t none : {U'\u25D8', U'\u25CB', U'\u25D9', U'\u2640', U'\u20AC'}) {
    EXPECT_EQ(TextCodeOf(none), std::nullopt) << static_cast<unsigned>(none);
  }
  EXPECT_EQ(TextCodeOf(U'\u263A'), std::optional<std::uint8_t>(1));  // the PC's own symbols stay
  EXPECT_EQ(TextCodeOf(U'A'), std::optional<std::uint8_t>('A'));
}

}  // namespace
}  // namespace quirno::codepage
