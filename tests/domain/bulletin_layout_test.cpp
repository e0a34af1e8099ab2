#include "domain/bulletin_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace quirno {
namespace {

TEST(BulletinLayout, HeaderFillRunsByPosition) {
  struct Case {
    std::string text;
    int position;
    std::size_t left, right;
  };
  const Case cases[] = {
      {"", 0, 4, 71},
      {"", 1, 38, 37},
      {"", 2, 71, 4},
      {"", -3, 71, 4},  // any other value: right
      {"A", 1, 37, 37},
      {"ABC", 1, 36, 36},
      {"AB", 1, 36, 37},
      {"ABCD", 1, 36, 35},
      {"Hi", 1, 36, 37},
      {"Welcome", 1, 34, 34},
      {std::string(67, 'x'), 0, 4, 4},
      {std::string(67, 'x'), 1, 4, 4},
      {std::string(67, 'x'), 2, 4, 4},
  };
  for (const Case& c : cases) {
    BulletinForm f;
    f.SetHeaderText(c.text);
    f.SetTextPosition(static_cast<std::int16_t>(c.position));
    f.SetHeaderFillChar(177);
    const TitleLine line = HeaderTitleLine(f);
    EXPECT_EQ(line.title, " " + c.text + " ");
    EXPECT_EQ(line.leftFill, std::string(c.left, '\xB1')) << c.text << " at " << c.position;
    EXPECT_EQ(line.rightFill, std::string(c.right, '\xB1')) << c.text << " at " << c.position;
  }
}

TEST(BulletinLayout, FooterIsCentredOverTheWholeLine) {
  struct Case {
    std::string text;
    std::size_t left, right;
  };
  const Case cases[] = {{"", 38, 39}, {"Press a key", 33, 33}, {"Bye", 37, 37}, {std::string(77, 'y'), 0, 0}};
  for (const Case& c : cases) {
    BulletinForm f;
    f.SetFooterText(c.text);
    f.SetFooterFillChar(196);
    const TitleLine line = FooterTitleLine(f);
    EXPECT_EQ(line.title, " " + c.text + " ");
    EXPECT_EQ(line.leftFill, std::string(c.left, '\xC4')) << c.text;
    EXPECT_EQ(line.rightFill, std::string(c.right, '\xC4')) << c.text;
  }
}

TEST(BulletinLayout, TrailingBlanksGoButLeadingOnesStay) {
  BulletinForm f;
  f.SetHeaderText("  Two  ");
  EXPECT_EQ(HeaderTitleLine(f).title, "   Two ");
}

}  // namespace
}  // namespace quirno
