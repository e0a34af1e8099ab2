// Edit > Write Bulletin: the directory test, its warning and the written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/bulletin_commands.h"
#include "core/quirno.h"
#include "platform/keys.h"
#include "support/form_fixture.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

using test::Fixture;

BulletinForm Welcome() { return test::FormFixture("welcome.frm"); }

std::string Screen(const HeadlessConsole& c) {
  std::string s;
  for (int r = 1; r <= Console::kRows; ++r) s += c.RowText(r) + "\n";
  return s;
}

TEST(CmdWriteBulletin, WritesNameBbsIntoTheBulletinPath) {
  test::Session s;
  fs::create_directory(s.dir.path() / "bulletins");
  s.p().current = Welcome();
  s.p().current.SetBulletinPath(s.dir.str() + "/BULLETINS");  // a host path typed as it is, found in any case
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));
  EXPECT_EQ(s.dir.Read("bulletins/WELCOME.BBS"), Fixture("welcome.bbs"));
  EXPECT_EQ(s.console.bells, 0);
}

// What was written shows on the help line, with no key to press, until the next key.
TEST(CmdWriteBulletin, TheHelpLineSaysWhatWasWrittenUntilTheNextKey) {
  // The help line once Edit > Write Bulletin has run and then `after` was pressed.
  auto helpLine = [](std::vector<KeyPress> after) {
    test::Session s;
    fs::create_directory(s.dir.path() / "DISP");
    s.p().current = Welcome();
    s.p().current.SetBulletinPath("DISP");
    s.p().formFile = "WELCOME.FRM";
    s.console.Push(keys::Ext(Scan::Right));
    s.console.Push(keys::Char('w'));
    for (const KeyPress& k : after) s.console.Push(k);
    EXPECT_FALSE(test::RunUntilIdle([&] { RunQuirno(s.p()); }));
    EXPECT_EQ(s.console.bells, 0);
    return s.console.RowText(24);
  };
  const std::string notice =
      " WELCOME.BBS written to DISP, " + std::to_string(Fixture("welcome.bbs").size()) + " bytes";
  EXPECT_EQ(helpLine({}), notice + std::string(80 - notice.size(), ' '));
  EXPECT_EQ(helpLine({keys::Ext(Scan::Up)}).substr(0, 15), " View Bulletin ");
}

TEST(CmdWriteBulletin, AMissingDirectoryWritesNothingAndSaysSo) {
  test::Session s;
  s.p().current = Welcome();
  s.p().current.SetBulletinPath("C:\\NOWHERE\\");
  const auto before = s.dir.Names();
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));  // the box waits for a key
  EXPECT_EQ(s.p().messageLines[1], "-: WARNING :-");
  EXPECT_EQ(s.p().messageLines[2], "Directory C:\\NOWHERE\\ does not exist!");
  EXPECT_EQ(s.p().messageLines[3], "Please select: EDIT - FILE INFO and change the BULLETIN PATH.");
  EXPECT_EQ(s.console.bells, 0);
  EXPECT_EQ(s.dir.Names(), before);
  const std::string screen = Screen(s.console);
  EXPECT_NE(screen.find("-: WARNING :-"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Directory C:\\NOWHERE\\ does not exist!"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Please select: EDIT - FILE INFO and change the BULLETIN PATH."), std::string::npos) << screen;
}

// A path of 50 characters would make the line too wide for the screen; a
// never-assigned path (zero bytes) reads as empty.
TEST(CmdWriteBulletin, LongAndUnassignedPathsKeepTheWholeMessageOnScreen) {
  test::Session s;
  s.p().current = Welcome();
  const std::string longPath = "C:\\" + std::string(47, 'X');
  s.p().current.SetBulletinPath(longPath);
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));
  const std::string screen = Screen(s.console);
  EXPECT_NE(screen.find("Directory " + longPath), std::string::npos) << screen;
  EXPECT_NE(screen.find("does not exist!"), std::string::npos) << screen;

  test::Session t;
  t.p().current = Welcome();
  t.p().current.Bytes()[BulletinForm::kBulletinPath] = 0;
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdWriteBulletin(t.p()); }));
  EXPECT_EQ(t.p().messageLines[2], "Directory  does not exist!");
}

TEST(CmdWriteBulletin, AFailedWriteIsReportedAndTheFormKept) {
  test::Session s;
  fs::create_directories(s.dir.path() / "OUT/WELCOME.BBS");  // a directory where the file should be
  s.p().current = Welcome();
  s.p().current.SetBulletinPath("OUT");
  const BulletinForm before = s.p().current;
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));  // the warning waits for a key
  const std::string screen = Screen(s.console);
  EXPECT_NE(screen.find("-: WARNING :-"), std::string::npos) << screen;
  EXPECT_NE(screen.find("WELCOME.BBS: is a directory"), std::string::npos) << screen;
  EXPECT_EQ(s.p().current, before);
  EXPECT_EQ(s.console.bells, 1);
  EXPECT_TRUE(fs::is_directory(s.dir.path() / "OUT/WELCOME.BBS"));
}

}  // namespace
}  // namespace quirno
