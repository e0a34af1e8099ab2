// View Bulletin in the real program on a real terminal: a form with a 30-line
// body opened through File > Open File, both screenfuls and their prompts, the
// program's screen afterwards, and no test sample left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/bulletin_form.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

using test::TempDir;
using test::TmuxSession;

const std::string kPause = "-Pause- [C]ontinue, [N]onStop, [S]top? [C]";
const std::string kReturn = "Press any key to return to menu.";

std::string BodyLine(int i) { return "Body line " + std::to_string(i) + " for @USER@"; }
std::string Shown(int i) { return "Body line " + std::to_string(i) + " for TAVIN ORLAMY"; }

// Control codes that a terminal would act on if they reached it raw.
std::string ControlLine() {
  std::string s = "Codes ";
  for (int c = 1; c < 32; ++c) {
    s.push_back(static_cast<char>(c));  // 26 too: the file is written without it
  }
  s.push_back('\x7f');
  s.push_back('\xff');
  return s;
}

constexpr int kControlLine = 15;

std::string FormBytes() {
  BulletinForm f;
  f.SetHeaderText("Thirty Lines");
  f.SetFooterText("The End");
  f.SetBoxType(2);
  f.SetBoxColor(4);
  f.SetHeaderTextColor(15);
  f.SetHeaderTextBackground(1);
  f.SetTextPosition(1);
  f.SetHeaderFillChar(32);
  f.SetHeaderFillColor(7);
  f.SetBodyTextColor(7);
  f.SetFooterTextColor(14);
  f.SetFooterFillChar(32);
  f.SetFooterFillColor(4);
  f.SetFooterFillBackground(7);
  f.SetLineCount(30);
  for (int i = 1; i <= 30; ++i) f.SetBodyLine(i, i == kControlLine ? ControlLine() : BodyLine(i));
  f.SetScreenFlags(BulletinForm::kClearStartScreen | BulletinForm::kAllowPausing);
  f.SetBulletinName("THIRTY");
  f.SetBulletinPath("C:\\");
  f.SetBulletinDescription("Thirty lines");
  const auto& b = f.Bytes();
  return std::string(b.begin(), b.end());
}

// The display file's lines 4-33 are the body; line 34 is the footer.
void ExpectBodyRow(const TmuxSession& s, int row, int fileLine) {
  const int body = fileLine - 3;
  if (body == kControlLine) {
    EXPECT_EQ(s.Row(row).rfind("Codes ", 0), 0u) << s.ScreenText();
    for (char32_t g : s.RowGlyphs(row)) EXPECT_GE(g, U' ') << "row " << row << " holds a control code";
  } else {
    EXPECT_EQ(s.Row(row).rfind(Shown(body) + "   ", 0), 0u) << "row " << row << "\n" << s.ScreenText();
  }
}

TEST(PreviewE2E, ThirtyLineBodyInTwoScreenfuls) {
  TempDir dir, tmp;
  dir.Write("THIRTY.FRM", FormBytes());
  test::TmuxOptions options;
  options.env.push_back({"TMPDIR", tmp.str()});
  TmuxSession s(dir.str(), options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText(" Quirno ")) << s.ScreenText();

  s.SendKeys({"o"});  // File > Open File
  ASSERT_TRUE(s.WaitForText("THIRTY.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("View Bulletin")) << s.ScreenText();  // the menu reopens on Edit
  const std::vector<std::string> menuScreen = s.Screen();

  s.SendKeys({"v"});
  ASSERT_TRUE(s.WaitForRowText(24, kPause)) << s.ScreenText();
  // First screenful: the header box and body lines 1-20 (23 lines), then the prompt.
  EXPECT_NE(s.Row(2).find("Thirty Lines"), std::string::npos) << s.ScreenText();
  for (int row = 4; row <= 23; ++row) ExpectBodyRow(s, row, row);
  EXPECT_EQ(s.Row(24).rfind(kPause, 0), 0u);
  EXPECT_EQ(s.Cursor(), std::make_pair(24, 43));
  EXPECT_TRUE(tmp.Names().empty());  // the private sample is deleted as soon as it is read back
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"THIRTY.FRM"});

  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForRowText(25, kPause)) << s.ScreenText();
  // Second screenful: 11 new lines (body 21-30, footer) scrolled up under the last ones, then
  // the prompt of the closing "@PAUSE@".
  for (int row = 1; row <= 23; ++row) ExpectBodyRow(s, row, row + 10);
  EXPECT_NE(s.Row(24).find("The End"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Cursor(), std::make_pair(25, 43));

  s.SendKeys({"n"});  // N means nothing special: it continues like any key
  ASSERT_TRUE(s.WaitForRowText(24, kReturn)) << s.ScreenText();
  EXPECT_NE(s.Row(22).find("The End"), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Row(23), std::string(80, ' '));
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
  EXPECT_EQ(s.Cursor(), std::make_pair(25, 1));

  s.SendKeys({"x"});
  ASSERT_TRUE(s.WaitForText(" Quirno ")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("View Bulletin")) << s.ScreenText();
  // The program's screen is back; only the help line now names the highlighted item.
  const std::vector<std::string> after = s.Screen();
  ASSERT_EQ(after.size(), menuScreen.size());
  for (std::size_t r = 0; r < after.size(); ++r) {
    if (r + 1 == 24) continue;
    EXPECT_EQ(after[r], menuScreen[r]) << "row " << (r + 1);
  }
  // The help line says what the codes callers' terminals act on were written as.
  EXPECT_NE(after[23].find("line 15 holds code 7, which callers' terminals act on: written as 249"), std::string::npos)
      << s.ScreenText();
  EXPECT_EQ(tmp.Names(), std::vector<std::string>{});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"THIRTY.FRM"});

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
