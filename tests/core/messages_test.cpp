#include "core/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::GridDiff;
using test::RunUntilIdle;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.tk.Start();
    // Every cell different, so any cell left changed shows.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        s.console.Put(r, c, {static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r + 3 * c)});
      }
    }
    before = s.console.Cells();
  }
  std::uint8_t Ch(int r, int c) const { return s.console.Get(r, c).ch; }
  std::uint8_t At(int r, int c) const { return s.console.Get(r, c).attr; }
  // The box frame, interior and shadow: rows top..bottom, columns left..right.
  void ExpectBox(int top, int left, int bottom, int right, std::uint8_t shadow) {
    EXPECT_EQ(Ch(top, left), 218);
    EXPECT_EQ(Ch(top, right), 191);
    EXPECT_EQ(Ch(bottom, left), 192);
    EXPECT_EQ(Ch(bottom, right), 217);
    EXPECT_EQ(Ch(top, left + 1), 196);
    EXPECT_EQ(Ch(top + 1, left), 179);
    EXPECT_NE(Ch(top, left - 1), 196);
    EXPECT_NE(Ch(top, right + 1), 196);
    for (int r = top; r <= bottom; ++r) {
      EXPECT_EQ(At(r, left), 0x74) << r;
      EXPECT_EQ(At(r, right), 0x74) << r;
    }
    for (int c = left + 2; c <= right + 2; ++c) EXPECT_EQ(At(bottom + 1, c), shadow) << c;
    for (int r = top + 1; r <= bottom + 1; ++r) {
      EXPECT_EQ(At(r, right + 1), shadow) << r;
      EXPECT_EQ(At(r, right + 2), shadow) << r;
    }
    EXPECT_EQ(s.console.Get(bottom + 1, left + 1), before[static_cast<std::size_t>(bottom * 80 + left)]);
  }
  // A line of text at (row, col) in attr, preceded inside the box by blanks.
  void ExpectLine(int row, int col, const std::string& text, std::uint8_t attr, int left) {
    EXPECT_EQ(s.console.Text(row, col, static_cast<int>(text.size())), text);
    for (int c = col; c < col + static_cast<int>(text.size()); ++c) EXPECT_EQ(At(row, c), attr) << c;
    for (int c = left + 1; c < col; ++c) EXPECT_EQ(Ch(row, c), ' ') << c;
  }
  void ExpectRestored() {
    EXPECT_EQ(GridDiff(before, s.console.Cells()), "");
    EXPECT_EQ(p.tk.RegionCount(), 0u);
  }

  test::Session s;
  Program& p = s.p();
  test::Grid before;
};

TEST_F(MessagesTest, OpenBulletinWarningLayoutAndScreenAfter) {
  // No key scripted: the run stops while the box is up.
  EXPECT_FALSE(RunUntilIdle([&] { WarnNoBulletin(p); }));
  EXPECT_EQ(s.console.bells, 1);
  ExpectBox(8, 18, 12, 61, 0x08);
  ExpectLine(9, 34, "-: WARNING :-", 0x74, 18);
  ExpectLine(10, 22, "You must first select a file to EDIT.", 0x70, 18);
  ExpectLine(11, 22, "Please select: FILE - OPEN NEW FILE.", 0x70, 18);
  EXPECT_EQ(Ch(9, 47), ' ');
  EXPECT_EQ(At(9, 47), 0x74);
}

TEST_F(MessagesTest, MouseButtonsDoNotCloseTheBox) {
  SetMessage(p, {"-: WARNING :-", "Short."});
  s.console.Click(10, 40);
  s.console.Click(10, 40, 2);
  EXPECT_FALSE(RunUntilIdle([&] { ShowMessage(p, 2); }));
  EXPECT_EQ(s.console.Text(9, 34, 13), "-: WARNING :-");
}

TEST_F(MessagesTest, OneKeyClosesTheBoxAndTheScreenIsAsBefore) {
  SetMessage(p, {"-: WARNING :-", "Short."});
  s.console.Push(keys::Ext(Scan::F10));
  s.console.Push(keys::Char('z'));
  ASSERT_TRUE(RunUntilIdle([&] { ShowMessage(p, 2); }));
  ExpectRestored();
  EXPECT_EQ(s.console.Pending(), 1u);  // the next key is left alone
}

TEST_F(MessagesTest, YesNoLayoutForDeleteQuestion) {
  SetMessage(p, {"-: WARNING :-", "Are you sure that you want to delete NEWS.FRM"});
  EXPECT_FALSE(RunUntilIdle([&] { AskYesNo(p, 2); }));
  EXPECT_EQ(p.messageLines[3], "Please respond with Y)es or N)o.");
  ExpectBox(8, 14, 12, 65, 0x09);
  ExpectLine(9, 34, "-: WARNING :-", 0x74, 14);
  ExpectLine(10, 18, "Are you sure that you want to delete NEWS.FRM", 0x70, 14);
  ExpectLine(11, 24, "Please respond with Y)es or N)o.", 0x70, 14);
}

