#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "core/messages.h"
#include "core/quirno.h"
#include "domain/record_bytes.h"
#include "platform/keys.h"
#include "support/form_fixture.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::GridDiff;
using test::RunUntilIdle;

constexpr char kShade = static_cast<char>(176);
const std::string kWarning = "You must first select a file to EDIT.";

class MainLoopTest : public ::testing::Test {
 protected:
  Program& p() { return s.p(); }
  HeadlessConsole& con() { return s.console; }
  void Keys(std::initializer_list<KeyPress> keys) {
    for (const KeyPress& k : keys) con().Push(k);
  }
  // The whole program until it quits (true) or waits for more input (false).
  bool Run() {
    return RunUntilIdle([&] { RunQuirno(p()); });
  }
  bool WarningShown() const { return s.console.Text(10, 22, 37) == kWarning; }

  test::Session s;
};

TEST_F(MainLoopTest, StartUpRemovesTemporaryFilesOfRunsThatDied) {
  // A process id that names no process: a child that has ended and been reaped.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string dead = ".quirno-" + std::to_string(child) + "-0badf00d.tmp";
  const std::string live = ".quirno-" + std::to_string(getpid()) + "-0badf00d.tmp";
  s.dir.Write(dead, "half a record");
  s.dir.Write(live, "another run's save in progress");
  EXPECT_FALSE(Run());
  EXPECT_FALSE(s.dir.Exists(dead));
  EXPECT_TRUE(s.dir.Exists(live));
}

TEST_F(MainLoopTest, StartUpDrawsTheMainScreenAndOpensFileAtItsFirstItem) {
  EXPECT_FALSE(Run());
  EXPECT_FALSE(con().CursorVisible());
  EXPECT_EQ(p().theme.normal, 0x30);
  EXPECT_EQ(p().theme.accent, 0x34);
  // Title box on rows 1-3 in AccentAttr, its line in NormalAttr.
  EXPECT_EQ(con().Get(1, 1).ch, 218);
  EXPECT_EQ(con().Get(3, 80).ch, 217);
  EXPECT_EQ(con().Get(1, 40).attr, 0x34);
  EXPECT_EQ(con().Get(2, 50).attr, 0x34);
  EXPECT_EQ(con().Text(2, 2, 28), std::string(10, kShade) + " Quirno " + std::string(10, kShade));
  EXPECT_EQ(con().Get(2, 12).attr, 0x30);
  EXPECT_EQ(con().Get(2, 30).ch, ' ');
  // The bar on row 4, File open on Save Current File, its help on row 24.
  EXPECT_EQ(con().Text(4, 1, 14), "  File  Edit  ");
  EXPECT_EQ(con().Text(6, 2, 18), " Save Current File");
  EXPECT_EQ(con().Get(6, 2).attr, 0x4F);
  EXPECT_EQ(con().Get(7, 2).attr, 0x30);   // items in NormalAttr
  EXPECT_EQ(con().Get(5, 1).attr, 0x34);   // border in AccentAttr
  EXPECT_EQ(con().Get(17, 5).attr, 0x01);  // shadow attribute 1
  EXPECT_EQ(con().RowText(24), " Save Current File to Disk" + std::string(54, ' '));
  // The background everywhere else: light shade, cyan on blue; nothing on row 25.
  EXPECT_EQ(con().RowText(25), std::string(80, kShade));
  EXPECT_EQ(con().Get(25, 80).attr, 0x13);
  EXPECT_EQ(con().Get(20, 40).attr, 0x13);
  // The menu table as listed.
  const auto entry = [](int menu, int item) {
    for (const MenuEntry& e : MenuEntries()) {
      if (e.menu == menu && e.entry == item) return e;
    }
    return MenuEntry{};
  };
  EXPECT_EQ(entry(1, 5).text, "Import File");
  EXPECT_EQ(entry(1, 8).text, "BBS Data Configure");
  EXPECT_EQ(entry(1, 8).help, "Configure Wildcat! System and User Codes Defaults for YOUR BBS!");
  EXPECT_EQ(entry(2, 6).text, "Write Bulletin");
  EXPECT_EQ(entry(1, 11).text, "");
  EXPECT_EQ(entry(2, 7).text, "Export Bulletin");
  EXPECT_EQ(entry(2, 7).help, "Export Bulletin for Other BBS Software, the Web or as a Picture");
  EXPECT_EQ(entry(2, 8).text, "");
  const auto exitKeys = MenuExitKeys();
  ASSERT_EQ(exitKeys.size(), 3u);
  EXPECT_EQ(exitKeys[0], keys::Ext(Scan::F10));
  EXPECT_EQ(exitKeys[1], keys::kEnter);
  EXPECT_EQ(exitKeys[2], keys::Ext(Scan::F1));  // F1: the keys' help
}

