// The look-alikes of the glyphs a terminal acts on: none acted on itself, no
// two alike, and each the nearest shape for its glyph.
#include "domain/export/look_alikes.h"

#include <gtest/gtest.h>

#include <set>

#include "domain/export_test_forms.h"

namespace quirno {
namespace {

TEST(LookAlikes, CoverEveryActedOnGlyphWithADistinctInertOne) {
  std::set<int> covered, shown;
  for (const LookAlike& l : kLookAlikes) {
    covered.insert(l.glyph);
    EXPECT_FALSE(test::TerminalsActOn(l.shown)) << int(l.glyph);
    EXPECT_TRUE(shown.insert(l.shown).second) << "two glyphs show as " << int(l.shown);
  }
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(covered.count(c) == 1, test::TerminalsActOn(static_cast<unsigned char>(c))) << c;
    if (!covered.count(c)) {
      EXPECT_EQ(TerminalSafe(static_cast<std::uint8_t>(c)), c);
    }
  }
}

TEST(LookAlikes, EachGlyphShowsAsTheNearestShape) {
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
    EXPECT_EQ(TerminalSafe(static_cast<std::uint8_t>(c.glyph)), c.shown) << c.glyph;
  }
  EXPECT_NE(TerminalSafe(5), 6);  // the club is no spade
}

}  // namespace
}  // namespace quirno
