// Block characters typed as UTF-8 on a real terminal: the body editor shows
// them, F10 stores their code page 437 bytes in the form file, and Write
// Bulletin carries the same bytes into the display file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "support/form_fixture.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(EditorCharactersE2E, TypedShadesReachTheFormFileAndTheBulletinAsTheirBytes) {
  BulletinForm form;
  form.SetBulletinName("SHADES");
  form.SetBulletinPath("BBS");
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  dir.Write("SHADES.FRM", std::string(form.Bytes().begin(), form.Bytes().end()));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("SHADES.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Bulletin Text")) << s.ScreenText();
  s.SendKeys({"b"});
  ASSERT_TRUE(s.WaitForRowText(1, "File : SHADES")) << s.ScreenText();

  const std::string shades = "\u2591\u2592\u2593\u2588";  // ░▒▓█ as the terminal sends them
  s.SendText(shades);
  ASSERT_TRUE(s.WaitForRowText(24, "Row 1 Col 5")) << s.ScreenText();
  EXPECT_NE(s.Row(2).find(shades), std::string::npos) << s.ScreenText();

  const std::string bytes = "\xb0\xb1\xb2\xdb";  // their code page 437 codes 176 177 178 219
  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  BulletinForm saved = test::ReadForm(dir, "SHADES.FRM");
  for (int i = 0; i < 100 && saved.LineCount() != 1; ++i) {  // the save may still be on its way
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saved = test::ReadForm(dir, "SHADES.FRM");
  }
  EXPECT_EQ(saved.LineCount(), 1);
  EXPECT_EQ(saved.BodyLine(1), bytes + std::string(74, ' '));  // stored blank-padded to 78

  s.SendKeys({"w"});
  const auto bbs = dir.path() / "BBS" / "SHADES.BBS";
  for (int i = 0; i < 100 && !std::filesystem::exists(bbs); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(bbs)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  const std::string written = dir.Read("BBS/SHADES.BBS");
  EXPECT_NE(written.find(bytes + "\r\n"), std::string::npos) << written;

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