TEST_F(MainLoopTest, F1AtTheMenuShowsItsKeysAndEscapeGoesBack) {
  auto shows = [&](const std::string& text) {
    for (int r = 1; r <= 25; ++r) {
      if (s.console.RowText(r).find(text) != std::string::npos) return true;
    }
    return false;
  };
  s.console.Push(keys::Ext(Scan::F1));
  EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(p()); }));
  EXPECT_TRUE(shows("Menu keys"));
  EXPECT_TRUE(shows("Enter or F10      run the highlighted command"));

  test::Session t;
  t.console.Push(keys::Ext(Scan::F1));
  t.console.Push(keys::kEscape);  // closes the help; the menu opens again where it was
  EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(t.p()); }));
  bool help = false, menu = false;
  for (int r = 1; r <= 25; ++r) {
    help |= t.console.RowText(r).find("Menu keys") != std::string::npos;
    menu |= t.console.RowText(r).find("Save Current File") != std::string::npos;
  }
  EXPECT_FALSE(help);
  EXPECT_TRUE(menu);
  EXPECT_FALSE(t.p().quit);
}

TEST_F(MainLoopTest, WarningBoxLayout) {
  con().Push(keys::kEnter);  // Save Current File with no bulletin open
  EXPECT_FALSE(Run());
  EXPECT_EQ(con().bells, 1);
  EXPECT_EQ(p().messageLines[1], "-: WARNING :-");
  EXPECT_EQ(p().messageLines[3], "Please select: FILE - OPEN NEW FILE.");
  // Columns 18-61, rows 8-12; the title at column 34, the other lines at column 22.
  EXPECT_EQ(con().Get(8, 18).ch, 218);
  EXPECT_EQ(con().Get(8, 61).ch, 191);
  EXPECT_EQ(con().Get(12, 18).ch, 192);
  EXPECT_EQ(con().Get(12, 61).ch, 217);
  EXPECT_EQ(con().Get(8, 18).attr, 0x74);
  EXPECT_EQ(con().Text(9, 22, 25), std::string(12, ' ') + "-: WARNING :-");
  EXPECT_EQ(con().Get(9, 34).attr, 0x74);
  EXPECT_EQ(con().Text(10, 22, 37), kWarning);
  EXPECT_EQ(con().Get(10, 22).attr, 0x70);
  EXPECT_EQ(con().Text(11, 22, 36), "Please select: FILE - OPEN NEW FILE.");
}

TEST_F(MainLoopTest, EditItemsAndSaveWarnWithoutAnOpenBulletin) {
  struct Case {
    const char* name;
    std::vector<KeyPress> keys;
  };
  const Case cases[] = {
      {"Save Current File", {keys::Char('s')}},
      {"Header & Footer", {keys::Ext(Scan::Right), keys::Char('h')}},
      {"Bulletin Text", {keys::Ext(Scan::Right), keys::Char('b')}},
      {"File Info", {keys::Ext(Scan::Right), keys::Char('f')}},
      {"View Bulletin", {keys::Ext(Scan::Right), keys::Char('v')}},
      {"Write Bulletin", {keys::Ext(Scan::Right), keys::Alt('W')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Session fresh;
    for (const KeyPress& k : c.keys) fresh.console.Push(k);
    EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(fresh.p()); }));
    EXPECT_EQ(fresh.console.bells, 1);
    EXPECT_EQ(fresh.console.Text(10, 22, 37), kWarning);
    EXPECT_EQ(fresh.p().current, fresh.p().blank);
  }
}

