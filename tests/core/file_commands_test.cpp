#include "core/file_commands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/messages.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::GridDiff;
using test::RunUntilIdle;
namespace fs = std::filesystem;

const KeyPress kDown = keys::Ext(Scan::Down), kUp = keys::Ext(Scan::Up), kPgDn = keys::Ext(Scan::PgDn),
               kPgUp = keys::Ext(Scan::PgUp), kHome = keys::Ext(Scan::Home), kEnd = keys::Ext(Scan::End);

BulletinForm MakeForm(const std::string& name) {
  BulletinForm f;
  f.SetBulletinName(name);
  f.SetHeaderText("Header of " + name);
  f.SetLineCount(1);
  f.SetBodyLine(1, "Body of " + name);
  return f;
}

using test::Bytes;

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
    p.tk.PrintAt(std::string(2000, static_cast<char>(176)), 1, 1, 0x13);
  }
  // Form files named after their bulletins, then the list.
  void Forms(const std::vector<std::string>& names) {
    for (const std::string& n : names) s.dir.Write(n + ".FRM", Bytes(MakeForm(n)));
    LoadFileList(p);
  }
  void Numbered(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) names.push_back((i < 10 ? "F0" : "F") + std::to_string(i));
    Forms(names);
  }
  void Keys(std::initializer_list<KeyPress> ks) {
    for (KeyPress k : ks) s.console.Push(k);
  }
  std::string ListRow(int row) const { return s.console.Text(row, 11, 15); }
  int HighlightRow() const {
    for (int r = 6; r <= 14; ++r) {
      if (s.console.Get(r, 11).attr == 0x4F) return r;
    }
    return 0;
  }
  bool Shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (s.console.RowText(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Opens entry `index` of the list (keys from the top).
  void Open(int index) {
    for (int i = 1; i < index; ++i) s.console.Push(kDown);
    s.console.Push(keys::kEnter);
    ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));
  }

  test::Session s;
  Program& p = s.p();
};

TEST_F(FileCommandsTest, ListHoldsOrdinaryFormFilesSortedByName) {
  s.dir.Write("NOTES.TXT", "x");
  fs::create_directory(s.dir.path() / "D.FRM");
  s.dir.Write("e.frm", Bytes(MakeForm("E")));
  Forms({"C", "A", "B"});
  ASSERT_EQ(FileCount(p), 4);
  EXPECT_EQ(EntryName(p, 1), "A.FRM");
  EXPECT_EQ(EntryName(p, 2), "B.FRM");
  EXPECT_EQ(EntryName(p, 3), "C.FRM");
  EXPECT_EQ(EntryName(p, 4), "e.frm");  // byte order: lower case after upper case
  EXPECT_EQ(p.files[0].shown, "A.FRM");
}

// Names alike in their first twelve characters: each entry reaches its own file.
TEST_F(FileCommandsTest, OpenAndDeleteReachTheFileOfTheEntry) {
  s.dir.Write("BULLETIN.FRM", Bytes(MakeForm("SHORT")));
  s.dir.Write("BULLETIN.FRM.FRM", Bytes(MakeForm("LONG")));
  LoadFileList(p);
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_EQ(ListRow(6), "BULLETIN.FRM   ");
  EXPECT_EQ(ListRow(7), "BULLET~1.FRM   ");

  Open(2);
  EXPECT_EQ(p.current, MakeForm("LONG"));
  EXPECT_EQ(EntryName(p, p.selection), "BULLETIN.FRM.FRM");

  Keys({kDown, keys::kEnter, keys::Char('y')});
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"BULLETIN.FRM"});
  EXPECT_EQ(s.dir.Read("BULLETIN.FRM"), Bytes(MakeForm("SHORT")));
}

TEST_F(FileCommandsTest, FilesBeyondTheListsLimitAreNamedInAWarning) {
  Forms({"A"});
  p.filesNotListed = 12;
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_TRUE(Shows("There are more form files than the list can hold:"));
  EXPECT_TRUE(Shows("12 files are not listed."));
  s.console.Push(keys::kEnter);  // the warning
  s.console.Push(keys::kEnter);  // the list
  bool chosen = false;
  ASSERT_TRUE(RunUntilIdle([&] { chosen = PickFormFile(p); }));
  EXPECT_TRUE(chosen);
}

