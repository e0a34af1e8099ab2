// The codes terminals act on: the caller's terminal's few inside the modern
// terminal's many, and look-alikes that are inert, distinct and near in shape.
#include "platform/terminal_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quirno {
namespace {

std::string CodesWhere(bool (*acts)(std::uint8_t)) {
  std::string list;
  for (int c = 0; c < 256; ++c) {
    if (acts(static_cast<std::uint8_t>(c))) list += std::to_string(c) + " ";
  }
  return list;
}

TEST(TerminalCodes, TheCallersCodesAreAmongTheModernTerminalsCodes) {
  EXPECT_EQ(CodesWhere(CallersTerminalActsOn), "0 7 8 9 10 12 13 26 27 ");
  EXPECT_EQ(CodesWhere(ModernTerminalActsOn), "0 5 7 8 9 10 11 12 13 14 15 17 19 24 26 27 127 ");
  for (const TerminalCode& t : kTerminalCodes) {
    EXPECT_TRUE(t.modern || !t.callers) << int(t.code);
    // A look-alike typed in is text the editor takes: only codes a caller's terminal refuses need one.
    if (t.typed != 0) {
      EXPECT_TRUE(t.callers) << int(t.code);
      EXPECT_FALSE(CallersTerminalActsOn(t.typed)) << int(t.code);
    }
  }
}

TEST(TerminalCodes, LookAlikesAreDistinctAndNoTerminalActsOnThem) {
  std::set<int> sent;
  for (const TerminalCode& t : kTerminalCodes) {
    EXPECT_FALSE(ModernTerminalActsOn(t.sent)) << int(t.code);
    EXPECT_TRUE(sent.insert(t.sent).second) << "two glyphs show as " << int(t.sent);
  }
  for (int c = 0; c < 256; ++c) {
    if (!ModernTerminalActsOn(static_cast<std::uint8_t>(c))) {
      EXPECT_EQ(LookAlikeOf(static_cast<std::uint8_t>(c)), c);
    }
  }
}

TEST(TerminalCodes, EachGlyphShowsAsTheNearestShape) {
  struct Case {
    int glyph, shown;
  };
  for (const Case c : {Case{5, '&'},
                       {13, 'd'},
                       {14, 227},
                       {19, 186},
                       {17, 174},
                       {24, '^'},
                       {26, '>'},
                       {27, '<'},
                       {7, 249},
                       {127, 239}}) {
    EXPECT_EQ(LookAlikeOf(static_cast<std::uint8_t>(c.glyph)), c.shown) << c.glyph;
  }
  EXPECT_NE(LookAlikeOf(5), 6);  // the club is no spade
}

}  // namespace
}  // namespace quirno