// A directory of many forms must not slow the start: the list is read when
// Open File or Delete File shows it, and then holds every form, those copied
// in after the start among them.
TEST_F(MainLoopTest, TheFormListIsReadWhenItIsShownNotAtStartUp) {
  s.dir.Write("A.FRM", std::string(4188, '\0'));
  StartUp(p());
  EXPECT_TRUE(p().files.empty());
  s.dir.Write("B.FRM", std::string(4188, '\0'));
  for (const int item : {4, 2}) {  // Delete File, then Open File: each waits with its list shown
    SCOPED_TRACE(item);
    EXPECT_FALSE(RunUntilIdle([&] { Dispatch(p(), 1, item); }));
    EXPECT_EQ(con().Text(6, 11, 5), "A.FRM");
    EXPECT_EQ(con().Text(7, 11, 5), "B.FRM");
    ASSERT_EQ(p().files.size(), 2u);
  }
}

// How many times a directory has been opened to read its names, as the kernel
// reports it: each opening of the directory itself (not of a file in it).
// Closes are watched too, as the kernel merges an event with an equal one
// queued just before it.
class DirectoryReads {
 public:
  explicit DirectoryReads(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
  }
  ~DirectoryReads() { close(fd_); }
  DirectoryReads(const DirectoryReads&) = delete;
  DirectoryReads& operator=(const DirectoryReads&) = delete;
  int Count() {
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  int count_ = 0;
};

// A headless console that looks at the screen when it first goes to the display.
struct FirstFlushConsole : HeadlessConsole {
  std::function<void()> onFirstFlush;
  void Flush() override {
    HeadlessConsole::Flush();
    if (flushes == 1 && onFirstFlush) onFirstFlush();
  }
};

// However many files the directory holds, the first screen waits for none of
// them: it goes out before the directory is read, and what start-up reads
// afterwards (a kept copy's question among it) comes before the first key acts.
TEST(StartUpTest, TheFirstScreenGoesOutBeforeTheDirectoryIsRead) {
  // What start-up reads at most: the settling of an earlier run's files,
  // Quirno.Cfg in any case, the kept copies, and for one found its form in any case.
  struct Case {
    const char* name;
    bool keptCopy;
    int reads;
  };
  for (const Case c : {Case{"nothing kept", false, 3}, Case{"NEWS.SAV kept", true, 4}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("A.FRM", std::string(BulletinForm::kSize, '\0'));
    if (c.keptCopy) dir.Write("NEWS.SAV", std::string(BulletinForm::kSize, '\0'));
    FirstFlushConsole console;
    FileSystem fs(dir.str());
    Program p(console, fs);
    DirectoryReads reads(dir.str());
    int readsBeforeScreen = -1;
    test::Grid firstScreen{};
    console.onFirstFlush = [&] {
      readsBeforeScreen = reads.Count();
      firstScreen = console.Cells();
    };
    // N to the question, when there is one; then the menu waits.
    if (c.keptCopy) console.Push(keys::Char('n'));
    EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(p); }));
    EXPECT_EQ(readsBeforeScreen, 0);
    EXPECT_LE(reads.Count(), c.reads);
    EXPECT_EQ(GridDiff(firstScreen, console.Cells()), "");  // the menu as it waits for its first key
    EXPECT_EQ(console.Text(4, 1, 14), "  File  Edit  ");
    EXPECT_FALSE(dir.Exists("NEWS.SAV"));  // the question took the first key
    EXPECT_TRUE(dir.Exists("A.FRM"));
  }
}

TEST_F(MainLoopTest, AfterTheWarningTheMenuShowsAgainWhereItWas) {
  Keys({keys::Ext(Scan::Right), keys::Char('v'), keys::Char('x')});
  EXPECT_FALSE(Run());
  EXPECT_FALSE(WarningShown());
  EXPECT_EQ(p().menu, 2);
  EXPECT_EQ(p().item, 5);
  EXPECT_EQ(con().Get(10, 8).attr, 0x4F);  // View Bulletin highlighted
  EXPECT_EQ(con().Text(10, 8, 14), " View Bulletin");
}

TEST_F(MainLoopTest, ScreenIsByteIdenticalAfterTheWarning) {
  StartUp(p());
  const test::Grid before = con().Cells();
  con().Push(keys::Char('x'));
  Dispatch(p(), 2, 3);
  EXPECT_EQ(con().bells, 1);
  EXPECT_EQ(GridDiff(before, con().Cells()), "");
  EXPECT_EQ(p().tk.RegionCount(), 0u);
}