TEST_F(FileCommandsTest, ListTakesManyFilesAndEmptiesWhenTheyGo) {
  Numbered(150);
  ASSERT_EQ(FileCount(p), 150);
  EXPECT_EQ(EntryName(p, 1), "F01.FRM");
  EXPECT_EQ(EntryName(p, 10), "F10.FRM");
  EXPECT_EQ(EntryName(p, 11), "F100.FRM");  // by bytes, "F100" sorts before "F11"
  EXPECT_EQ(EntryName(p, 150), "F99.FRM");
  for (int i = 2; i <= 150; ++i) EXPECT_LT(EntryName(p, i - 1), EntryName(p, i));
  for (const std::string& n : s.dir.Names()) fs::remove(s.dir.path() / n);
  LoadFileList(p);
  EXPECT_EQ(FileCount(p), 0);
  EXPECT_EQ(EntryName(p, 1), "");
}

TEST_F(FileCommandsTest, PickerLayout) {
  Numbered(20);
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  const auto& con = s.console;
  EXPECT_EQ(con.Get(5, 9).ch, 218);
  EXPECT_EQ(con.Get(5, 78).ch, 191);
  EXPECT_EQ(con.Get(15, 9).ch, 192);
  EXPECT_EQ(con.Get(15, 78).ch, 217);
  EXPECT_EQ(con.Get(10, 9).attr, 0x34);
  EXPECT_EQ(ListRow(6), "F01.FRM        ");
  EXPECT_EQ(ListRow(14), "F09.FRM        ");
  for (int c = 11; c <= 25; ++c) EXPECT_EQ(con.Get(6, c).attr, 0x4F) << c;
  EXPECT_EQ(con.Get(6, 10).attr, 0x30);
  EXPECT_EQ(con.Get(6, 26).attr, 0x30);
  EXPECT_EQ(con.Get(7, 11).attr, 0x30);
  EXPECT_EQ(con.Get(6, 78).ch, kUpArrow);
  EXPECT_EQ(con.Get(7, 78).ch, 178);
  EXPECT_EQ(con.Get(8, 78).ch, 176);
  EXPECT_EQ(con.Get(14, 78).ch, kDownArrow);
  EXPECT_EQ(con.Get(16, 11).attr, 0x01);  // shadow
  EXPECT_EQ(con.Get(16, 10).attr, 0x13);
}

// Each name with its bulletin's description beside it; a short or damaged file shows none.
TEST_F(FileCommandsTest, TheListShowsEachBulletinsDescription) {
  BulletinForm news = MakeForm("NEWS");
  news.SetBulletinDescription("This week's news on the board");
  s.dir.Write("NEWS.FRM", Bytes(news));
  s.dir.Write("SHORT.FRM", "abc");
  LoadFileList(p);
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_EQ(s.console.Text(6, 11, 66), "NEWS.FRM        This week's news on the board" + std::string(21, ' '));
  EXPECT_EQ(s.console.Text(7, 11, 66), "SHORT.FRM" + std::string(57, ' '));
}

TEST_F(FileCommandsTest, PickerKeys) {
  struct Case {
    std::vector<KeyPress> keys;
    int selected, firstShown;
  };
  const std::vector<Case> cases = {
      {{kPgDn}, 9, 1}, {{kEnd}, 20, 12},      {{kEnd, kPgUp}, 12, 12}, {{kPgDn, kDown}, 10, 2},
      {{kUp}, 1, 1},   {{kEnd, kHome}, 1, 1}, {{kEnd, kDown}, 20, 12}, {{kDown, kDown, kUp}, 2, 1},
  };
  Numbered(20);
  for (const Case& c : cases) {
    const std::string name = EntryName(p, c.selected);
    for (KeyPress k : c.keys) s.console.Push(k);
    EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
    EXPECT_EQ(ListRow(6), EntryName(p, c.firstShown) + std::string(15 - 7, ' ')) << c.selected;
    ASSERT_EQ(HighlightRow(), 6 + c.selected - c.firstShown) << c.selected;

    for (KeyPress k : c.keys) s.console.Push(k);
    s.console.Push(keys::kEnter);
    bool chosen = false;
    ASSERT_TRUE(RunUntilIdle([&] { chosen = PickFormFile(p); }));
    EXPECT_EQ(p.selection, c.selected);
    EXPECT_TRUE(chosen);
  }
}

