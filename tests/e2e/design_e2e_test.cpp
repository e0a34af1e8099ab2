// A bulletin redesigned on a real terminal: open its form file, change the
// header's text and colours on Edit > Header & Footer, save with F10 and
// write the display file, which must match the golden one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

using test::Fixture;

bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::filesystem::exists(path);
}

TEST(DesignE2E, HeaderChangedOnTheScreenReachesTheDisplayFile) {
  // The writer's worked example, placed in the directory BBS.
  const std::string original = Fixture("welcome.frm");
  ASSERT_EQ(original.size(), BulletinForm::kSize);
  BulletinForm form;
  std::copy(original.begin(), original.end(), form.Bytes().begin());
  form.SetBulletinPath("BBS");
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  dir.Write("WELCOME.FRM", std::string(form.Bytes().begin(), form.Bytes().end()));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("WELCOME.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  // The menu reopens on Edit > Header & Footer.
  ASSERT_TRUE(s.WaitForText("Header & Footer")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(5, "Header Text:")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(6, "Welcome")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForRowText(24, "ESC)ape to EXIT without making any changes.")) << s.ScreenText();

  s.SendKeys({"M-d"});  // clear the header text
  s.SendText("Hello");
  s.SendKeys({"Down", "BSpace", "BSpace"});  // Box Color 14 -> 12
  s.SendText("12");
  s.SendKeys({"Down", "BSpace"});  // Box Background 1 -> 4
  s.SendText("4");
  s.SendKeys({"Down", "Down", "BSpace", "BSpace"});  // header Text Color 15 -> 10
  s.SendText("10");
  s.SendKeys({"Down"});
  // The preview shows the new title once its field has been left.
  ASSERT_TRUE(s.WaitForRowText(3, " Hello ")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(7, ":  12")) << s.ScreenText();
  s.SendKeys({"F10"});

  // Back at the menu; the form file holds the changes.
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  BulletinForm saved;
  const std::string savedBytes = dir.Read("WELCOME.FRM");
  ASSERT_EQ(savedBytes.size(), BulletinForm::kSize);
  std::copy(savedBytes.begin(), savedBytes.end(), saved.Bytes().begin());
  EXPECT_EQ(saved.HeaderText().substr(0, 6), "Hello ");
  EXPECT_EQ(saved.BoxColor(), 12);
  EXPECT_EQ(saved.BoxBackground(), 4);
  EXPECT_EQ(saved.HeaderTextColor(), 10);

  s.SendKeys({"w"});
  const auto bbs = dir.path() / "BBS" / "WELCOME.BBS";
  ASSERT_TRUE(WaitForFile(bbs)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  EXPECT_EQ(dir.Read("BBS/WELCOME.BBS"), Fixture("welcome_designed.bbs"));

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
