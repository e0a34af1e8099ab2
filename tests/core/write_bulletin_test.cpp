// Edit > Write Bulletin: the directory test, its warning and the written file.
#include "core/bulletin_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/form_fixture.h"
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
  EXPECT_NE(screen.find("Please select: EDIT - FILE INFO and change the BULLETIN PATH."), std::string::npos)
      << screen;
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