TEST_F(FileCommandsTest, AWheelNotchMovesTheSelectionByThree) {
  Numbered(20);
  Keys({keys::Ext(Scan::WheelDown), keys::Ext(Scan::WheelDown), keys::Ext(Scan::WheelDown), keys::Ext(Scan::WheelDown),
        keys::Ext(Scan::WheelUp)});
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  // 1 + 4 * 3 = 13 scrolled the list to start at 5, as the arrows would; 13 - 3 = 10 is on row 11.
  EXPECT_EQ(ListRow(6), EntryName(p, 5) + std::string(15 - 7, ' '));
  EXPECT_EQ(HighlightRow(), 11);
  EXPECT_EQ(s.console.bells, 0);
}

TEST_F(FileCommandsTest, OtherKeysBeepAndEscapeKeepsTheSelection) {
  Numbered(3);
  p.selection = 2;
  const auto before = s.console.Cells();
  Keys({keys::Char('x'), kDown, keys::Ext(Scan::F2), keys::kEscape});
  bool chosen = true;
  ASSERT_TRUE(RunUntilIdle([&] { chosen = PickFormFile(p); }));
  EXPECT_EQ(s.console.bells, 2);
  EXPECT_EQ(p.selection, 2);
  EXPECT_FALSE(chosen);
  EXPECT_EQ(GridDiff(before, s.console.Cells()), "");
  EXPECT_EQ(p.tk.RegionCount(), 0u);
}

TEST_F(FileCommandsTest, ClickMovesTheHighlightAndClickingItAgainChooses) {
  Forms({"A", "B", "C"});
  const auto before = s.console.Cells();
  s.console.Click(20, 40);  // outside the window: nothing
  s.console.Click(12, 40);  // below the last entry: the last one
  s.console.Click(7, 40);
  s.console.Click(7, 40);  // the second click of a double click chooses
  bool chosen = false;
  ASSERT_TRUE(RunUntilIdle([&] { chosen = PickFormFile(p); }));
  EXPECT_EQ(p.selection, 2);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(s.console.Pending(), 0u);
  EXPECT_EQ(s.console.Mouse().buttons, 0);  // the release did not leak out
  EXPECT_EQ(GridDiff(before, s.console.Cells()), "");

  s.console.Click(8, 40);
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_EQ(HighlightRow(), 8);
}

TEST_F(FileCommandsTest, RightClickCancels) {
  Forms({"A", "B", "C"});
  p.selection = 1;
  const auto before = s.console.Cells();
  s.console.Push(kDown);
  s.console.Click(10, 40, 2);
  bool chosen = true;
  ASSERT_TRUE(RunUntilIdle([&] { chosen = PickFormFile(p); }));
  EXPECT_FALSE(chosen);
  EXPECT_EQ(p.selection, 1);
  EXPECT_EQ(GridDiff(before, s.console.Cells()), "");
}

TEST_F(FileCommandsTest, ScrollBarMovesTheSelection) {
  Numbered(20);
  s.console.Click(13, 78);  // bottom of the track: the last entry
  s.console.Click(6, 78);   // up arrow: one back
  s.console.Push(keys::kEnter);
  ASSERT_TRUE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_EQ(p.selection, 19);

  s.console.Click(13, 78);
  EXPECT_FALSE(RunUntilIdle([&] { PickFormFile(p); }));
  EXPECT_EQ(ListRow(6), "F12.FRM        ");
  EXPECT_EQ(HighlightRow(), 14);
  EXPECT_EQ(s.console.Get(13, 78).ch, 178);
}

TEST_F(FileCommandsTest, OpenLoadsThePickAndEscapeChangesNothing) {
  Forms({"A", "B", "C"});
  Open(2);
  EXPECT_EQ(p.current, MakeForm("B"));
  EXPECT_EQ(p.selection, 2);
  EXPECT_EQ(p.menu, 2);
  EXPECT_EQ(p.item, 1);

  p.current.SetHeaderText("edited in memory");
  const BulletinForm edited = p.current;
  p.menu = 1;
  p.item = 2;
  s.console.Push(kDown);
  s.console.Push(keys::kEscape);
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));
  EXPECT_EQ(p.current, edited);  // not reloaded over the changes
  EXPECT_EQ(p.selection, 2);
  EXPECT_EQ(p.menu, 1);
  EXPECT_EQ(p.item, 2);
  EXPECT_EQ(s.dir.Read("B.FRM"), Bytes(MakeForm("B")));
}

