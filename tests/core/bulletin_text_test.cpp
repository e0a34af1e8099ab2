#include "core/bulletin_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/file_info.h"
#include "domain/bulletin_writer.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::Bytes;

BulletinForm NewsForm(const std::vector<std::string>& body) {
  BulletinForm f;
  f.SetBulletinName("NEWS");
  f.SetBulletinPath("BBS");
  f.SetLineCount(static_cast<std::int16_t>(body.size()));
  for (std::size_t i = 0; i < body.size(); ++i) f.SetBodyLine(static_cast<int>(i + 1), body[i]);
  return f;
}

// NEWS.FRM opened as the current bulletin, with the main loop's frame settings.
class BulletinTextTest : public ::testing::Test {
 protected:
  test::Session s;
  Program& p = s.p();

  void Open(const std::vector<std::string>& body) {
    s.dir.Write("NEWS.FRM", Bytes(NewsForm(body)));
    p.tk.Start();
    LoadFileList(p);
    ASSERT_EQ(FileCount(p), 1);
    p.selection = 1;
    ASSERT_TRUE(LoadSelectedForm(p));
    // A different file on disk shows whether the command writes the form.
    s.dir.Write("NEWS.FRM", "old");
  }
  bool Written() const { return s.dir.Read("NEWS.FRM") == Bytes(p.current); }
  std::string Body(int i) const { return std::string(record::TrimRight(p.current.BodyLine(i))); }
  void Keys(std::string_view text) { s.console.Type(text); }
  void Key(KeyPress k) { s.console.Push(k); }
};

TEST_F(BulletinTextTest, EscapeWithoutChangeAsksNothingAndWritesNothing) {
  Open({"Hello", "", "World"});
  const auto screen = s.console.Cells();
  Key(keys::Ext(Scan::Down));
  Key(keys::Ext(Scan::End));  // puts a blank on the empty line: not a change
  Key(keys::kEscape);
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), "old");
  EXPECT_EQ(p.current.LineCount(), 3);
  EXPECT_EQ(test::GridDiff(screen, s.console.Cells()), "");
  EXPECT_FALSE(s.console.CursorVisible());
}

TEST_F(BulletinTextTest, EscapeAfterChangeAsksTheQuestion) {
  Open({"Hello"});
  Keys("x");
  Key(keys::kEscape);
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  const char* lines[] = {
      "-: WARNING :-",
      "You have made changes to the body of the bulletin.  If you do",
      "not save them their information will be lost.  The information",
      "will remain in the computer, but will not be saved on disk.",
      "Should the changes you have made be saved to disk?",
      "Please respond with Y)es or N)o.",
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(s.console.RowText(7 + i).find(lines[i]), std::string::npos) << s.console.RowText(7 + i);
  }
}

TEST_F(BulletinTextTest, NoKeepsTheChangeInMemoryOnly) {
  Open({"Hello"});
  Keys("x");
  Key(keys::kEscape);
  Keys("n");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "xello");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), "old");
}

TEST_F(BulletinTextTest, UndoneBackToTheOpeningTextAsksNothing) {
  Open({"Hello"});
  Keys("xy");
  Key(keys::Alt('u'));
  Key(keys::kEscape);
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "Hello");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), "old");
}

// The history lasts while the bulletin stays open; opening it (or another) starts anew.
TEST_F(BulletinTextTest, TheHistoryLastsWhileTheBulletinStaysOpen) {
  Open({"Hello"});
  Keys("x");
  Key(keys::Alt('u'));
  Key(keys::kEscape);
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  Key(keys::Alt('e'));  // redo, in the next edit
  Key(keys::kEscape);
  Keys("n");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "xello");

  Open({"Hello"});
  s.console.sounds.clear();
  Key(keys::Alt('u'));
  Key(keys::Alt('e'));
  Key(keys::kEscape);
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "Hello");
  EXPECT_EQ(s.console.sounds.size(), 2u);  // nothing to undo or redo
}

// A cancelled Create New File leaves the open bulletin as it was, its history too.
TEST_F(BulletinTextTest, ACancelledCreateKeepsTheHistory) {
  Open({"Hello"});
  Keys("x");
  Key(keys::kEscape);
  Keys("n");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  Key(keys::kEscape);  // Create New File, cancelled at its first field
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdCreateNewFile(p); }));
  Key(keys::Alt('u'));
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "Hello");
}

TEST_F(BulletinTextTest, YesWritesTheForm) {
  Open({"Hello"});
  Keys("x");
  Key(keys::kEscape);
  Keys("Y");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "xello");
  EXPECT_TRUE(Written());
}

TEST_F(BulletinTextTest, RightClickCancelsLikeEscape) {
  Open({"Hello"});
  Keys("x");
  s.console.Click(10, 10, 2);
  Keys("N");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "xello");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), "old");
}

TEST_F(BulletinTextTest, F10WritesWithoutAskingChangedOrNot) {
  Open({"Hello"});
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_TRUE(Written());

  s.dir.Write("NEWS.FRM", "old");
  Keys("Hi ");
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "Hi lo");  // typed over "Hel"
  EXPECT_TRUE(Written());
}

