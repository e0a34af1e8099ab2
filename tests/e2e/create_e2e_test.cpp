// The whole road of a new bulletin on a real terminal: from an empty directory
// through Create New File, naming it, F10 and Write Bulletin to the files on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(CreateE2E, NewBulletinFromEmptyDirectoryToDisplayFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText(" Quirno ")) << s.ScreenText();
  // The File menu opens on its first item; C is Create New File.
  ASSERT_TRUE(s.WaitForText("Create New File")) << s.ScreenText();
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForRowText(6, "File/Bulletin Name  :")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(10, "ESC)ape to EXIT without making any changes.")) << s.ScreenText();

  s.SendText("news");
  ASSERT_TRUE(s.WaitForRowText(6, ": NEWS")) << s.ScreenText();  // upper-cased as typed
  EXPECT_EQ(s.Cursor(), std::make_pair(6, 30));
  s.SendKeys({"Down"});
  s.SendText("BBS");
  s.SendKeys({"Down"});
  s.SendText("Todays news");
  ASSERT_TRUE(s.WaitForRowText(8, "TODAYS NEWS")) << s.ScreenText();
  s.SendKeys({"F10"});

  // Back at the menu, the dialog gone and the form file there.
  ASSERT_TRUE(s.WaitForText("Create New File")) << s.ScreenText();
  EXPECT_EQ(s.Row(6).find("File/Bulletin Name"), std::string::npos) << s.ScreenText();
  ASSERT_TRUE(dir.Exists("NEWS.FRM")) << s.ScreenText();
  const std::string form = dir.Read("NEWS.FRM");
  ASSERT_EQ(form.size(), 4188u);
  EXPECT_EQ(form.substr(4080, 8), "NEWS    ");
  EXPECT_EQ(form.substr(4088, 4), "BBS ");
  EXPECT_EQ(form.substr(4138, 12), "TODAYS NEWS ");

  // Edit > Write Bulletin puts NEWS.BBS into the bulletin's directory.
  s.SendKeys({"Right"});
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  s.SendKeys({"w"});
  const auto bbs = dir.path() / "BBS" / "NEWS.BBS";
  for (int i = 0; i < 100 && !std::filesystem::exists(bbs); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(bbs)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  const std::string text = dir.Read("BBS/NEWS.BBS");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  // Nothing else was made; the form file is as F10 left it.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BBS", "NEWS.FRM"}));
  EXPECT_EQ(dir.Read("NEWS.FRM"), form);

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