// Choosing a file while the bulletin has unsaved changes asks first: Y saves
// them, N lets them go, Escape cancels the open.
TEST_F(FileCommandsTest, OpenAsksBeforeReplacingUnsavedChanges) {
  const struct {
    const char* name;
    KeyPress answer;
    bool opened, saved;
  } kAnswers[] = {
      {"Y", keys::Char('y'), true, true}, {"N", keys::Char('n'), true, false}, {"Escape", keys::kEscape, false, false}};
  for (const auto& a : kAnswers) {
    SCOPED_TRACE(a.name);
    Forms({"A", "B"});
    Open(1);
    p.current.SetHeaderText("edited in memory");
    const BulletinForm edited = p.current;
    s.console.Push(kDown);
    s.console.Push(keys::kEnter);
    s.console.Push(a.answer);
    ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));
    EXPECT_EQ(p.messageLines[2], "Save changes to A.FRM first? (Y/N)");
    EXPECT_EQ(p.current, a.opened ? MakeForm("B") : edited);
    EXPECT_EQ(p.selection, a.opened ? 2 : 1);
    EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(a.saved ? edited : MakeForm("A")));
    p.messageLines[2].clear();
  }
  // Nothing unsaved: no question.
  p.current = p.onDisk;
  Open(1);
  EXPECT_EQ(p.current, MakeForm("A"));
  EXPECT_EQ(p.messageLines[2], "");
}

TEST_F(FileCommandsTest, OpenWithNothingToLoadBeepsAndReopensTheFileMenu) {
  LoadFileList(p);
  p.current = MakeForm("KEEP");
  s.console.Push(keys::kEnter);
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));
  EXPECT_EQ(s.console.bells, 1);
  EXPECT_EQ(p.menu, 1);
  EXPECT_EQ(p.current, MakeForm("KEEP"));
  EXPECT_EQ(p.selection, 0);
}

TEST_F(FileCommandsTest, BadFormFilesNeverCrashTheLoad) {
  s.dir.Write("SHORT.FRM", std::string(100, 'Q'));
  BulletinForm damaged = MakeForm("DAMAGED");
  damaged.SetLineCount(999);
  s.dir.Write("DAMAGED.FRM", Bytes(damaged));
  Forms({"GONE"});
  LoadFileList(p);
  fs::remove(s.dir.path() / "GONE.FRM");

  // GONE.FRM vanished between the listing and the load: a warning, and the form stays.
  p.current = MakeForm("KEEP");
  p.selection = 2;
  EXPECT_FALSE(RunUntilIdle([&] { LoadSelectedForm(p); }));
  EXPECT_EQ(s.console.Text(11, 29, 24), "GONE.FRM: does not exist");
  s.console.Push(keys::kEnter);
  bool loaded = true;
  p.selection = 2;
  ASSERT_TRUE(RunUntilIdle([&] { loaded = LoadSelectedForm(p); }));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(p.current, MakeForm("KEEP"));

  s.console.Push(keys::Ext(Scan::Down));
  s.console.Push(keys::kEnter);
  s.console.Push(keys::Char('n'));                     // KEEP has no file to save to
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));  // the list is read again: GONE.FRM is no longer in it
  EXPECT_EQ(Bytes(p.current), std::string(100, 'Q') + std::string(4088, '\0'));

  Open(1);
  damaged.SetLineCount(50);
  EXPECT_EQ(p.current, damaged);
}

TEST_F(FileCommandsTest, UnreadableFormFileShowsWhyAndKeepsTheForm) {
  Forms({"A", "B"});
  Open(1);
  fs::permissions(s.dir.path() / "B.FRM", fs::perms::none);
  auto scenario = [&] {
    s.console.Push(kDown);
    s.console.Push(keys::kEnter);
    const bool shown = !RunUntilIdle([&] { CmdOpenFile(p); }) && Shows("B.FRM: permission denied");
    p.selection = 1;  // the aborted run stopped before it could put the selection back
    for (KeyPress k : {kDown, keys::kEnter, keys::kEnter}) s.console.Push(k);  // the last one closes the warning
    return shown && RunUntilIdle([&] { CmdOpenFile(p); }) && p.current == MakeForm("A") && p.selection == 1 &&
           p.menu == 1;
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(scenario());
    return;
  }
  // Root reads any file: try it as an ordinary user in a child process.
  EXPECT_EXIT(
      {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(scenario() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FileCommandsTest, SaveWritesTheRecordIntoThePickedFile) {
  Forms({"A", "B"});
  s.dir.Write("B.FRM", Bytes(MakeForm("B")) + "tail");
  Open(2);
  p.current.SetHeaderText("changed");
  ASSERT_TRUE(RunUntilIdle([&] { CmdSaveCurrentFile(p); }));
  BulletinForm expected = MakeForm("B");
  expected.SetHeaderText("changed");
  EXPECT_EQ(s.dir.Read("B.FRM"), Bytes(expected) + "tail");
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(MakeForm("A")));
  EXPECT_EQ(s.console.bells, 0);
}

TEST_F(FileCommandsTest, SaveWithNothingPickedWarns) {
  Forms({"A"});
  p.current = MakeForm("A");
  EXPECT_FALSE(RunUntilIdle([&] { CmdSaveCurrentFile(p); }));
  EXPECT_TRUE(Shows("You must first select a file to EDIT."));
  EXPECT_EQ(s.console.bells, 1);
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(MakeForm("A")));
}

TEST_F(FileCommandsTest, FailedSaveWarnsAndKeepsFormAndFile) {
  Forms({"A"});
  Open(1);
  p.current.SetHeaderText("unsaved work");
  const BulletinForm work = p.current;
  s.fs.failWrites = [](const std::string&) { return true; };
  EXPECT_FALSE(RunUntilIdle([&] { CmdSaveCurrentFile(p); }));
  EXPECT_TRUE(Shows("-: WARNING :-"));
  EXPECT_TRUE(Shows("A.FRM"));
  EXPECT_EQ(s.console.bells, 1);
  EXPECT_EQ(p.current, work);
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(MakeForm("A")));
}