TEST_F(BulletinTextTest, DeletedTrailingLinesAreAChangeAndTheirStaleTextNeverReachesTheBulletin) {
  Open({"keep one", "keep two", "stale three"});
  Key(keys::Ext(Scan::CtrlEnd));
  Key(keys::Ctrl('Y'));
  Key(keys::kEscape);
  Keys("Y");
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(p.current.LineCount(), 2);
  EXPECT_EQ(Body(3), "stale three");  // the record keeps it, as the format has it
  EXPECT_TRUE(Written());
  const std::string bbs = BulletinText(p.current);
  EXPECT_NE(bbs.find("keep two"), std::string::npos);
  EXPECT_EQ(bbs.find("stale"), std::string::npos);
}

TEST_F(BulletinTextTest, EditorShowsTheBodyUnderTheTitle) {
  Open({"Hello   ", "World"});
  p.liveColors = false;  // the one-colour view (F5)
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(s.console.Text(1, 3, 17),
            "\xb4"
            "File : NEWS    "
            "\xc3");
  EXPECT_EQ(s.console.Text(2, 2, 7), "Hello\xff ");
  EXPECT_EQ(s.console.Text(3, 2, 6), "World\xff");
  EXPECT_EQ(s.console.Get(2, 2).attr, p.theme.normal);
}

TEST_F(BulletinTextTest, AFullBodyLosesNoLine) {
  std::vector<std::string> body;
  for (int i = 1; i <= 50; ++i) body.push_back("line " + std::to_string(i));
  Open(body);
  // A wrap that would open a line with all 50 in use is refused: the 73rd z and the two after it.
  Key(keys::Ext(Scan::Ins));
  Keys(std::string(75, 'z'));
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(p.current.LineCount(), 50);
  EXPECT_EQ(Body(1), std::string(72, 'z') + "line 1");
  EXPECT_EQ(Body(2), "line 2");
  EXPECT_EQ(Body(50), "line 50");
  EXPECT_EQ(s.console.sounds.size(), 3u);
  EXPECT_TRUE(Written());
}

TEST_F(BulletinTextTest, EditorThatCannotOpenChangesNothing) {
  Open({"Hello"});
  p.tk.SetRegionBudget(0);
  const std::string before = Bytes(p.current);
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));  // the warning waits for a key
  EXPECT_EQ(Bytes(p.current), before);
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), "old");
}

// F7 with the system's hunspell dictionary (hunspell-en-us) and the word list beside the forms.
TEST_F(BulletinTextTest, F7AddsToQuirnoDicWhichLaterRunsRead) {
  Open({"Helo wrld"});
  Key(keys::Ext(Scan::F7));
  Keys("a");  // "Helo" goes into the word list
  Key(keys::kEscape);
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(s.dir.Read("Quirno.Dic"), "Helo\n");

  test::Session fresh;
  fresh.dir.Write("Quirno.Dic", "Helo\r\nQuirno\n");
  const SpellingSource spelling = Spelling(fresh.p());
  ASSERT_EQ(spelling.ready(), "");
  EXPECT_TRUE(spelling.good("Helo"));
  EXPECT_TRUE(spelling.good("Quirno"));
  EXPECT_TRUE(spelling.good("hello"));
  EXPECT_FALSE(spelling.good("wrld"));
  const std::vector<std::string> offered = spelling.suggest("wrld");
  EXPECT_NE(std::find(offered.begin(), offered.end(), "world"), offered.end());
}

TEST_F(BulletinTextTest, F7ReplacesTheWordWithTheChosenSuggestion) {
  Open({"the wrld is round"});
  Key(keys::Ext(Scan::F7));
  const SpellingSource spelling = Spelling(p);
  ASSERT_EQ(spelling.ready(), "");
  const std::vector<std::string> offered = spelling.suggest("wrld");
  const auto at = std::find(offered.begin(), offered.end(), "world");
  ASSERT_NE(at, offered.end());
  for (auto i = offered.begin(); i != at; ++i) Key(keys::Ext(Scan::Down));
  Key(keys::kEnter);
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "the world is round");
}

TEST_F(BulletinTextTest, AltIInsertsAFileReadAsTheImportReadsText) {
  Open({"last"});
  s.dir.Write("notes.txt", "caf\xc3\xa9 \x07ok\r\n\x1b[1mbold\n");
  Key(keys::Alt('i'));
  Keys("NOTES.TXT");
  Key(keys::kEnter);
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_NE(s.console.RowText(25).find("Inserted NOTES.TXT: 2 lines; dropped 1 escape sequence, 1 control character."),
            std::string::npos)
      << s.console.RowText(25);
  Key(keys::Alt('i'));
  Keys("NOTES.TXT");
  Key(keys::kEnter);
  Key(keys::Ext(Scan::F10));
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(p.current.LineCount(), 3);
  EXPECT_EQ(Body(1), "caf\x82 ok");
  EXPECT_EQ(Body(2), "bold");
  EXPECT_EQ(Body(3), "last");
}

TEST_F(BulletinTextTest, AltIRefusesAFileOfMoreThan50Lines) {
  Open({"last"});
  std::string big;
  for (int i = 0; i < 51; ++i) big += "line\n";
  s.dir.Write("big.txt", big);
  const TextFiles files = InsertableFiles(p);
  const InsertedText in = files.read("big.txt");
  EXPECT_EQ(in.error, "big.txt has more than 50 lines: nothing was inserted.");
  const std::vector<std::string> names = files.list();
  EXPECT_NE(std::find(names.begin(), names.end(), "big.txt"), names.end());
  EXPECT_NE(files.read("missing.txt").error, "");
}

}  // namespace
}  // namespace quirno
