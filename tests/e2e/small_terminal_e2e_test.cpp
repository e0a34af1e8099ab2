// Quirno in a terminal of 80 x 24, as most terminals open: the screen shows
// rows 1-24, and rows 2-25 while a screen that draws on row 25 is up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "support/session.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(SmallTerminalE2E, TwentyFourRowsRunTheMenusAndTheDesignScreens) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  BulletinForm news = MakeNewForm(ProgramConfig::Defaults());
  news.SetBulletinName("NEWS");
  news.SetBulletinPath("BBS");
  dir.Write("NEWS.FRM", test::Bytes(news));

  test::TmuxOptions options;
  options.rows = 24;
  test::TmuxSession s(dir.str(), options);
  ASSERT_TRUE(s.ok()) << s.error();
  // The main screen: title box on top, the help line on the last row shown.
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  EXPECT_NE(s.Row(2).find(" Quirno "), std::string::npos) << s.ScreenText();
  EXPECT_EQ(s.Screen().size(), 24u);
  EXPECT_EQ(s.ScreenText().find("needs"), std::string::npos) << s.ScreenText();

  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("NEWS.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Header & Footer")) << s.ScreenText();
  s.SendKeys({"h"});
  // Rows 2-25 of the program: its row 25, the F10 hint, is the terminal's last row.
  ASSERT_TRUE(s.WaitForRowText(24, "F10 to EXIT and SAVE all changes.")) << s.ScreenText();
  EXPECT_NE(s.Row(23).find("ESC)ape to EXIT without making any changes."), std::string::npos) << s.ScreenText();
  // Up from the first field goes to the last one, a switch on the program's row 22: visible, with the cursor.
  s.SendKeys({"Up"});
  s.SendKeys({"y"});
  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();  // back at the menu, rows 1-24 again
  EXPECT_NE(s.Row(2).find(" Quirno "), std::string::npos) << s.ScreenText();
  BulletinForm saved;
  const std::string bytes = dir.Read("NEWS.FRM");
  ASSERT_EQ(bytes.size(), BulletinForm::kSize);
  std::copy(bytes.begin(), bytes.end(), saved.Bytes().begin());
  EXPECT_NE(saved.ScreenFlags() & BulletinForm::kAbortableScreen, 0);  // the last switch, typed Y

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);
}

TEST(SmallTerminalE2E, BelowTwentyFourRowsKeysWaitAndEscapeTwiceQuits) {
  test::TempDir dir;
  test::TmuxOptions options;
  options.rows = 20;
  test::TmuxSession s(dir.str(), options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("80 x 24")) << s.ScreenText();
  s.SendKeys({"c"});  // would open Create New File: ignored while the message shows
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("File/Bulletin Name"), std::string::npos) << s.ScreenText();
  s.Resize(20, 80);
  ASSERT_TRUE(s.WaitForText("80 x 24")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);
}

}  // namespace
}  // namespace quirno