// Under a file-size limit the save fails as a full disk does: SIGXFSZ is
// ignored (the terminal console does so), the write gets EFBIG.
TEST_F(FileCommandsTest, SaveBeyondTheFileSizeLimitWarnsAndKeepsEverything) {
  Forms({"A"});
  Open(1);
  p.current.SetHeaderText("unsaved work");
  const BulletinForm work = p.current;
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool stopped = !RunUntilIdle([&] { CmdSaveCurrentFile(p); });
    const bool ok =
        stopped && Shows("The bulletin could not be saved:") && Shows("A.FRM: file too large") && p.current == work;
    _exit(ok ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the save killed the process";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no warning, or the form changed";
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(MakeForm("A")));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"A.FRM"});  // no temporary file left
}

TEST_F(FileCommandsTest, DeleteAnsweredNoChangesNothing) {
  Forms({"A", "B"});
  Open(1);
  Keys({kDown, keys::kEnter});
  EXPECT_FALSE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_TRUE(Shows("Are you sure that you want to delete B.FRM"));
  EXPECT_TRUE(Shows("Please respond with Y)es or N)o."));

  Keys({kDown, keys::kEnter, keys::Char('n')});
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"A.FRM", "B.FRM"}));
  EXPECT_EQ(p.current, MakeForm("A"));
  EXPECT_EQ(p.selection, 1);  // picking B for the question did not make it A's file
}

TEST_F(FileCommandsTest, DeletingTheOpenBulletinsFileClosesIt) {
  Forms({"A", "B"});
  Open(2);
  Keys({kDown, keys::kEnter, keys::Char('y')});
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"A.FRM"});
  EXPECT_EQ(FileCount(p), 1);
  EXPECT_FALSE(p.current.IsOpen());
  EXPECT_EQ(p.current, p.blank);
  EXPECT_EQ(p.selection, 0);
}

TEST_F(FileCommandsTest, OpenADeleteBSaveWritesOnlyA) {
  Forms({"A", "B", "C"});
  Open(1);
  p.current.SetHeaderText("A edited");
  const BulletinForm a = p.current;
  Keys({kDown, keys::kEnter, keys::Char('Y')});
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_EQ(p.current, a);
  EXPECT_EQ(EntryName(p, p.selection), "A.FRM");
  ASSERT_TRUE(RunUntilIdle([&] { CmdSaveCurrentFile(p); }));
  EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"A.FRM", "C.FRM"}));
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(a));
  EXPECT_EQ(s.dir.Read("C.FRM"), Bytes(MakeForm("C")));

  // The same with the deleted file before the open one in the list.
  Keys({kDown, keys::kEnter});
  ASSERT_TRUE(RunUntilIdle([&] { CmdOpenFile(p); }));  // C
  Keys({keys::kEnter, keys::Char('y')});
  ASSERT_TRUE(RunUntilIdle([&] { CmdDeleteFile(p); }));  // A
  ASSERT_TRUE(RunUntilIdle([&] { CmdSaveCurrentFile(p); }));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"C.FRM"});
  EXPECT_EQ(s.dir.Read("C.FRM"), Bytes(MakeForm("C")));
}