// Every command that works on the open bulletin warns, and does nothing else,
// while none is open; a place the menus do not have is no command at all.
TEST_F(MainLoopTest, CommandsOnTheBulletinWarnWhileNoneIsOpen) {
  StartUp(p());
  const test::Grid before = con().Cells();
  int bells = 0;
  for (const auto& [menu, item] : {std::pair{1, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 5}, {2, 6}, {2, 7}}) {
    SCOPED_TRACE(testing::Message() << menu << "," << item);
    con().Push(keys::Char('x'));
    EXPECT_TRUE(Dispatch(p(), menu, item));
    EXPECT_EQ(con().bells, ++bells);
    EXPECT_EQ(p().messageLines[1], "-: WARNING :-");
    EXPECT_EQ(GridDiff(before, con().Cells()), "");
  }
  for (const auto& [menu, item] : {std::pair{1, 11}, {2, 8}, {3, 0}, {0, 0}}) {
    EXPECT_FALSE(Dispatch(p(), menu, item)) << menu << "," << item;
  }
  EXPECT_EQ(GridDiff(before, con().Cells()), "");
  EXPECT_FALSE(p().quit);
}

TEST_F(MainLoopTest, EditItem0AndSeparatorDoNothingWithoutWarning) {
  StartUp(p());
  const test::Grid before = con().Cells();
  Dispatch(p(), 2, 0);
  EXPECT_EQ(con().bells, 0);
  EXPECT_EQ(GridDiff(before, con().Cells()), "");
  EXPECT_FALSE(p().quit);
}

struct QuitCase {
  const char* name;
  std::vector<KeyPress> keys;
  std::vector<MouseState> mouse;
};

// With nothing unsaved, every road out quits at once, without a question.
TEST_F(MainLoopTest, QuitLeavesTheScreenAndPutsTheCursorOnTheLastRow) {
  const QuitCase cases[] = {
      {"File > Quit", {keys::Char('q')}, {}},
      {"Escape twice", {keys::kEscape, keys::kEscape}, {}},
      {"F10 on the File title", {keys::kEscape, keys::Ext(Scan::F10)}, {}},
      {"right button on the bar", {keys::kEscape}, {{2, 12, 40}, {0, 12, 40}}},
      {"click outside the bar", {keys::kEscape}, {{1, 20, 40}, {0, 20, 40}}},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::Session fresh;
    for (const KeyPress& k : c.keys) fresh.console.Push(k);
    for (const MouseState& m : c.mouse) fresh.console.Push(m);
    ASSERT_TRUE(RunUntilIdle([&] { RunQuirno(fresh.p()); }));
    EXPECT_TRUE(fresh.p().quit);
    EXPECT_EQ(fresh.console.CursorRow(), 25);  // the terminal console goes on below it
    EXPECT_EQ(fresh.console.CursorCol(), 1);
    EXPECT_EQ(fresh.console.Text(2, 12, 8), " Quirno ");
    EXPECT_EQ(fresh.console.Text(4, 1, 14), std::string(14, kShade));  // the menu is put away
    EXPECT_EQ(fresh.console.bells, 0);
    EXPECT_TRUE(fresh.dir.Names().empty());  // nothing saved
  }
}

TEST_F(MainLoopTest, F10OnTheEditTitleDoesNothing) {
  Keys({keys::kEscape, keys::Ext(Scan::Right), keys::Ext(Scan::F10)});
  EXPECT_FALSE(Run());
  EXPECT_FALSE(p().quit);
  EXPECT_EQ(p().menu, 2);
  EXPECT_EQ(p().item, 0);
  EXPECT_EQ(con().bells, 0);
  // The menu is back with Edit highlighted on the bar and no drop-down.
  EXPECT_EQ(con().Get(4, 10).attr, 0x4F);
  EXPECT_EQ(con().Get(5, 7).ch, static_cast<std::uint8_t>(kShade));
  EXPECT_EQ(con().RowText(24).substr(0, 30), " Edit Header, Footer and Text ");

  Keys({keys::kEscape});
  EXPECT_TRUE(RunUntilIdle([&] { MainLoop(p()); }));
  EXPECT_TRUE(p().quit);
}

}  // namespace
}  // namespace quirno

