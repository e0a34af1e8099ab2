// File > Import File on the headless console: the first importable file is
// offered with its name, F10 makes the form and opens it, and an existing
// form is never replaced without a Yes.
#include "core/import_command.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_commands.h"
#include "domain/record_bytes.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::RunUntilIdle;
const KeyPress kF10 = keys::Ext(Scan::F10);

class ImportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
  }
  bool Shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (s.console.RowText(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  BulletinForm Form(const std::string& file) const {
    BulletinForm f;
    const std::string bytes = s.dir.Read(file);
    std::copy(bytes.begin(), bytes.end(), f.Bytes().begin());
    return f;
  }
  test::Session s;
  Program& p = s.p();
};

TEST_F(ImportCommandTest, OffersTheFirstScreenAndOpensItsForm) {
  s.dir.Write("zz.txt", "plain\n");
  s.dir.Write("menu.ans", "\x1b[5C\x1b[1;33mMenu\x1b[0m\r\n" + std::string(80, 'x') + "\r\n");
  s.console.Push(kF10);
  // The script runs out at the message, which is still on the screen.
  EXPECT_FALSE(RunUntilIdle([&] { CmdImportFile(p); }));
  EXPECT_TRUE(Shows("-: IMPORTED :-"));
  EXPECT_TRUE(Shows("MENU.FRM made of menu.ans"));
  EXPECT_TRUE(Shows("row 2: 2 columns beyond the 78 a body line holds left out"));
  ASSERT_TRUE(s.dir.Exists("MENU.FRM"));
  const BulletinForm f = Form("MENU.FRM");
  EXPECT_EQ(record::TrimRight(f.BodyLine(1)), "     @0E@Menu");
  EXPECT_EQ(record::TrimRight(f.BulletinName()), "MENU");
  EXPECT_EQ(p.formFile, "MENU.FRM");
  EXPECT_EQ(p.current, f);
}

TEST_F(ImportCommandTest, AnExistingFormIsReplacedOnlyAfterYes) {
  BulletinForm old;
  old.SetBulletinName("NEWS");
  s.dir.Write("NEWS.FRM", test::Bytes(old));
  s.dir.Write("news.pcb", "@X1FNews@X07 today\r\n");
  // F10 on the offered file and name: the question, N, then Escape leaves.
  for (const KeyPress k : {kF10, keys::Char('n'), keys::kEscape}) s.console.Push(k);
  ASSERT_TRUE(RunUntilIdle([&] { CmdImportFile(p); }));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), test::Bytes(old));
  EXPECT_FALSE(p.current.IsOpen());

  for (const KeyPress k : {kF10, keys::Char('y'), keys::kEnter}) s.console.Push(k);
  ASSERT_TRUE(RunUntilIdle([&] { CmdImportFile(p); }));
  EXPECT_EQ(record::TrimRight(Form("NEWS.FRM").BodyLine(1)), "@1F@News@07@ today");
}

// Unsaved changes are never replaced unasked: the question Open File asks, and
// Escape there leaves everything as it was.
TEST_F(ImportCommandTest, UnsavedChangesAreAskedAboutFirst) {
  BulletinForm old;
  old.SetBulletinName("OLD");
  s.dir.Write("OLD.FRM", test::Bytes(old));
  s.dir.Write("menu.ans", "\x1b[1;33mMenu\x1b[0m\r\n");
  LoadFileList(p);
  p.selection = 1;
  ASSERT_TRUE(LoadSelectedForm(p));
  p.current.SetHeaderText("changed");
  const BulletinForm changed = p.current;

  EXPECT_FALSE(RunUntilIdle([&] { CmdImportFile(p); }));  // waits at the question
  EXPECT_TRUE(Shows("Save changes to OLD.FRM first? (Y/N)"));
  s.console.Push(keys::kEscape);
  ASSERT_TRUE(RunUntilIdle([&] { CmdImportFile(p); }));
  EXPECT_EQ(p.current, changed);
  EXPECT_FALSE(s.dir.Exists("MENU.FRM"));

  for (const KeyPress k : {keys::Char('y'), kF10}) s.console.Push(k);
  EXPECT_FALSE(RunUntilIdle([&] { CmdImportFile(p); }));  // ends at the report
  EXPECT_EQ(record::TrimRight(Form("OLD.FRM").HeaderText()), "changed");
  EXPECT_TRUE(s.dir.Exists("MENU.FRM"));
}

TEST_F(ImportCommandTest, AFileThatCannotBeReadIsNamed) {
  // The path field: typed over the offer, then F10.
  s.console.Push(keys::Alt('d'));
  for (const char c : std::string("gone.ans")) s.console.Push(keys::Char(static_cast<std::uint8_t>(c)));
  s.console.Push(kF10);
  EXPECT_FALSE(RunUntilIdle([&] { CmdImportFile(p); }));
  EXPECT_TRUE(Shows("The file could not be imported:"));
  EXPECT_TRUE(Shows("gone.ans"));
  EXPECT_FALSE(s.dir.Exists("GONE.FRM"));
}

}  // namespace
}  // namespace quirno
