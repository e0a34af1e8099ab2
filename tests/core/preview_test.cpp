// The preview: the code scanner, the plain console, and View Bulletin on the
// headless console (screens at every key wait, the screen put back, the test
// sample written privately and always removed).
#include "output/preview.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/bulletin_commands.h"
#include "domain/bulletin_writer.h"
#include "output/plain_console.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::RunUntilIdle;
using test::Session;

PreviewAction Text(std::string t) { return {PreviewAction::kText, std::move(t), 0, 0}; }
PreviewAction Color(int fg, int bg) { return {PreviewAction::kColor, {}, fg, bg}; }
PreviewAction Pause() { return {PreviewAction::kPause, {}, 0, 0}; }

std::string Describe(const std::vector<PreviewAction>& actions) {
  std::string s;
  for (const PreviewAction& a : actions) {
    if (a.kind == PreviewAction::kText) s += "text[" + a.text + "] ";
    if (a.kind == PreviewAction::kColor)
      s += "color(" + std::to_string(a.foreground) + "," + std::to_string(a.background) + ") ";
    if (a.kind == PreviewAction::kPause) s += "pause ";
  }
  return s;
}

TEST(ScanPreviewLine, CodesAndText) {
  ProgramConfig config = ProgramConfig::Defaults();
  config.SetSampleValue(*ProgramConfig::SampleIndex("SYSOP"), "Ann  Lee");  // inner blanks stay
  struct Case {
    const char* line;
    std::vector<PreviewAction> expected;
  };
  const std::vector<Case> cases = {
      {"Hello @USER@!", {Text("Hello TAVIN ORLAMY!")}},
      {"@SYSOP@.", {Text("Ann  Lee.")}},
      {"@NODExxx@|@NODEXXX@", {Text("Tavin Orlamy from Brisdale, VA|")}},
      {"a@user@b", {Text("ab")}},
      {"x@@y", {Text("xy")}},
      {"@1F@A@4E@B@9A@C", {Color(15, 1), Text("A"), Color(14, 4), Text("B"), Color(10, 9), Text("C")}},
      {"@ON@", {Color(0, 0)}},
      {"@1f@", {Color(0, 1)}},  // only upper-case hexadecimal digits count
      {"@ 5@", {Color(5, 5)}},  // background from the first character after leading blanks
      {"@  @", {Color(0, 0)}},
      {"Hi @USER", {Text("Hi TAVIN ORLAMYUSER")}},
      {"@1F", {Color(15, 1), Text("1F")}},
      {"end@", {Text("end")}},
      {"before@PAUSE@after", {Text("before"), Pause(), Text("after")}},
      {"@pause@", {}},
      {"@CLS@@NOPAUSE@@STOP@@NOSTOP@@1E@top", {Color(14, 1), Text("top")}},
      {"abc@1F@", {Text("abc"), Color(15, 1)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto actions = ScanPreviewLine(c.line, config);
    EXPECT_EQ(actions, c.expected) << "line \"" << c.line << "\" gave " << Describe(actions);
  }
}

TEST(PreviewLines, SplitsAtCrLfAndStopsAtEndOfFileMark) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(PreviewLines(""), Lines{""});  // the first line is always read
  EXPECT_EQ(PreviewLines("\r\n"), Lines{""});
  EXPECT_EQ(PreviewLines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(PreviewLines("a\r\n\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(PreviewLines("a\nb\rc\n\r"), Lines{"a\nb\rc\n\r"});  // only CR LF ends a line
  EXPECT_EQ(PreviewLines("a\r\nb\x1a"
                         "c\r\nd"),
            (Lines{"a", "b"}));
  EXPECT_EQ(PreviewLines("a\r\n\x1a"), Lines{"a"});
}

TEST(PlainConsole, WrapsScrollsAndShowsBackgroundLowBits) {
  HeadlessConsole con;
  PlainConsole out(con);
  out.SetColor(14, 9);  // background 9 shows as 1
  out.Clear();
  EXPECT_EQ(con.Get(25, 80), (Cell{' ', 0x1E}));
  out.Write(std::string(80, 'a'));
  EXPECT_EQ(out.Row(), 1);
  EXPECT_EQ(out.Col(), 80);
  out.NewLine();  // a full row does not leave an empty one behind it
  out.Write(std::string(81, 'b'));
  EXPECT_EQ(con.RowText(2), std::string(80, 'b'));
  EXPECT_EQ(con.Text(3, 1, 2), "b ");
  out.SetColor(0, 0);  // black on black is written, not "keep the attribute"
  out.ColumnOne();
  out.Write("c");
  EXPECT_EQ(con.Get(3, 1), (Cell{'c', 0x00}));

  for (int i = 0; i < 22; ++i) out.NewLine();
  EXPECT_EQ(out.Row(), 25);
  out.SetColor(7, 4);
  out.Write("last");
  out.NewLine();  // scrolls: row 1 goes, the new bottom row is blank in the current colour
  EXPECT_EQ(con.RowText(1), std::string(80, 'b'));
  EXPECT_EQ(con.Text(24, 1, 4), "last");
  EXPECT_EQ(con.Get(25, 1), (Cell{' ', 0x47}));
  EXPECT_EQ(out.Row(), 25);
  EXPECT_EQ(out.Col(), 1);
  out.Write(std::string(160, 'z'));  // wrapping at the bottom scrolls once the next row is needed
  EXPECT_EQ(con.RowText(24), std::string(80, 'z'));
  EXPECT_EQ(con.RowText(25), std::string(80, 'z'));
  EXPECT_EQ(con.Text(23, 1, 4), "last");
}

// A program with the default sample values on the headless console, a busy screen, a hidden cursor at
// (10, 5) and the mouse pointer shown, as the main loop leaves them.
struct Fixture {
  Session s;
  test::Grid before{};
  explicit Fixture(int keys = 0) {
    Program& p = s.p();
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        s.console.Put(r, c,
                      Cell{static_cast<std::uint8_t>(176 + (r + c) % 3), static_cast<std::uint8_t>((r * 7 + c) % 256)});
      }
    }
    s.console.SetCursorPos(10, 5);
    s.console.SetCursorVisible(false);
    p.tk.ShowMouse();
    before = s.console.Cells();
    for (int i = 0; i < keys; ++i) s.console.Push(keys::Char('x'));
  }
  bool View(std::string_view bytes) {
    return RunUntilIdle([&] { EXPECT_TRUE(ViewBulletin(s.p().tk, s.p().config, bytes)); });
  }
  // A warning box hides the mouse pointer, as every dialog leaves it.
  void ExpectRestored(bool mouseShown = true) {
    EXPECT_EQ(test::GridDiff(before, s.console.Cells()), "");
    EXPECT_EQ(s.console.CursorRow(), 10);
    EXPECT_EQ(s.console.CursorCol(), 5);
    EXPECT_FALSE(s.console.CursorVisible());
    EXPECT_EQ(s.p().tk.MouseShown(), mouseShown);
    EXPECT_EQ(s.p().tk.RegionCount(), 0u);
    EXPECT_EQ(s.console.Pending(), 0u);
  }
};

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Lines(int from, int to, std::string_view extra = "") {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s + std::string(extra);
}

// What the screen shows while the preview waits for a key.
struct Wait {
  std::vector<std::string> rows;  // rows 1.. (trailing blanks ignored); later rows blank
  int cursorRow, cursorCol;
};

std::vector<std::string> Rows(int from, int to, std::vector<std::string> tail = {}) {
  std::vector<std::string> rows;
  for (int i = from; i <= to; ++i) rows.push_back("L" + std::to_string(i));
  rows.insert(rows.end(), tail.begin(), tail.end());
  return rows;
}

const std::string kPause(kPausePrompt);
const std::string kReturn(kReturnPrompt);

std::string AllCodes() {
  std::string s;
  for (int c = 1; c <= 255; ++c) {
    if (c != 26) s.push_back(static_cast<char>(c));
  }
  return s;
}

// The shown text of AllCodes(): its one "@" opens a code that is never closed.
std::vector<std::string> AllCodesRows() {
  std::string shown = AllCodes();
  shown.erase(shown.find('@'), 1);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < shown.size(); i += 80) rows.push_back(RTrim(shown.substr(i, 80)));
  rows.push_back(kReturn);
  return rows;
}

TEST(ViewBulletin, ScreensAtEveryKeyWait) {
  std::string fifty;
  std::vector<std::string> fiftyRows;
  for (int i = 1; i <= 50; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line += std::string(78 - line.size(), static_cast<char>('a' + i % 26));
    fifty += (i == 50 ? line + "@0F@" : line) + "\r\n";
    fiftyRows.push_back(line);
  }
  auto fiftyPart = [&](int from, int to, std::vector<std::string> tail) {
    std::vector<std::string> rows(fiftyRows.begin() + (from - 1), fiftyRows.begin() + to);
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
  };

  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Wait> waits;
  };
  const std::vector<Case> cases = {
      {"user sample", "Hello @USER@!\r\n", {{{"Hello TAVIN ORLAMY!", kReturn}, 3, 1}}},
      {"lower-case code word", "a@user@b\r\n", {{{"ab", kReturn}, 3, 1}}},
      {"two at signs", "x@@y\r\n", {{{"xy", kReturn}, 3, 1}}},
      {"unclosed code", "Hi @USER\r\n", {{{"Hi TAVIN ORLAMYUSER", kReturn}, 3, 1}}},
      {"first-line codes", "@CLS@@NOPAUSE@@STOP@@NOSTOP@@1E@top\r\n", {{{"top", kReturn}, 3, 1}}},
      {"empty file", "", {{{"", kReturn}, 3, 1}}},
      {"end-of-file mark",
       "ab\x1a"
       "cd\r\nef\r\n",
       {{{"ab", kReturn}, 3, 1}}},
      {"80 characters fill one row",
       std::string(80, 'w') + "\r\nY\r\n",
       {{{std::string(80, 'w'), "Y", kReturn}, 4, 1}}},
      {"pause mid-line",
       "one\r\nbefore@PAUSE@after\r\nnext\r\n",
       {{{"one", "beforeafter" + kPause}, 2, 54}, {{"one", "", "next", kReturn}, 5, 1}}},
      {"22 lines", Lines(1, 22), {{Rows(1, 22, {kReturn}), 24, 1}}},
      {"23 lines", Lines(1, 23), {{Rows(1, 23, {kPause}), 24, 43}, {Rows(1, 23, {kReturn}), 25, 1}}},
      {"pause at the end",
       Lines(1, 2, "@PAUSE@\r\n"),
       {{Rows(1, 2, {kPause}), 3, 43}, {Rows(1, 2, {"", kReturn}), 5, 1}}},
      {"50 lines of 78 characters",
       fifty,
       {{fiftyPart(1, 23, {kPause}), 24, 43},
        {fiftyPart(22, 45, {kPause}), 25, 43},
        {fiftyPart(28, 50, {kReturn}), 25, 1}}},
      {"every character code", AllCodes() + "\r\n", {{AllCodesRows(), 6, 1}}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t k = 0; k < c.waits.size(); ++k) {
      SCOPED_TRACE("after " + std::to_string(k) + " keys");
      Fixture f(static_cast<int>(k));
      ASSERT_FALSE(f.View(c.bytes)) << "returned before waiting";
      const Wait& w = c.waits[k];
      for (int r = 1; r <= Console::kRows; ++r) {
        const std::string expected = r <= static_cast<int>(w.rows.size()) ? w.rows[r - 1] : "";
        EXPECT_EQ(RTrim(f.s.console.RowText(r)), expected) << "row " << r;
      }
      EXPECT_EQ(f.s.console.CursorRow(), w.cursorRow);
      EXPECT_EQ(f.s.console.CursorCol(), w.cursorCol);
      EXPECT_TRUE(f.s.console.CursorVisible());
    }
    Fixture f(static_cast<int>(c.waits.size()));
    ASSERT_TRUE(f.View(c.bytes)) << "waited for more keys";
    f.ExpectRestored();
  }
}

