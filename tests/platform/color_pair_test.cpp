// The attribute byte taken apart and put together: every byte round trips,
// a colour code's background 8-15 is the blink bit, and the ANSI order swaps
// red and blue.
#include "platform/color_pair.h"

#include <gtest/gtest.h>

namespace quirno {
namespace {

TEST(ColorPair, EveryAttributeByteComesBackWithItsParts) {
  for (int attr = 0; attr < 256; ++attr) {
    const ColorPair c = ColorPair::FromAttribute(static_cast<std::uint8_t>(attr));
    EXPECT_EQ(c.Attribute(), attr);
    EXPECT_EQ(c.Foreground(), attr % 16) << attr;
    EXPECT_EQ(c.Background(), attr / 16 % 8) << attr;
    EXPECT_EQ(c.Blink(), attr >= 128) << attr;
    EXPECT_EQ(c.CodedBackground(), attr / 16) << attr;
    EXPECT_EQ(ColorPair(c.Foreground(), c.CodedBackground()), c) << attr;
    EXPECT_EQ(c.Steady().Attribute(), attr % 128) << attr;
  }
}

TEST(ColorPair, ACodedBackgroundAbove7Blinks) {
  const ColorPair c(14, 9);  // @9E@: yellow on blue, blinking
  EXPECT_EQ(c.Attribute(), 0x9E);
  EXPECT_EQ(c.Background(), 1);
  EXPECT_TRUE(c.Blink());
  EXPECT_EQ(c.WithBackground(4).Attribute(), 0xCE);  // blink kept
  EXPECT_EQ(c.WithForeground(2).Attribute(), 0x92);
  EXPECT_EQ(ColorPair().Attribute(), 0);
}

TEST(ColorPair, AnsiOrderSwapsRedAndBlue) {
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(AnsiColorOf(pc), ansi[pc]) << pc;
    EXPECT_EQ(AnsiColorOf(pc + 8), ansi[pc]) << "the bright ones have the same number";
  }
}

}  // namespace
}  // namespace quirno
