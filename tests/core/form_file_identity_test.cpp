// A bulletin's form lives in one file: saves, renames and deletes touch that
// file and never another bulletin's, whatever names the forms carry inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_commands.h"
#include "core/quirno.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::RunUntilIdle;

using test::Bytes;

class FormFileIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp(p());
    std::filesystem::create_directory(s.dir.path() / "BBS");
  }
  Program& p() { return s.p(); }

  test::Session s;
};

// SPORTS.FRM began as a copy of NEWS.FRM and still carries the name NEWS.
// Naming it SPORTS and declining a copy under the old name must not take
// NEWS.FRM, which is another bulletin's file, with it.
TEST_F(FormFileIdentity, RenameNeverDeletesAnotherBulletinsFile) {
  BulletinForm news = MakeNewForm(p().config);
  news.SetBulletinName("NEWS");
  news.SetBulletinPath("BBS");
  news.SetLineCount(1);
  news.SetBodyLine(1, "The news");
  ASSERT_TRUE(s.fs.WriteRecord("NEWS.FRM", news.Bytes()));
  BulletinForm copy = news;
  copy.SetBodyLine(1, "The sports");
  ASSERT_TRUE(s.fs.WriteRecord("SPORTS.FRM", copy.Bytes()));
  LoadFileList(p());

  s.console.Push(keys::Ext(Scan::Down));  // SPORTS.FRM
  s.console.Push(keys::kEnter);
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p()); }));
  ASSERT_EQ(p().current, copy);
  ASSERT_EQ(EntryName(p(), p().selection), "SPORTS.FRM");

  s.console.Type("SPORTS");
  s.console.Push(keys::Ext(Scan::F10));
  s.console.Push(keys::Char('N'));  // to a question about NEWS.FRM, if one comes
  RunUntilIdle([&] { Dispatch(p(), 2, 3); });

  ASSERT_TRUE(s.dir.Exists("NEWS.FRM"));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(news));
  EXPECT_EQ(s.dir.Read("SPORTS.FRM"), Bytes(p().current));
  EXPECT_EQ(p().current.BulletinName(), "SPORTS  ");
  EXPECT_EQ(EntryName(p(), p().selection), "SPORTS.FRM");
}

// A new bulletin given the name of an existing file, whose F10 fails on the
// empty path, has no file yet: a later save must not overwrite NEWS.FRM.
TEST_F(FormFileIdentity, UnsavedNewBulletinNeverSavesIntoAFileOfTheSameName) {
  BulletinForm news = MakeNewForm(p().config);
  news.SetBulletinName("NEWS");
  ASSERT_TRUE(s.fs.WriteRecord("NEWS.FRM", news.Bytes()));
  LoadFileList(p());

  s.console.Type("NEWS");
  s.console.Push(keys::Ext(Scan::F10));
  s.console.Push(keys::kEnter);  // dismisses the directory warning
  ASSERT_TRUE(RunUntilIdle([&] { Dispatch(p(), 1, 3); }));
  ASSERT_TRUE(p().current.IsOpen());  // the typed name stays in memory
  EXPECT_EQ(p().selection, 0);

  s.console.Push(keys::kEnter);  // dismisses the warning that nothing is picked
  ASSERT_TRUE(RunUntilIdle([&] { Dispatch(p(), 1, 1); }));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(news));
}

// Opening a copy that still carries its original's name, then reading the
// directory again (Open File, Delete File), keeps saves in the copy's file.
TEST_F(FormFileIdentity, ACopyOfAFormKeepsSavingIntoItsOwnFile) {
  BulletinForm news = MakeNewForm(p().config);
  news.SetBulletinName("NEWS");
  ASSERT_TRUE(s.fs.WriteRecord("NEWS.FRM", news.Bytes()));
  ASSERT_TRUE(s.fs.WriteRecord("SPORTS.FRM", news.Bytes()));
  LoadFileList(p());
  s.console.Push(keys::Ext(Scan::Down));
  s.console.Push(keys::kEnter);
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p()); }));  // SPORTS.FRM
  s.console.Push(keys::kEscape);
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p()); }));  // looked, deleted nothing
  p().current.SetHeaderText("Sports news");
  ASSERT_TRUE(RunUntilIdle([&] { Dispatch(p(), 1, 1); }));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(news));
  EXPECT_EQ(s.dir.Read("SPORTS.FRM"), Bytes(p().current));
}

}  // namespace
}  // namespace quirno
