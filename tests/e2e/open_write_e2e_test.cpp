// Opening a form file that is already on disk and writing its bulletin, on a
// real terminal: File > Open File, the picker, Edit > Write Bulletin, and the
// display file's bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "domain/bulletin_form.h"
#include "support/session.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

using test::Bytes;

BulletinForm Welcome() {
  BulletinForm f;
  f.SetHeaderText("Welcome");
  f.SetFooterText("Press a key");
  f.SetBoxType(2);
  f.SetBoxColor(14);
  f.SetBoxBackground(1);
  f.SetHeaderTextColor(15);
  f.SetHeaderTextBackground(1);
  f.SetTextPosition(1);
  f.SetHeaderFillChar(32);
  f.SetHeaderFillColor(11);
  f.SetHeaderFillBackground(1);
  f.SetBodyTextColor(7);
  f.SetBodyTextBackground(0);
  f.SetFooterTextColor(14);
  f.SetFooterTextBackground(0);
  f.SetFooterFillChar(196);
  f.SetFooterFillColor(8);
  f.SetFooterFillBackground(0);
  f.SetLineCount(2);
  f.SetBodyLine(1, "Line one");
  f.SetBodyLine(2, "  Line two");
  f.SetScreenFlags(BulletinForm::kClearStartScreen | BulletinForm::kAllowPausing);
  f.SetBulletinName("WELCOME");
  f.SetBulletinPath("BBS");
  return f;
}

// The display file of that form, piece by piece.
std::string WelcomeBbs() {
  auto n = [](int count, int code) { return std::string(static_cast<std::size_t>(count), static_cast<char>(code)); };
  const std::string crlf = "\r\n";
  return "@CLS@@NOSTOP@@1E@" + n(1, 201) + n(77, 205) + n(1, 187) + crlf + n(1, 186) + "@1B@" + n(34, ' ') +
         "@1F@ Welcome @1B@" + n(34, ' ') + "@1E@" + n(1, 186) + crlf + n(1, 200) + n(77, 205) + n(1, 188) + crlf +
         "@07@Line one" + crlf + "  Line two" + crlf + "@08@" + n(33, 196) + "@0E@ Press a key @08@" + n(33, 196) +
         "@07@" + crlf + "@PAUSE@" + crlf;
}

TEST(OpenWriteE2E, OpenedFormFileIsWrittenAsItsBulletin) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  BulletinForm other = Welcome();
  other.SetBulletinName("ALPHA");
  other.SetHeaderText("Not this one");
  dir.Write("ALPHA.FRM", Bytes(other));
  dir.Write("WELCOME.FRM", Bytes(Welcome()));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  // The picker lists the files sorted, the first one highlighted.
  ASSERT_TRUE(s.WaitForRowText(7, "WELCOME.FRM")) << s.ScreenText();
  EXPECT_NE(s.Row(6).find("ALPHA.FRM"), std::string::npos) << s.ScreenText();
  s.SendKeys({"Down", "Enter"});

  // Open File leaves the menu on Edit; W is Write Bulletin.
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  EXPECT_EQ(s.Row(7).find("WELCOME.FRM"), std::string::npos) << s.ScreenText();
  s.SendKeys({"w"});
  const auto bbs = dir.path() / "BBS" / "WELCOME.BBS";
  for (int i = 0; i < 100 && !std::filesystem::exists(bbs); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(std::filesystem::exists(bbs)) << s.ScreenText();
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  EXPECT_EQ(dir.Read("BBS/WELCOME.BBS"), WelcomeBbs());

  // The form files are untouched and nothing else was made.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ALPHA.FRM", "BBS", "WELCOME.FRM"}));
  EXPECT_EQ(dir.Read("WELCOME.FRM"), Bytes(Welcome()));
  EXPECT_EQ(dir.Read("ALPHA.FRM"), Bytes(other));

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
