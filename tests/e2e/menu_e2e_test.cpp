// The menu on a real terminal (tmux, 80 x 25): keys and a mouse click move
// through it, an Edit command without a bulletin warns, Escape quits and the
// terminal is left as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

using test::TmuxSession;

const std::string kWarning = "You must first select a file to EDIT.";

// Waits until `text` is gone from `row`.
bool WaitGone(const TmuxSession& s, int row, const std::string& text) {
  for (int i = 0; i < 250; ++i) {
    if (s.Row(row).find(text) == std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(MenuE2e, KeysAndMouseThroughTheMenuThenQuit) {
  test::TempDir dir;
  TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForRowText(6, " Save Current File ")) << s.ScreenText();

  // Right moves to Edit, whose drop-down opens under its title at its first item.
  s.SendKeys({"Right"});
  ASSERT_TRUE(s.WaitForRowText(6, " Header & Footer ")) << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(5).at(6), U'\u250C') << s.ScreenText();  // column 7
  EXPECT_TRUE(WaitGone(s, 7, "Open File")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(24, " Edit Header, Footer and Text Color and Layouts")) << s.ScreenText();

  // Enter with no bulletin open: the warning, columns 18-61 and rows 8-12.
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(10, kWarning)) << s.ScreenText();
  const std::u32string top = s.RowGlyphs(8), bottom = s.RowGlyphs(12);
  EXPECT_EQ(top.at(17), U'\u250C') << s.ScreenText();
  EXPECT_EQ(top.at(60), U'\u2510') << s.ScreenText();
  EXPECT_EQ(bottom.at(17), U'\u2514') << s.ScreenText();
  EXPECT_EQ(bottom.at(60), U'\u2518') << s.ScreenText();
  // Positions in glyphs: the light shade around the box takes several bytes each.
  EXPECT_EQ(s.RowGlyphs(9).find(U"-: WARNING :-"), 33u) << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(10).find(U"You must first select a file to EDIT."), 21u) << s.ScreenText();
  EXPECT_FALSE(s.Exited());

  // Any key puts it away; the menu comes back where it was.
  s.SendKeys({"x"});
  ASSERT_TRUE(WaitGone(s, 10, kWarning)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(6, " Header & Footer ")) << s.ScreenText();

  // A click on the File title (press and release, SGR reports) opens File at its first item.
  s.SendBytes("\x1b[<0;4;4M");
  s.SendBytes("\x1b[<0;4;4m");
  ASSERT_TRUE(s.WaitForRowText(7, " Open File ")) << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(5).at(0), U'\u250C') << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(24, " Save Current File to Disk")) << s.ScreenText();
  // Enter then chooses Save Current File, which warns as well.
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(10, kWarning)) << s.ScreenText();
  s.SendKeys({"x"});
  ASSERT_TRUE(WaitGone(s, 10, kWarning)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(7, " Open File ")) << s.ScreenText();

  // Escape closes the drop-down, a second Escape ends the program.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitGone(s, 7, "Open File")) << s.ScreenText();
  EXPECT_FALSE(s.Exited());
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);

  // The program's last screen stays, one row up for the prompt below it, and the terminal is sane.
  EXPECT_NE(s.Row(1).find(" Quirno "), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Row(9).find("WARNING"), std::string::npos) << s.ScreenText();
  EXPECT_NE(s.Row(10).find("\xe2\x96\x91"), std::string::npos) << s.ScreenText();  // no prompt over row 10
  test::ExpectTerminalRestored(s);
}

// A terminal that loses the release (focus or pane changed mid-drag) must not
// leave the keyboard dead: the next key ends the drag and then acts.
TEST(MenuE2e, APressWithoutItsReleaseLeavesTheKeyboardAlive) {
  test::TempDir dir;
  TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForRowText(6, " Save Current File ")) << s.ScreenText();
  s.SendBytes("\x1b[<0;10;4M");  // on Edit, and no release
  ASSERT_TRUE(s.WaitForRowText(6, " Header & Footer ")) << s.ScreenText();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitGone(s, 6, "Header & Footer")) << s.ScreenText();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);
}

}  // namespace
}  // namespace quirno