namespace quirno {
namespace {

// A press whose release never comes (the terminal lost focus mid-drag) must not
// leave the keyboard dead: the next key ends the drag and then acts.
TEST(HeldButton, AKeyEndsTheDragAndActsEverywhere) {
  struct Case {
    const char* place;
    std::vector<KeyPress> before;  // to get there
    MouseState press;
    std::vector<std::variant<KeyPress, Idle>> after;  // what comes next; the last key quits
    std::string line1;                                // the body's first line afterwards
  };
  const KeyPress esc = keys::kEscape, f10 = keys::Ext(Scan::F10), f2 = keys::Ext(Scan::F2);
  const KeyPress a = keys::Char('a'), b = keys::Char('b');
  const Idle pause;  // time passes between two keys
  const std::vector<KeyPress> editor = {keys::Char('O'), keys::kEnter,
                                        keys::Char('B')};  // Edit > Bulletin Text of NEWS
  std::vector<KeyPress> charMap = editor;
  charMap.push_back(f2);
  const Case cases[] = {
      {"menu bar", {}, {1, 4, 10}, {esc, esc}, "Hello"},
      {"drop-down item", {}, {1, 7, 5}, {esc, esc}, "Hello"},
      {"menu, right button", {}, {2, 12, 40}, {esc}, "Hello"},
      {"file list", {keys::Char('O')}, {1, 6, 40}, {esc, esc}, "Hello"},
      {"file list, right button", {keys::Char('O')}, {2, 6, 40}, {esc, esc}, "Hello"},
      // Overwrite mode: "ab" typed from the pressed cell, third column of line 1.
      {"editor text", editor, {1, 2, 4}, {a, pause, b, f10, esc, esc}, "Heabo"},
      {"editor, right button", editor, {2, 2, 4}, {esc, esc}, "Hello"},
      {"editor scroll bar", editor, {1, 2, 80}, {a, pause, b, f10, esc, esc}, "abllo"},
      // A press on A chooses it, as the click would have; b then types beside it.
      {"character map", charMap, {1, 9, 27}, {b, f10, esc, esc}, "Abllo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    test::Session s;
    BulletinForm f;
    f.SetBulletinName("NEWS");
    f.SetLineCount(1);
    f.SetBodyLine(1, "Hello");
    s.dir.Write("NEWS.FRM", test::Bytes(f));
    for (const KeyPress& k : c.before) s.console.Push(k);
    s.console.Push(c.press);
    for (const auto& e : c.after) std::visit([&](const auto& x) { s.console.Push(x); }, e);
    const bool quit = RunUntilIdle([&] { RunQuirno(s.p()); });
    if (!quit) {
      for (int r = 1; r <= 25; ++r) std::printf("%s\n", s.console.RowText(r).c_str());
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(record::TrimRight(test::ReadForm(s.dir, "NEWS.FRM").BodyLine(1)), c.line1);
  }
}

// The title bar names the open bulletin's file, with "*" while it has changes its file lacks.
TEST_F(MainLoopTest, TheTitleBarNamesTheOpenBulletinAndMarksUnsavedChanges) {
  BulletinForm f;
  f.SetBulletinName("NEWS");
  f.SetLineCount(1);
  f.SetBodyLine(1, "Hello");
  s.dir.Write("NEWS.FRM", test::Bytes(f));
  Keys({keys::Char('o'), keys::kEnter});
  EXPECT_FALSE(Run());
  EXPECT_NE(con().RowText(2).find(" NEWS.FRM "), std::string::npos) << con().RowText(2);
  EXPECT_EQ(con().RowText(2).find("*"), std::string::npos) << con().RowText(2);
  // A change left unsaved in the editor (Escape, N): the mark.
  test::Session t;
  t.dir.Write("NEWS.FRM", test::Bytes(f));
  for (const KeyPress k :
       {keys::Char('o'), keys::kEnter, keys::Char('b'), keys::Char('x'), keys::kEscape, keys::Char('n')}) {
    t.console.Push(k);
  }
  EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(t.p()); }));
  EXPECT_NE(t.console.RowText(2).find(" NEWS.FRM * "), std::string::npos) << t.console.RowText(2);
}

}  // namespace
}  // namespace quirno