TEST_F(FileCommandsTest, OpenFileListsFormFilesCopiedInWhileRunning) {
  Forms({"A"});
  LoadFileList(p);
  s.dir.Write("B.FRM", Bytes(MakeForm("B")));
  Open(2);
  EXPECT_EQ(p.current, MakeForm("B"));
  EXPECT_EQ(EntryName(p, p.selection), "B.FRM");
}

TEST_F(FileCommandsTest, FailedDeleteWarnsAndKeepsTheForm) {
  Forms({"A", "B"});
  Open(2);
  fs::remove(s.dir.path() / "B.FRM");  // gone behind the program's back
  Keys({kDown, keys::kEnter, keys::Char('y')});
  EXPECT_FALSE(RunUntilIdle([&] { CmdDeleteFile(p); }));
  EXPECT_TRUE(Shows("-: WARNING :-"));
  EXPECT_TRUE(Shows("B.FRM"));
  EXPECT_EQ(p.current, MakeForm("B"));
}

TEST_F(FileCommandsTest, SelectionFollowsTheCurrentFormsFileWhenTheListIsRebuilt) {
  Forms({"A", "B"});
  Open(2);
  s.dir.Write("AA.FRM", Bytes(MakeForm("AA")));
  LoadFileList(p);
  EXPECT_EQ(EntryName(p, p.selection), "B.FRM");

  // The stored name does not decide: a copy of A.FRM opened as C.FRM still
  // names A, and saving it must never go into A.FRM.
  s.dir.Write("C.FRM", Bytes(MakeForm("A")));
  LoadFileList(p);
  Open(4);
  EXPECT_EQ(EntryName(p, p.selection), "C.FRM");
  LoadFileList(p);
  EXPECT_EQ(EntryName(p, p.selection), "C.FRM");
  p.current.SetHeaderText("Edited copy");
  ASSERT_TRUE(RunUntilIdle([&] { SaveCurrentForm(p); }));
  EXPECT_EQ(s.dir.Read("A.FRM"), Bytes(MakeForm("A")));
  EXPECT_EQ(s.dir.Read("C.FRM"), Bytes(p.current));

  fs::remove(s.dir.path() / "C.FRM");
  LoadFileList(p);
  EXPECT_EQ(p.selection, 0);

  Open(1);
  NewForm(p);
  EXPECT_EQ(p.selection, 0);
  EXPECT_TRUE(p.formFile.empty());
  EXPECT_EQ(p.current, MakeNewForm(p.config));
}

TEST_F(FileCommandsTest, OddNamesNeverLeadOutsideTheDirectory) {
  const std::string stem = s.dir.path().filename().string();
  const fs::path outside = s.dir.path().parent_path() / (stem + ".FRM");
  // Names that are no bulletin names are listed by their own names.
  for (const std::string& n : {"..\\" + stem + ".FRM", std::string("A B.FRM"), std::string("..FRM"),
                               std::string("LONGERNAME12.FRM"), std::string("A+B.FRM"), std::string("X;Y.FRM")}) {
    s.dir.Write(n, Bytes(MakeForm("INSIDE")));
  }
  LoadFileList(p);
  ASSERT_EQ(FileCount(p), 5);
  EXPECT_EQ(EntryName(p, 1), "..FRM");
  EXPECT_EQ(EntryName(p, 2), "A B.FRM");
  EXPECT_EQ(EntryName(p, 3), "A+B.FRM");
  const std::vector<std::string> names = s.dir.Names();
  for (int i = 1; i <= FileCount(p); ++i) {
    for (int k = 0; k < 4; ++k) s.console.Push(keys::kEnter);  // for any warning
    p.current = MakeForm("X");
    p.selection = static_cast<std::int16_t>(i);
    ASSERT_TRUE(RunUntilIdle([&] { SaveCurrentForm(p); })) << EntryName(p, i);
    p.selection = static_cast<std::int16_t>(i);
    ASSERT_TRUE(RunUntilIdle([&] { LoadSelectedForm(p); })) << EntryName(p, i);
    EXPECT_EQ(p.current, MakeForm("X")) << EntryName(p, i);
    EXPECT_FALSE(fs::exists(outside)) << EntryName(p, i);
    EXPECT_EQ(s.dir.Names(), names) << EntryName(p, i);
  }
  EXPECT_EQ(s.dir.Read("A+B.FRM"), Bytes(MakeForm("X")));
  EXPECT_EQ(s.dir.Read("..\\" + stem + ".FRM"), Bytes(MakeForm("INSIDE")));
  std::error_code ec;
  fs::remove(outside, ec);
}

}  // namespace
}  // namespace quirno