TEST_F(MessagesTest, SixLinesRoundTheTopRowToEven) {
  SetMessage(p, {"-: WARNING :-", "one", "two", "three", "four"});
  EXPECT_FALSE(RunUntilIdle([&] { AskYesNo(p, 5); }));
  // (19 - 6) / 2 = 6.5 goes to 6; the box is rows 6 to 13.
  // The longest line is 32 wide, so the box is 38 wide from column (80 - 38) / 2 = 21.
  EXPECT_EQ(Ch(6, 21), 218);
  EXPECT_EQ(Ch(13, 21), 192);
  EXPECT_EQ(s.console.Text(12, 25, 32), "Please respond with Y)es or N)o.");  // the longest line
}

// Centring halves the free room and sends a half to the even neighbour: 4
// lines give (19 - 4) / 2 = 7.5, row 8; 8 lines 5.5, row 6; a longest line of
// 31 makes the box 37 wide, (80 - 37) / 2 = 21.5, column 22; a line of 26 in
// it has (37 - 26 - 6) / 2 = 2.5, two blanks, before it.
TEST_F(MessagesTest, BoxesOfFourAndEightLinesCentreHalvesToEven) {
  const std::string longest(31, 'L'), shorter(26, 's');
  for (const int lines : {4, 8}) {
    SCOPED_TRACE(lines);
    SetMessage(p, {"-: WARNING :-", longest, shorter, "four", "5", "6", "7", "8"});
    EXPECT_FALSE(RunUntilIdle([&] { ShowMessage(p, lines); }));
    const int top = lines == 4 ? 8 : 6, left = 22;
    ExpectBox(top, left, top + lines + 1, left + 37, 0x08);
    ExpectLine(top + 1, left + 4 + 9, "-: WARNING :-", 0x74, left);
    ExpectLine(top + 2, left + 4, longest, 0x70, left);
    ExpectLine(top + 3, left + 4 + 2, shorter, 0x70, left);
    ExpectLine(top + lines, left + 4 + (lines == 4 ? 14 : 15), lines == 4 ? "four" : "8", 0x70, left);  // 13.5, 15
    for (int i = 0; i < 25 * 80; ++i) s.console.Put(i / 80 + 1, i % 80 + 1, before[static_cast<std::size_t>(i)]);
  }
}

TEST_F(MessagesTest, OnlyYOrNAnswerInEitherCase) {
  struct Case {
    char answer;
    bool yes;
  };
  for (const Case c : {Case{'y', true}, Case{'Y', true}, Case{'n', false}, Case{'N', false}}) {
    SetMessage(p, {"-: WARNING :-", "Delete it?"});
    for (KeyPress k : {keys::kEnter, keys::kEscape, keys::Char(' '), keys::Char('x'), keys::Ext(Scan::F1)}) {
      s.console.Push(k);
    }
    s.console.Click(10, 40);
    s.console.Push(keys::Char(static_cast<std::uint8_t>(c.answer)));
    bool answer = !c.yes;
    ASSERT_TRUE(RunUntilIdle([&] { answer = AskYesNo(p, 2); })) << c.answer;
    EXPECT_EQ(answer, c.yes) << c.answer;
    ExpectRestored();
  }
}

TEST_F(MessagesTest, LongLinesAreCutSoTheBoxStaysOnScreen) {
  SetMessage(p, {"-: WARNING :-", std::string(100, 'x')});
  EXPECT_FALSE(RunUntilIdle([&] { ShowMessage(p, 2); }));
  // Cut to 72 characters: 78 wide from column 1, rows 8 to 11.
  const int top = 8, left = 1, right = 79;
  EXPECT_EQ(Ch(top, left), 218);
  EXPECT_EQ(Ch(top, right), 191);
  EXPECT_EQ(Ch(top + 2, right - 3), 'x');
  EXPECT_EQ(Ch(top + 2, right - 2), ' ');
}

TEST_F(MessagesTest, WarnPutsTheTitleFirstAndBeepsOnlyWhenAsked) {
  s.console.Push(keys::kEnter);
  Warn(p, {"NEWS.FRM: permission denied"}, false);
  EXPECT_EQ(s.console.bells, 0);
  EXPECT_EQ(p.messageLines[1], "-: WARNING :-");
  EXPECT_EQ(p.messageLines[2], "NEWS.FRM: permission denied");
  ExpectRestored();
}

// A failed file operation's line names the file once, whatever case the reason spells it in.
TEST(FailureLine, NamesTheFileOnce) {
  EXPECT_EQ(FailureLine("NEWS.FRM", "permission denied"), "NEWS.FRM: permission denied");
  EXPECT_EQ(FailureLine("NEWS.FRM", "news.frm: permission denied"), "news.frm: permission denied");
  EXPECT_EQ(FailureLine("NEWS.FRM", ""), "NEWS.FRM: failed");
}

}  // namespace
}  // namespace quirno
