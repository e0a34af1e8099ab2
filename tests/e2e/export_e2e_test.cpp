// Edit > Export Bulletin on a real terminal: the format list, NEWS.ANS in the
// bulletin's directory, and the message that says what was written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "support/session.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(ExportE2E, AnsiArtIsWrittenAndReported) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  BulletinForm news = MakeNewForm(ProgramConfig::Defaults());
  news.SetBulletinName("NEWS");
  news.SetBulletinPath("BBS");
  news.SetHeaderText("News");
  news.SetLineCount(1);
  news.SetBodyLine(1, "Hello");
  dir.Write("NEWS.FRM", test::Bytes(news));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("NEWS.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();  // the Edit menu, with its new entry
  s.SendKeys({"e"});
  ASSERT_TRUE(s.WaitForText("(A)NSI art")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("(I)mage")) << s.ScreenText();
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForText("NEWS.ANS written to BBS")) << s.ScreenText();
  const std::string ans = dir.Read("BBS/NEWS.ANS");
  EXPECT_TRUE(s.WaitForText(std::to_string(ans.size()) + " bytes.")) << s.ScreenText();
  ASSERT_GT(ans.size(), 128u);
  EXPECT_EQ(ans.substr(ans.size() - 128, 7), "SAUCE00");
  EXPECT_EQ(dir.Read("NEWS.FRM"), test::Bytes(news));  // an export never changes the form

  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
  test::ExpectTerminalRestored(s);
}

}  // namespace
}  // namespace quirno
