// The small text rules every layer shares.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace quirno::text {
namespace {

TEST(Text, HalfToEven) {
  const struct {
    int n, half;
  } cases[] = {
      {0, 0},   {1, 0},   {2, 1},  {3, 2},   {4, 2},   {5, 2},   {7, 4},   {9, 4},
      {77, 38}, {79, 40}, {-1, 0}, {-2, -1}, {-3, -2}, {-5, -2}, {-7, -4},  // below zero as well: halves go to the even
                                                                            // side
  };
  for (const auto& c : cases) EXPECT_EQ(HalfToEven(c.n), c.half) << c.n;
}

TEST(Text, Trimming) {
  using namespace std::string_literals;
  const struct {
    std::string in, field, stripped;
  } cases[] = {
      {"", "", ""},
      {"NEWS    ", "NEWS", "NEWS"},
      {"  NEWS  ", "  NEWS", "NEWS"},
      {"\0\0\0\0"s, "", "\0\0\0\0"s},    // a never-assigned field
      {"AB \0 \0"s, "AB", "AB \0 \0"s},  // blanks and zero bytes in any order
      {"A\0B  "s, "A\0B"s, "A\0B"s},     // inside the text they are kept
      {"\0 A"s, "\0 A"s, "\0 A"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimBlanksAndZeros(c.in), c.field) << c.in;
    EXPECT_EQ(StripBlanks(c.in), c.stripped) << c.in;
  }
}

TEST(Text, UpperCase) {
  EXPECT_EQ(Upper("news.frm a-z_09"), "NEWS.FRM A-Z_09");
  EXPECT_EQ(Upper("\x82\x84\xe1"), "\x82\x84\xe1");  // code page 437's letters stay as DOS keeps them
  EXPECT_TRUE(SameIgnoringCase("News.Frm", "NEWS.FRM"));
  EXPECT_FALSE(SameIgnoringCase("NEWS.FRM", "NEWS.FR"));
  EXPECT_FALSE(SameIgnoringCase("\x82", "\x90"));  // é and É are different names to DOS
}

}  // namespace
}  // namespace quirno::text