// The page prompt's own keys: N goes on without pausing, S and Escape end the
// preview with the screen put back, any other key goes on to the next page.
TEST(ViewBulletin, PagePromptKeys) {
  const std::string fifty = Lines(1, 50);
  Fixture nonStop;
  nonStop.s.console.Push(keys::Char('n'));
  ASSERT_FALSE(nonStop.View(fifty));  // no prompt after the first: only the last one waits
  EXPECT_EQ(RTrim(nonStop.s.console.RowText(25)), "");
  EXPECT_EQ(RTrim(nonStop.s.console.RowText(24)), kReturn);
  for (const KeyPress stop : {keys::Char('s'), keys::Char('S'), keys::kEscape}) {
    Fixture f;
    f.s.console.Push(stop);
    ASSERT_TRUE(f.View(fifty)) << "waited after the stop";
    f.ExpectRestored();
  }
  Fixture other;
  other.s.console.Push(keys::Char('c'));
  ASSERT_FALSE(other.View(fifty));
  EXPECT_EQ(RTrim(other.s.console.RowText(25)), kPause);  // the next page's prompt
}

TEST(ViewBulletin, ColoursOnScreen) {
  Fixture f;
  ASSERT_FALSE(f.View("@1F@A@4E@B@9A@C@ON@D@ 5@E\r\nnext@4E@\r\n@07@G@PAUSE@\r\n"));
  const std::vector<std::pair<int, std::uint8_t>> row1 = {{1, 0x1F}, {2, 0x4E}, {3, 0x1A}, {4, 0x00}, {5, 0x55}};
  EXPECT_EQ(f.s.console.Text(1, 1, 5), "ABCDE");
  for (auto [col, attr] : row1) EXPECT_EQ(f.s.console.Get(1, col).attr, attr) << "column " << col;
  EXPECT_EQ(f.s.console.Get(2, 1), (Cell{'n', 0x55}));
  // The colour stays in force into the next line; the prompt is yellow on black.
  EXPECT_EQ(f.s.console.Get(3, 1), (Cell{'G', 0x07}));
  EXPECT_EQ(f.s.console.Text(3, 2, 7), "-Pause-");
  EXPECT_EQ(f.s.console.Get(3, 2).attr, 0x0E);
  EXPECT_EQ(f.s.console.Get(1, 80).attr, 0x07);  // cleared in light grey on black

  // After the key the prompt row is blanked in the last colour code's pair (@07@).
  Fixture g(1);
  ASSERT_FALSE(g.View("@4E@x\r\n@1F@G@PAUSE@\r\n"));
  for (int c = 1; c <= 79; ++c) ASSERT_EQ(g.s.console.Get(2, c), (Cell{' ', 0x1F})) << "column " << c;
  EXPECT_EQ(g.s.console.Get(2, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(g.s.console.Text(3, 1, kReturn.size()), kReturn);
  EXPECT_EQ(g.s.console.Get(3, 1).attr, 0x0E);
}

TEST(ViewBulletin, OnlyKeysContinue) {
  Fixture f;
  f.s.console.Click(5, 5);
  f.s.console.Push(MouseState{2, 7, 7});
  f.s.console.Push(MouseState{0, 7, 7});
  f.s.console.Push(Idle{});
  EXPECT_FALSE(f.View("hello\r\n"));
  EXPECT_EQ(f.s.console.Text(1, 1, 5), "hello");

  Fixture g;
  g.s.console.Click(5, 5);
  g.s.console.Push(keys::Ext(Scan::F10));  // any key, extended ones too
  EXPECT_TRUE(g.View("hello\r\n"));
  g.ExpectRestored();
}

TEST(ViewBulletin, AtAPageAWheelNotchDownGoesOnAndANotchUpDoesNot) {
  Fixture f;
  f.s.console.Push(keys::Ext(Scan::WheelUp));
  f.s.console.Push(keys::Ext(Scan::WheelDown));
  EXPECT_FALSE(f.View(Lines(1, 30)));
  EXPECT_EQ(RTrim(f.s.console.RowText(24)), kReturn);  // the second page: the end
  EXPECT_EQ(RTrim(f.s.console.RowText(23)), "L30");

  Fixture g;
  g.s.console.Push(keys::Ext(Scan::WheelUp));
  EXPECT_FALSE(g.View(Lines(1, 30)));
  EXPECT_EQ(RTrim(g.s.console.RowText(24)), kPause);  // still the first page

  Fixture h;  // at the end a notch is no key: the preview stays
  h.s.console.Push(keys::Ext(Scan::WheelDown));
  EXPECT_FALSE(h.View("hello\r\n"));
  EXPECT_EQ(h.s.console.Text(1, 1, 5), "hello");
}

// A 24-row terminal: the caller's screen scrolls in rows 1-24, as a 24-row caller's would.
TEST(ViewBulletin, OnATwentyFourRowTerminalTheCallersScreenIsTwentyFourRows) {
  Fixture f;
  f.s.console.visible_rows = 24;
  f.s.console.Push(keys::Char('c'));
  EXPECT_FALSE(f.View(Lines(1, 30)));
  // 22 lines and the prompt, then the rest and the return prompt scrolled within rows 1-24.
  EXPECT_EQ(RTrim(f.s.console.RowText(23)), kReturn);
  EXPECT_EQ(RTrim(f.s.console.RowText(22)), "L30");
  EXPECT_EQ(RTrim(f.s.console.RowText(1)), "L9");  // one row fewer than on 25 rows: L8 scrolled away
  EXPECT_EQ(RTrim(f.s.console.RowText(24)), "");
  EXPECT_EQ(RTrim(f.s.console.RowText(25)), "");
}

TEST(ViewBulletin, ScreenThatCannotBeSavedIsLeftAlone) {
  Fixture f(1);
  f.s.p().tk.SetRegionBudget(100);
  bool shown = true;
  EXPECT_TRUE(RunUntilIdle([&] { shown = ViewBulletin(f.s.p().tk, f.s.p().config, "hello\r\n"); }));
  EXPECT_FALSE(shown);
  EXPECT_EQ(test::GridDiff(f.before, f.s.console.Cells()), "");
  EXPECT_EQ(f.s.console.Pending(), 1u);  // no key was waited for
}

// Points the system's temporary directory at a directory of the test's own.
class TempDirEnv {
 public:
  explicit TempDirEnv(const std::string& dir) {
    if (const char* old = getenv("TMPDIR")) old_ = std::make_unique<std::string>(old);
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempDirEnv() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::unique_ptr<std::string> old_;
};

BulletinForm SampleForm() {
  BulletinForm form = MakeNewForm(ProgramConfig::Defaults());
  form.SetBulletinName("NEWS");
  form.SetLineCount(2);
  form.SetBodyLine(1, "Hello @USER@!");
  form.SetBodyLine(2, "  from @SYSOP@");
  form.SetScreenFlags(3);  // clear screen and pausing: the sample ends in "@PAUSE@"
  return form;
}

struct CommandFixture : Fixture {
  test::TempDir tmp;
  TempDirEnv env{tmp.str()};
  explicit CommandFixture(int keys = 0) : Fixture(keys) { s.p().current = SampleForm(); }
};

TEST(CmdViewBulletin, ShowsTheWrittenSampleAndRemovesIt) {
  // The screen the command shows is the preview of the writer's output.
  Fixture reference;
  ASSERT_FALSE(reference.View(BulletinText(SampleForm())));

  CommandFixture f;
  EXPECT_FALSE(RunUntilIdle([&] { CmdViewBulletin(f.s.p()); }));
  EXPECT_EQ(test::GridDiff(reference.s.console.Cells(), f.s.console.Cells()), "");
  EXPECT_NE(f.s.console.RowText(4).find("Hello TAVIN ORLAMY!"), std::string::npos) << f.s.console.RowText(4);
  // Stopped mid-preview, the sample is removed all the same.
  EXPECT_EQ(f.tmp.Names(), std::vector<std::string>{});

  CommandFixture g(2);  // the final @PAUSE@ and the return prompt
  const BulletinForm form = g.s.p().current;
  EXPECT_TRUE(RunUntilIdle([&] { CmdViewBulletin(g.s.p()); }));
  g.ExpectRestored();
  EXPECT_EQ(g.tmp.Names(), std::vector<std::string>{});
  EXPECT_EQ(g.s.dir.Names(), std::vector<std::string>{});  // nothing in the current directory either
  EXPECT_TRUE(g.s.p().current == form);
}

TEST(CmdViewBulletin, SampleThatCannotBeWrittenGivesAWarning) {
  struct Case {
    const char* name;
    bool fullDisk;  // else the temporary directory does not exist
    const char* reason;
  };
  for (const Case& c :
       {Case{"full temporary directory", true, "space"}, Case{"missing temporary directory", false, "directory"}}) {
    SCOPED_TRACE(c.name);
    auto breakTemporary = [&](CommandFixture& x) {
      if (c.fullDisk) x.s.fs.failWrites = [](const std::string&) { return true; };
      return std::make_unique<TempDirEnv>(c.fullDisk ? x.tmp.str() : x.tmp.str() + "/gone");
    };
    {
      CommandFixture f;
      auto env = breakTemporary(f);
      EXPECT_FALSE(RunUntilIdle([&] { CmdViewBulletin(f.s.p()); }));
      std::string screen;
      for (int r = 1; r <= Console::kRows; ++r) screen += f.s.console.RowText(r) + "\n";
      EXPECT_NE(screen.find("-: WARNING :-"), std::string::npos) << screen;
      EXPECT_NE(screen.find("Unable to write the test sample for View Bulletin."), std::string::npos) << screen;
      EXPECT_NE(screen.find(c.reason), std::string::npos) << screen;
      EXPECT_EQ(f.s.console.bells, 1);
      EXPECT_EQ(f.tmp.Names(), std::vector<std::string>{});
    }
    // Dismissed with a key, the warning leaves everything as it was.
    CommandFixture g(1);
    auto genv = breakTemporary(g);
    const BulletinForm form = g.s.p().current;
    EXPECT_TRUE(RunUntilIdle([&] { CmdViewBulletin(g.s.p()); }));
    g.ExpectRestored(false);
    EXPECT_TRUE(g.s.p().current == form);
    EXPECT_EQ(g.tmp.Names(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quirno
