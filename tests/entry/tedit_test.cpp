// The body editor through EditText on the headless console: keys, the window, marks, the mouse and redraws.
#include "entry/tedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry/editor_cases.h"
#include "entry/text_buffer.h"
#include "platform/headless_console.h"
#include "platform/input_parser.h"
#include "platform/keys.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using namespace test;

// Pushes the keys of a script.
void Script(HeadlessConsole& con, std::string_view keys) {
  for (const Token& t : Tokens(keys)) {
    con.Push(t.named ? t.named->key : keys::Char(static_cast<std::uint8_t>(t.typed)));
  }
}

// The toolkit started as the program starts it.
void Start(Toolkit& tk) {
  ScreenContext ctx;
  tk.InitScreenContext(ctx);
}

constexpr KeyPress kF10 = keys::Ext(Scan::F10);

// The editor as the Bulletin Text command sets it up, on a headless console.
class EditorTest : public ::testing::Test {
 protected:
  HeadlessConsole con;
  Toolkit tk{con};
  EditorResult result;
  bool keepScreen = true;  // keep the window on the screen after the edit, so tests can read it

  void SetUp() override { Start(tk); }

  EditorOptions Options(std::string_view title, std::vector<KeyPress> exitKeys) const {
    return {.window = {1, 1, 24, 80},
            .title = title,
            .wrapWidth = 78,
            .lineOutput = true,
            .look = {.style = 1, .border = 0x34, .fill = 0x30, .shadow = 1},
            .exitKeys = std::move(exitKeys),
            .keepScreen = keepScreen,
            .help = &kBodyEditorHelp};
  }

  // Line and column from the status line "Row r Col c" on the bottom border.
  std::pair<int, int> Status() const {
    int r = 0, c = 0;
    std::sscanf(con.Text(24, 4, 20).c_str(), "Row %d Col %d", &r, &c);
    return {r, c};
  }

  // Runs the editor over `before` with `keys`, then F10.
  Outcome Edit(const std::vector<std::string>& before, std::string_view keys) {
    Script(con, keys);
    con.Push(keys::Ext(Scan::F10));
    std::vector<std::string> body = Body(before);
    result = EditText(tk, Options("File : TEST    ", {kF10, keys::kEscape}), body);
    Outcome o;
    o.all = body;
    o.count = result.lineCount;
    for (int i = 1; i <= result.lineCount; ++i) o.lines.push_back(body[static_cast<std::size_t>(i)]);
    std::tie(o.row, o.col) = Status();
    for (const auto& s : con.sounds) o.errorSignals += s.size() == 2 && s[0].hz == 884 && s[1].hz == 702;
    return o;
  }

  // Runs the editor until the script runs out; the window stays as the last key left it.
  void EditUntilIdle(const std::vector<std::string>& before, std::string_view keys) {
    Script(con, keys);
    std::vector<std::string> body = Body(before);
    EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk, Options("File : TEST    ", {kF10}), body); }));
  }
};

// The same keys through the editor: each key reaches its edit, and the status
// line shows where the cursor is.
class EditorKeysTest : public EditorTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(EditorKeysTest, LinesAndCursorAfterKeys) {
  const WrapCase& c = GetParam();
  ExpectOutcome(Edit(c.before, c.keys), c);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorKeysTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- undo and redo

class EditorUndoTest : public EditorTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(EditorUndoTest, PutsBackTheTextAndTheCursor) {
  ExpectUndone(Edit(GetParam().before, GetParam().keys), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorUndoTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, APasteIsOneStep) {
  con.PushPaste("one\rtwo three");
  const Outcome o = Edit({"end"}, "{AltU}");
  EXPECT_EQ(o.lines, std::vector<std::string>{"end"});
  EXPECT_EQ(std::pair(o.row, o.col), std::pair(1, 1));
}

// Undo far from the change brings the change into view.
TEST_F(EditorTest, UndoScrollsToTheChange) {
  const Outcome o = Edit(Numbered(kLines), "{^End}X{^Home}{AltU}");
  EXPECT_EQ(o.lines, Numbered(kLines));
  EXPECT_EQ(std::pair(o.row, o.col), std::pair(50, 1));
  EXPECT_EQ(con.Text(con.CursorRow(), 2, 4), "L50\xff");
}

// Undo and redo draw again the rows they change: the window shows the text they leave.
TEST_F(EditorTest, UndoAndRedoRedrawTheRows) {
  struct Case {
    const char* keys;
    std::vector<std::string> rows;  // the text rows from the top, marks included
  };
  const Case cases[] = {
      {"{Del*6}{AltU}", {"hello world\xff", "second\xff", ""}},
      {"{Del*6}{AltU}{AltE}", {"world\xff", "second\xff", ""}},
      {"{Down}{^Y}{AltU}", {"hello world\xff", "second\xff", ""}},
      {"{Down}{^Y}{AltU}{AltE}", {"hello world\xff", "", ""}},
      {"{^Y}{AltU}", {"hello world\xff", "second\xff", ""}},  // rows below the cursor's too
      {"{^Y}{AltU}{AltE}", {"second\xff", "", ""}},
  };
  for (const Case& c : cases) {
    EditUntilIdle({"hello world", "second"}, c.keys);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string row = c.rows[i];
      row.resize(78, ' ');
      EXPECT_EQ(con.Text(2 + static_cast<int>(i), 2, 78), row) << c.keys << ", row " << 2 + i;
    }
  }
}

// The history lasts from one edit to the next while the text is the one the
// editor left; on any other text it starts anew.
TEST_F(EditorTest, TheHistoryGoesOnWhenTheSameTextIsEditedAgain) {
  EditorMemory memory;
  EditorOptions options = Options("", {kF10});
  options.memory = &memory;
  std::vector<std::string> body = Body({A70 + " bbbb cc"});
  Script(con, "{Ins}xyz{F10}");
  EditText(tk, options, body);
  EXPECT_EQ(body[1], "xyz" + A70 + " ");
  EXPECT_EQ(body[2], "bbbb cc");
  // As the form keeps it: trailing blanks gone. The paragraph still wraps as one.
  body[1] = "xyz" + A70;
  Script(con, "{Del*3}{F10}");
  EditText(tk, options, body);
  EXPECT_EQ(body[1], A70 + " bbbb ");
  EXPECT_EQ(body[2], "cc");
  Script(con, "{AltU}{AltU}{F10}");
  EditText(tk, options, body);
  EXPECT_EQ(body[1], A70 + " bbbb cc");
  EXPECT_EQ(body[2], "");
  EXPECT_EQ(memory.history.UndoSteps(), 0u);
  EXPECT_EQ(memory.history.RedoSteps(), 2u);

  body = Body({"another text"});
  Script(con, "{AltU}{F10}");
  con.sounds.clear();
  EditText(tk, options, body);
  EXPECT_EQ(body[1], "another text");
  EXPECT_EQ(con.sounds.size(), 1u);  // nothing to undo
  EXPECT_EQ(memory.history.RedoSteps(), 0u);
}

// A text changed outside the editor is another text, though every line keeps its length.
TEST_F(EditorTest, TheHistoryStartsAnewOnATextChangedToTheSameLengths) {
  EditorMemory memory;
  EditorOptions options = Options("", {kF10});
  options.memory = &memory;
  std::vector<std::string> body = Body({"hello", "world"});
  Script(con, "x{F10}");
  EditText(tk, options, body);
  ASSERT_EQ(body[1], "xello");
  body[1] = "jello";
  body[2] = "wired";
  Script(con, "{AltU}{F10}");
  con.sounds.clear();
  EditText(tk, options, body);
  EXPECT_EQ(body[1], "jello");
  EXPECT_EQ(body[2], "wired");
  EXPECT_EQ(con.sounds.size(), 1u);  // nothing to undo
}

// The count drops to 0 when the cut takes every line's text, so the body comes back empty.
TEST_F(EditorTest, CuttingTheWholeTextLeavesNoLineInUse) {
  for (const char* keys : {"{+Down}{+End}{^X}", "{Down}{End}{+Up}{+Home}{^X}"}) {
    const Outcome o = Edit({"hello", "world"}, keys);
    EXPECT_EQ(o.count, 0) << keys;
    EXPECT_EQ(o.lines, std::vector<std::string>{}) << keys;
  }
  EXPECT_EQ(Edit({"hello"}, "{+End}{^X}").count, 0);
  EXPECT_EQ(Edit({"hello", "world"}, "{+End}{^X}").count, 2);  // the empty line 1 stays
}

// --- marks, cut, copy and paste

TEST_F(EditorTest, CopyCutAndPasteAStreamAcrossThreeLines) {
  const Outcome o =
      Edit({"first line", "second line", "third line", "fourth"}, "{Right*6}{+Down*2}{^Ins}{+Del}{Down}{End}{^V}");
  EXPECT_EQ(o.lines, (std::vector<std::string>{"first line", "fourthline", "second line", "third "}));
  EXPECT_EQ(std::pair(o.row, o.col), std::pair(4, 7));
  ASSERT_EQ(con.clipboard.size(), 2u);  // the copy and the cut, to the terminal's clipboard as UTF-8
  EXPECT_EQ(con.clipboard[0], "line\nsecond line\nthird ");
  EXPECT_EQ(con.clipboard[1], con.clipboard[0]);
  EXPECT_EQ(o.errorSignals, 0);
}

TEST_F(EditorTest, TheClipboardIsCodePage437AndUtf8ForTheTerminal) {
  const Outcome o = Edit({"caf\x82 \x03"}, "{+End}{AltW}{End}{+Ins}");
  EXPECT_EQ(o.lines, std::vector<std::string>{"caf\x82 \x03"
                                              "caf\x82 \x03"});
  ASSERT_EQ(con.clipboard.size(), 1u);
  EXPECT_EQ(con.clipboard[0], "caf\xc3\xa9 \xe2\x99\xa5");
}

struct MarkCase {
  const char* name;
  std::vector<std::string> before;
  std::string keys;
  std::vector<std::string> after;
  int row, col;
};

const MarkCase kMarkCases[] = {
    {"TypingReplacesTheMark", {"hello world"}, "{+^Right}X", {"Xworld"}, 1, 2},
    {"ReplacingIsOneStep", {"hello world"}, "{+^Right}XY{AltU}", {"hello world"}, 1, 7},
    {"PastingOverAMarkIsOneStep", {"one two"}, "{+^Right}{^Ins}{End}{+Left*3}{+Ins}{AltU}", {"one two"}, 1, 5},
    {"DelRemovesTheMark", {"hello world"}, "{Right*5}{+End}{Del}", {"hello"}, 1, 6},
    {"BackspaceRemovesTheMark", {"ab", "cd"}, "{Right}{+Down}{BS}", {"ad"}, 1, 2},
    {"AMarkBackwards", {"hello world"}, "{End}{+Left*5}{^X}{Home}{+Ins}", {"worldhello "}, 1, 6},
    {"AMoveWithoutShiftEndsTheMark", {"hello world"}, "{+Right*3}{Right}X", {"hellX world"}, 1, 6},
    {"PasteReplacesTheMark", {"one two"}, "{+^Right}{^Ins}{End}{+Left*3}{+Ins}", {"one one "}, 1, 9},
    {"ShiftPgDnMarksToTheBottomRow", {"a", "b", "c"}, "{+PgDn}{^X}", {"c"}, 1, 1},
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class MarkTest : public EditorTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, LinesAndCursorAfterKeys) {
  const MarkCase& c = GetParam();
  const Outcome o = Edit(c.before, c.keys);
  EXPECT_EQ(o.lines, c.after);
  EXPECT_EQ(std::pair(o.row, o.col), std::pair(c.row, c.col));
  EXPECT_EQ(o.errorSignals, 0);
}

INSTANTIATE_TEST_SUITE_P(Editor, MarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, CopyOrCutWithoutAMarkIsTheErrorSignal) {
  const Outcome o = Edit({"ab"}, "{^Ins}{^X}{^V}");
  EXPECT_EQ(o.lines, std::vector<std::string>{"ab"});
  EXPECT_EQ(o.errorSignals, 3);  // the last: nothing to paste
  EXPECT_TRUE(con.clipboard.empty());
}

TEST_F(EditorTest, TheMarkIsDrawnInTheHighlight) {
  EditUntilIdle({"ab", "cd", "ef"}, "{Right}{+Down}");
  const TextAttribute mark = tk.Highlight();
  EXPECT_EQ(con.Get(2, 2).attr, 0x30);
  for (const int col : {3, 4}) EXPECT_EQ(con.Get(2, col).attr, mark) << col;  // "b" and the hard return
  EXPECT_EQ(con.Get(3, 2).attr, mark);
  EXPECT_EQ(con.Get(3, 3).attr, 0x30);
  EXPECT_EQ(con.Get(4, 2).attr, 0x30);
}

TEST(EditorMark, IsReverseVideoOnAMonochromeDisplay) {
  struct Mono : HeadlessConsole {
    bool Monochrome() const override { return true; }
  } con;
  Toolkit tk(con);
  Start(tk);
  Script(con, "{+Right}");
  std::vector<std::string> body = Body({"ab"});
  EXPECT_FALSE(test::RunUntilIdle([&] {
    EditText(tk,
             {.window = {1, 1, 24, 80}, .wrapWidth = 78, .look = {.style = 1}, .exitKeys = {kF10}, .keepScreen = true},
             body);
  }));
  EXPECT_EQ(con.Get(2, 2).attr, 0x70);
}

TEST_F(EditorTest, AMouseDragMarks) {
  con.Push(MouseState{1, 2, 4});  // press on "l" of line 1
  con.Push(MouseState{1, 3, 5});  // drag
  con.Push(MouseState{1, 3, 3});  // and back a little
  con.Push(MouseState{0, 3, 3});  // release on "o" of line 2
  const Outcome o = Edit({"hello", "world"}, "{^Ins}");
  EXPECT_EQ(std::pair(o.row, o.col), std::pair(2, 2));
  ASSERT_EQ(con.clipboard.size(), 1u);
  EXPECT_EQ(con.clipboard[0], "llo\nw");
}

TEST_F(EditorTest, AKeyWhileTheButtonIsHeldEndsTheDrag) {
  con.Push(MouseState{1, 2, 2});
  con.Push(MouseState{1, 2, 4});
  Script(con, "{^X}");
  const Outcome o = Edit({"hello"}, "");
  EXPECT_EQ(o.lines, std::vector<std::string>{"llo"});
}

// --- the 50-line limits

std::vector<std::string> Full(const std::string& last) {
  std::vector<std::string> lines = Numbered(kLines);
  lines.back() = last;
  return lines;
}

TEST_F(EditorTest, Line50RefusesA78thCharacterInInsertMode) {
  const Outcome o = Edit(Full(Rep('c', 77)), "{^End}{Ins}x");
  EXPECT_EQ(o.lines, Full(Rep('c', 77)));
  EXPECT_EQ(o.errorSignals, 1);
}

TEST_F(EditorTest, Line50TakesA77thCharacterInInsertMode) {
  const Outcome o = Edit(Full(Rep('c', 76)), "{^End}{Ins}x");
  EXPECT_EQ(o.lines, Full("x" + Rep('c', 76)));
  EXPECT_EQ(o.errorSignals, 0);
}

TEST_F(EditorTest, SplitWithAllLinesInUseIsRefused) {
  const Outcome o = Edit(Full("L50"), "{Right}{Ins}{Enter}");
  EXPECT_EQ(o.lines, Full("L50"));
  EXPECT_EQ(o.errorSignals, 1);
}

TEST_F(EditorTest, CtrlNWithAllLinesInUseIsRefusedRatherThanLosingLine50) {
  const Outcome o = Edit(Full("L50"), "{Down}{^N}");
  EXPECT_EQ(o.lines, Full("L50"));
  EXPECT_EQ(o.errorSignals, 1);
}

// An edit whose word wrap would push line 50 out, or cut it, is refused
// whole: the text and the cursor stay as they were, with one error signal.
TEST_F(EditorTest, AnEditThatWouldLoseTextPastLine50IsRefusedWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::string keys;
    std::vector<std::string> after;
    int row, col;  // the cursor, where the refused key found it
  };
  std::vector<std::string> longLine1 = Full("last words");
  longLine1[0] = A70 + " bbbbbbb";
  std::vector<std::string> into50(48, "x");
  into50.push_back(A70 + " " + Rep('c', 75));  // wraps into line 50 on entry
  std::vector<std::string> into50After(48, "x");
  into50After.push_back(A70 + " bbbbbb");  // the b's before the refused one
  into50After.push_back(Rep('c', 75));
  std::vector<std::string> full49 = Full("last");
  full49[48] = A75;
  const Case cases[] = {
      {"a character that pushes line 50 out", longLine1, "{Ins}x", longLine1, 1, 1},
      {"a word wrapped onto a full line 50", into50, "{^End}{Up}{End}{Ins}bbbbbbb", into50After, 49, 78},
      {"a Tab whose blanks push line 50 out", full49, "{^End}{Up}{End}{Ins}{Tab}", full49, 49, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con.sounds.clear();
    const Outcome o = Edit(c.before, c.keys);
    EXPECT_EQ(o.lines, c.after);
    EXPECT_EQ(std::pair(o.row, o.col), std::pair(c.row, c.col));
    EXPECT_EQ(o.errorSignals, 1);
    // The cursor's row shows its line as it was, without the refused character echoed on it.
    std::string shown = con.Text(con.CursorRow(), 2, 78);
    shown.erase(shown.find_last_not_of(std::string(" \xff", 2)) + 1);
    EXPECT_EQ(shown, c.after[static_cast<std::size_t>(c.row - 1)]);
  }
}

// Refused for want of room, a paste or a character in place of a marked text
// leaves the marked text and its mark: the cut after it takes them.
TEST_F(EditorTest, ARefusedReplacementKeepsTheMarkedText) {
  Script(con, "{+End}");  // "L1"
  con.PushPaste(Rep('p', 100));
  Outcome o = Edit(Full("L50"), "{^X}");
  std::vector<std::string> after = Full("L50");
  after[0] = "";
  EXPECT_EQ(o.lines, after);
  EXPECT_EQ(con.clipboard, std::vector<std::string>{"L1"});
  EXPECT_EQ(o.errorSignals, 1);

  con.clipboard.clear();
  con.sounds.clear();
  o = Edit(Full(Rep('c', 78)), "{^End}{End}{+Left}x{^X}");  // the last "c"
  EXPECT_EQ(o.lines, Full(Rep('c', 77)));
  EXPECT_EQ(con.clipboard, std::vector<std::string>{"c"});
  EXPECT_EQ(o.errorSignals, 1);
}

// The row below the window (the program's help line) says why until the next key.
TEST_F(EditorTest, ARefusalAtTheLimitSaysWhyUntilTheNextKey) {
  const std::string notice = " The body is full: 50 lines";
  EditUntilIdle(Full("L50"), "{Down}{^N}");
  EXPECT_EQ(con.RowText(25).rfind(notice, 0), 0u) << con.RowText(25);
  EXPECT_EQ(con.Get(25, 2).attr, 0x34);

  HeadlessConsole next;
  Toolkit tk2(next);
  Start(tk2);
  Script(next, "{Down}{^N}{Right}");
  std::vector<std::string> body = Body(Full("L50"));
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("", {kF10}), body); }));
  EXPECT_EQ(next.RowText(25).find("full"), std::string::npos) << next.RowText(25);
}

// --- movement

TEST_F(EditorTest, PgDnGoesToBottomRowThenByAWindowful) {
  const std::vector<std::string> body = Numbered(kLines);
  struct Step {
    std::string keys;
    int row;
  };
  const Step steps[] = {{"{PgDn}", 22}, {"{PgDn}{PgDn}", 44}, {"{PgDn*3}", 50}, {"{PgDn*4}", 50}};
  for (const Step& s : steps) {
    con.sounds.clear();
    const Outcome o = Edit(body, s.keys);
    EXPECT_EQ(o.row, s.row) << s.keys;
  }
}

TEST_F(EditorTest, PgUpGoesToTopRowThenByOneLessThanAWindowful) {
  // From line 50 on the bottom row: the top row shows line 29; then 21 lines back.
  EXPECT_EQ(Edit(Numbered(kLines), "{PgDn*3}{PgUp}").row, 29);
}

TEST_F(EditorTest, PgUpPagesBackByVisibleRowsLessOne) {
  EXPECT_EQ(Edit(Numbered(kLines), "{PgDn*3}{PgUp}{PgUp}").row, 8);
}

TEST_F(EditorTest, PgUpOnLine1Beeps) {
  const Outcome o = Edit(Numbered(5), "{PgUp}");
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.errorSignals, 1);
}

TEST_F(EditorTest, CtrlHomeOnLine1AtTopKeepsColumn) {
  const Outcome o = Edit({"hello"}, "{Right*3}{^Home}");
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.col, 4);
}

TEST_F(EditorTest, CtrlHomeFromFarDownGoesToLine1Column1) {
  const Outcome o = Edit(Numbered(kLines), "{^End}{Right}{^Home}");
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.col, 1);
  EXPECT_EQ(con.Text(2, 2, 3), "L1\xff");
}

TEST_F(EditorTest, DownStopsAtLastLineInUse) {
  const Outcome o = Edit({"a", "b"}, "{Down*3}");
  EXPECT_EQ(o.row, 2);
  EXPECT_EQ(o.errorSignals, 2);
  EXPECT_EQ(o.count, 2);
}

TEST_F(EditorTest, WordMovesSkipBlanks) {
  EXPECT_EQ(Edit({"one  two three"}, "{^Right}").col, 6);
  EXPECT_EQ(Edit({"one  two three"}, "{End}{^Left}{^Left}").col, 6);
}

TEST_F(EditorTest, LeftAtColumn1GoesToEndOfPreviousLine) {
  const Outcome o = Edit({"abc", "d"}, "{Down}{Left}");
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.col, 4);
}

// --- entry and exit

TEST_F(EditorTest, EmptyBodyLeftAtOnceGivesCountZeroAnd50EmptyLines) {
  const Outcome o = Edit({}, "");
  EXPECT_EQ(o.count, 0);
  ASSERT_EQ(o.all.size(), 51u);
  for (int i = 1; i <= kLines; ++i) EXPECT_EQ(o.all[static_cast<std::size_t>(i)], "");
}

TEST_F(EditorTest, FirstCharacterMakesCountOne) {
  const Outcome o = Edit({}, "x");
  EXPECT_EQ(o.count, 1);
  EXPECT_EQ(o.lines, std::vector<std::string>{"x"});
}

TEST_F(EditorTest, EscapeEndsTheEditWithItsKey) {
  Edit({"a"}, "{Esc}");
  EXPECT_EQ(result.exitKey, keys::kEscape);
}

TEST_F(EditorTest, KeyWithScanCode0IsDiscarded) {
  const Outcome o = Edit({}, "{NoScan}y");
  EXPECT_EQ(o.lines, std::vector<std::string>{"y"});
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.col, 2);
  EXPECT_EQ(o.errorSignals, 0);
}

TEST_F(EditorTest, RightClickEndsTheEditAsEscape) {
  con.Click(10, 10, 2);
  con.Type("x");  // never read
  std::vector<std::string> body = Body({"hello"});
  result = EditText(tk, Options("", {kF10, keys::kEscape}), body);
  EXPECT_EQ(result.exitKey, keys::kEscape);  // Escape, as the exit keys name it
  EXPECT_EQ(body[1], "hello");
  EXPECT_EQ(result.lineCount, 1);
  EXPECT_EQ(con.Pending(), 1u);
}

TEST_F(EditorTest, ScreenUnderTheWindowIsRestored) {
  keepScreen = false;
  for (int r = 1; r <= 25; ++r) tk.PrintAt(Rep(static_cast<char>('A' + r), 80), r, 1, r);
  const auto before = con.Cells();
  Edit({"some text"}, "typed");
  EXPECT_EQ(test::GridDiff(before, con.Cells()), "");
}

TEST_F(EditorTest, FailedScreenSaveOpensNothingAndChangesNothing) {
  keepScreen = false;
  tk.SetRegionBudget(0);
  const auto before = con.Cells();
  std::vector<std::string> body = Body({"a"});
  result = EditText(tk, Options("", {keys::kEscape}), body);
  EXPECT_FALSE(result.opened);
  EXPECT_EQ(body[1], "a");
  EXPECT_EQ(test::GridDiff(before, con.Cells()), "");
  EXPECT_TRUE(con.sounds.empty());
}

TEST_F(EditorTest, FrameTitleStatusAndTextAreDrawn) {
  EditUntilIdle({"first", "second"}, "{Down}{Right*2}");
  EXPECT_EQ(con.Text(1, 3, 17),
            "\xb4"
            "File : TEST    "
            "\xc3");
  EXPECT_EQ(con.Get(1, 4).attr, tk.Defaults().titleAttr);
  EXPECT_EQ(con.Get(1, 3).attr, 0x34);
  EXPECT_EQ(con.Text(24, 3, 13), "\xb4Row 2 Col 3\xc3");
  EXPECT_EQ(con.Text(2, 2, 6), "first\xff");
  EXPECT_EQ(con.Text(3, 2, 7), "second\xff");
  EXPECT_EQ(con.Get(3, 2).attr, 0x30);
  EXPECT_EQ(con.Get(2, 80).ch, kUpArrow);
  EXPECT_EQ(con.Get(23, 80).ch, kDownArrow);
  EXPECT_EQ(con.CursorRow(), 3);
  EXPECT_EQ(con.CursorCol(), 4);
  EXPECT_TRUE(con.CursorVisible());
}

TEST_F(EditorTest, LongerStatusIsErasedByTheBorder) {
  EditUntilIdle(Numbered(12), "{Down*11}{Right*2}{Up*9}{Home}");  // "Row 12 Col 3", then "Row 3 Col 1"
  EXPECT_EQ(con.Text(24, 3, 20), "\xb4Row 3 Col 1\xc3" + Rep('\xc4', 7));
}

TEST_F(EditorTest, InsertModeStartsFromTheConsoleFlagAndShapesTheCursor) {
  EditUntilIdle({"a"}, "");
  EXPECT_EQ(con.CursorStart(), tk.Defaults().cursorStart);
  EXPECT_EQ(con.CursorEnd(), tk.Defaults().cursorEnd);

  HeadlessConsole con2;
  Toolkit tk2(con2);
  Start(tk2);
  con2.SetShiftState(shift::kInsertOn);
  con2.Type("x");
  std::vector<std::string> body = Body({"ab"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("", {keys::kEscape}), body); }));
  EXPECT_EQ(con2.Text(2, 2, 3), "xab");  // inserted, not typed over
  EXPECT_EQ(con2.CursorStart(), tk.Defaults().insertCursorStart);
  EXPECT_EQ(con2.CursorEnd(), tk.Defaults().insertCursorEnd);
}

TEST_F(EditorTest, ParagraphOutputGivesOneElementPerParagraph) {
  EditorOptions options = Options("", {kF10});
  options.lineOutput = false;
  Script(con, "{F10}");
  std::vector<std::string> body = Body({A76 + " bb cccc", "next"});
  EditText(tk, options, body);
  EXPECT_EQ(body[1], A76 + " bb cccc");
  EXPECT_EQ(body[2], "next");
  EXPECT_EQ(body[3], "");
}

// --- the mouse

TEST_F(EditorTest, ClickInTextMovesTheCursor) {
  con.Click(4, 6);
  EXPECT_EQ(Edit({"one", "two", "three"}, "").row, 3);
  EXPECT_EQ(Status().second, 5);
}

TEST_F(EditorTest, ClickOnTopBorderIsUpAndLeftOfTextIsLeft) {
  Script(con, "{Down}{Right*2}");
  con.Click(1, 40);
  con.Click(10, 1);
  const Outcome o = Edit({"one", "two"}, "");
  EXPECT_EQ(o.row, 1);
  EXPECT_EQ(o.col, 2);
}

TEST_F(EditorTest, ClickOnScrollBarTrackJumpsToLine) {
  con.Click(23 - 1, 80);  // the last track row: the last line in use
  const Outcome o = Edit(Numbered(kLines), "");
  EXPECT_EQ(o.row, 50);
  EXPECT_EQ(con.Text(23, 2, 4), "L50\xff");
}

// --- what a keystroke writes to the screen

// A console that lets the test act just before each wait for input.
class ProbeConsole : public HeadlessConsole {
 public:
  std::function<void()> beforeWait;
  bool WaitInput(int timeout_ms) override {
    if (beforeWait) beforeWait();
    return HeadlessConsole::WaitInput(timeout_ms);
  }
};

// Text rows (2-23) whose text columns the editor rewrote while processing the last key.
std::vector<int> RowsWrittenByLastKey(const std::vector<std::string>& before, std::string_view keys) {
  ProbeConsole con;
  Toolkit tk(con);
  Start(tk);
  // The look the toolkit starts with.
  const EditorOptions options{.window = {1, 1, 24, 80},
                              .wrapWidth = 78,
                              .lineOutput = true,
                              .look = {.style = 1, .border = 0x34, .fill = 0x30, .shadow = 8},
                              .exitKeys = {keys::kEscape},
                              .keepScreen = true};
  Script(con, keys);
  constexpr std::uint8_t kPaint = 0xEE;
  std::vector<int> written;
  con.beforeWait = [&] {
    if (con.Pending() == 1) {  // the last key comes next: paint the text area
      for (int r = 2; r <= 23; ++r) {
        for (int c = 2; c <= 79; ++c) con.Put(r, c, Cell{con.Get(r, c).ch, kPaint});
      }
    } else if (con.Pending() == 0 && written.empty()) {
      for (int r = 2; r <= 23; ++r) {
        for (int c = 2; c <= 79; ++c) {
          if (con.Get(r, c).attr != kPaint) {
            written.push_back(r);
            break;
          }
        }
      }
      written.push_back(0);  // done
    }
  };
  std::vector<std::string> body = Body(before);
  test::RunUntilIdle([&] { EditText(tk, options, body); });
  written.pop_back();
  return written;
}

TEST(EditorRedraw, TypedCharacterRewritesOnlyTheCursorRow) {
  const std::vector<std::string> body = Numbered(kLines);
  EXPECT_EQ(RowsWrittenByLastKey(body, "{Down*5}{End}x"), std::vector<int>{7});
  EXPECT_EQ(RowsWrittenByLastKey(body, "{Down*5}{Ins}x"), std::vector<int>{7});
  EXPECT_EQ(RowsWrittenByLastKey(body, "{Down*5}{Del}"), std::vector<int>{7});
}

TEST(EditorRedraw, CursorMoveInsideTheWindowRewritesNoTextRow) {
  const std::vector<std::string> body = Numbered(kLines);
  EXPECT_EQ(RowsWrittenByLastKey(body, "{Down*5}{Right}"), std::vector<int>{});
  EXPECT_EQ(RowsWrittenByLastKey(body, "{Down*5}{Up}"), std::vector<int>{});
}

TEST(EditorRedraw, WrapRewritesTheRowsItChanged) {
  EXPECT_EQ(RowsWrittenByLastKey({A70 + " bcdefg", "next"}, "{End}h"), (std::vector<int>{2, 3, 4}));
}

// --- properties over many keys

// Random editing must leave the window showing exactly the returned lines.
TEST_F(EditorTest, WindowAlwaysShowsTheText) {
  const KeyPress alphabet[] = {
      keys::Char('a'),
      keys::Char('b'),
      keys::Char(' '),
      keys::Char(' '),
      keys::Char('-'),
      keys::Char(':'),
      keys::kEnter,
      keys::kBackspace,
      keys::kTab,
      keys::Ext(Scan::Del),
      keys::Ext(Scan::Up),
      keys::Ext(Scan::Down),
      keys::Ext(Scan::Left),
      keys::Ext(Scan::Right),
      keys::Ext(Scan::Home),
      keys::Ext(Scan::End),
      keys::Ext(Scan::PgUp),
      keys::Ext(Scan::PgDn),
      keys::Ext(Scan::Ins),
      keys::Ext(Scan::CtrlLeft),
      keys::Ext(Scan::CtrlRight),
      keys::Ctrl('N'),
      keys::Ctrl('Y'),
      keys::Ctrl('T'),
      keys::Ext(Scan::CtrlEnd),
      keys::Ext(Scan::CtrlHome),
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    HeadlessConsole c;
    Toolkit t(c);
    Start(t);
    std::mt19937 rng(seed);
    std::vector<std::string> before;
    for (int i = 0; i < 30; ++i) before.push_back(i % 4 == 3 ? "" : Rep('w', 20 + (i * 13) % 50) + " word end");
    for (int k = 0; k < 400; ++k) {
      const std::size_t pick = rng() % std::size(alphabet);
      // Letters far more often than editing keys, so lines fill up and wrap.
      c.Push(rng() % 3 ? alphabet[rng() % 5] : alphabet[pick]);
    }
    c.Push(keys::Ext(Scan::F10));
    std::vector<std::string> body = Body(before);
    const EditorResult x = EditText(t, Options("", {kF10}), body);
    ASSERT_LE(x.lineCount, kLines);
    int line = 0, col = 0;
    std::sscanf(c.Text(24, 4, 20).c_str(), "Row %d Col %d", &line, &col);
    const int top = line - (c.CursorRow() - 2);
    const int offset = 2 + col - c.CursorCol();
    for (int r = 2; r <= 23; ++r) {
      const int i = top + r - 2;
      std::string expect = i >= 1 && i <= x.lineCount ? body[static_cast<std::size_t>(i)] : "";
      expect = static_cast<int>(expect.size()) >= offset ? expect.substr(static_cast<std::size_t>(offset - 1)) : "";
      expect.resize(78, ' ');
      std::string shown = c.Text(r, 2, 78);
      for (char& ch : shown) {
        if (ch == '\xff') ch = ' ';
      }
      ASSERT_EQ(shown, expect) << "seed " << seed << " row " << r << " line " << i;
    }
    for (int i = 1; i <= kLines; ++i) {
      ASSERT_LE(body[static_cast<std::size_t>(i)].size(), 78u) << "seed " << seed << " line " << i;
      if (i > x.lineCount) {
        ASSERT_EQ(body[static_cast<std::size_t>(i)], "") << "seed " << seed;
      }
    }
  }
}

// Typing and inserting words into one paragraph never loses or changes text:
// its lines put together are the text typed.
TEST_F(EditorTest, WrappedParagraphKeepsEveryCharacter) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 600) {
    text += Rep(static_cast<char>('a' + rng() % 26), 1 + static_cast<int>(rng() % 12));
    text += rng() % 5 ? " " : "-";
  }
  std::string keys = text + "{^Home}{Ins}";
  std::string expected = text;
  // Insert a few words at the start of several lines, each after moving down.
  for (int i = 0; i < 4; ++i) keys += "{Down}{Home}new" + std::to_string(i) + " ";
  const Outcome o = Edit({}, keys);
  std::string joined;
  for (const std::string& l : o.lines) joined += l;
  // Same words in the same order with the inserted ones among them.
  auto words = [](const std::string& s) {
    std::vector<std::string> w;
    std::string cur;
    for (char ch : s) {
      if (ch == ' ' || ch == '-') {
        if (!cur.empty()) w.push_back(cur);
        cur.clear();
      } else {
        cur += ch;
      }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
  };
  std::vector<std::string> got = words(joined), want = words(text);
  std::vector<std::string> withoutNew;
  int inserted = 0;
  for (const std::string& w : got) {
    if (w.rfind("new", 0) == 0 && w.size() == 4) {
      ++inserted;
    } else {
      withoutNew.push_back(w);
    }
  }
  EXPECT_EQ(inserted, 4);
  EXPECT_EQ(withoutNew, want);
  for (const std::string& l : o.lines) EXPECT_LE(l.size(), 78u);
  EXPECT_EQ(o.errorSignals, 0);
}

// --- line 50: no line below to wrap into, and every refusal is heard

struct Line50Case {
  const char* name;
  std::string last;  // line 50 before
  std::string keys;
  std::string after;  // line 50 after
  int col;
  int errorSignals;
};

const Line50Case kLine50Cases[] = {
    // The 78th character goes in and the cursor stays on it: the characters after it type over it.
    {"OverwriteAtColumn78StaysThere", Rep('c', 70), "{^End}{End}" + Rep('x', 10), Rep('c', 70) + Rep('x', 8), 78, 3},
    {"OverwriteAtColumn78TypesOverItAgain", Rep('q', 77), "{^End}{End}AB", Rep('q', 77) + "B", 78, 2},
    {"OverwriteAfterAFullLineIsRefused", Rep('c', 78), "{^End}{End}x", Rep('c', 78), 79, 1},
    {"InsertAtTheEndOfAFullLineIsRefused", Rep('c', 77), "{^End}{End}{Ins}xy", Rep('c', 77), 78, 2},
    {"TabPastColumn78LeavesTheCursorOnTheLine", "abc", "{^End}{End}{Tab*10}x", "abc", 81, 2},
    // Deleting from a full line refuses nothing.
    {"BackspaceAtTheEndOfAFullLineIsNoRefusal", Rep('c', 78), "{^End}{End}{BS}", Rep('c', 77), 78, 0},
};

void PrintTo(const Line50Case& c, std::ostream* os) { *os << c.name; }

class Line50Test : public EditorTest, public ::testing::WithParamInterface<Line50Case> {};

TEST_P(Line50Test, RefusedCharactersSoundTheErrorSignal) {
  const Line50Case& c = GetParam();
  const Outcome o = Edit(Full(c.last), c.keys);
  EXPECT_EQ(o.lines, Full(c.after));
  EXPECT_EQ(o.row, 50);
  EXPECT_EQ(o.col, c.col);
  EXPECT_EQ(o.errorSignals, c.errorSignals);
}

INSTANTIATE_TEST_SUITE_P(Editor, Line50Test, ::testing::ValuesIn(kLine50Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- characters typed on the terminal

// The keys a terminal's UTF-8 bytes become, as the terminal console reads them.
void TypeOnTerminal(HeadlessConsole& con, std::string_view utf8) {
  for (const input::Event& e : input::Parse(utf8, true).events) {
    if (const auto* k = std::get_if<KeyPress>(&e.what)) con.Push(*k);
  }
}

struct TypedCase {
  const char* name;
  const char* utf8;    // typed between "x" and "y"
  std::string stored;  // line 1 after
  int errorSignals = 0;
};

const TypedCase kTypedCases[] = {
    {"AccentedLetter", "\xc3\xa9", "x\x82y"},     // é
    {"LightShade", "\xe2\x96\x91", "x\xb0y"},     // ░
    {"FullBlock", "\xe2\x96\x88", "x\xdby"},      // █
    {"Smiley", "\xe2\x98\xba", "x\x01y"},         // ☺
    {"Heart", "\xe2\x99\xa5", "x\x03y"},          // ♥
    {"PilcrowIsNotCtrlT", "\xc2\xb6", "x\x14y"},  // ¶, code 20
    // The symbols of codes a caller's terminal acts on are refused, never taken as their keys.
    {"NoteIsNotEnter", "\xe2\x99\xaa", "xy", 1},               // ♪, code 13
    {"LeftArrowIsNotEscape", "\xe2\x86\x90", "xy", 1},         // ←, code 27: the edit goes on
    {"InverseBulletIsNotBackspace", "\xe2\x97\x98", "xy", 1},  // ◘, code 8
    {"CircleIsNotTab", "\xe2\x97\x8b", "xy", 1},               // ○, code 9
    {"Alpha", "\xce\xb1", "x\xe0y"},                           // α, code 224
    {"EuroIsRefused", "\xe2\x82\xac", "xy", 1},                // not in code page 437
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedCharacterTest : public EditorTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedCharacterTest, IsStoredAsItsCodePage437Byte) {
  const TypedCase& c = GetParam();
  TypeOnTerminal(con, std::string("x") + c.utf8 + "y");
  const Outcome o = Edit({}, "");
  EXPECT_EQ(result.exitKey, kF10);
  EXPECT_EQ(o.lines, std::vector<std::string>{c.stored});
  EXPECT_EQ(o.col, static_cast<int>(c.stored.size()) + 1);
  EXPECT_EQ(o.errorSignals, c.errorSignals);
  EXPECT_EQ(con.Text(2, 2, static_cast<int>(c.stored.size())), c.stored);  // the screen shows its glyph
}

INSTANTIATE_TEST_SUITE_P(Editor, TypedCharacterTest, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- pastes

struct PasteCase {
  const char* name;
  std::vector<std::string> before;
  std::string keys;  // before the paste
  std::string paste;
  int dropped;  // characters code page 437 lacked
  std::string keysAfter;
  std::vector<std::string> after;
  int row, col;
  int errorSignals;
};

const PasteCase kPasteCases[] = {
    {"LineEndsSplitTheLine",
     {"one two", "last"},
     "{Right*4}",
     "A\rB\rC ",
     0,
     "",
     {"one A", "B", "C two", "last"},
     3,
     3,
     0},
    {"IntoAnEmptyBody", {}, "", "one\rtwo", 0, "", {"one", "two"}, 2, 4, 0},
    {"TabGoesToTheNextStop", {"ab"}, "{Right}", "\tx", 0, "", {"a" + Rep(' ', 7) + "xb"}, 1, 10, 0},
    {"WordWrapApplies", {}, "", A70 + " bbbbbbbbbbbb", 0, "", {A70 + " ", "bbbbbbbbbbbb"}, 2, 13, 0},
    // The paste inserts; the keys after it overwrite again.
    {"InsertsInOverwriteModeTooAndLeavesItOn", {"hello"}, "", "XY", 0, "Z", {"XYZello"}, 1, 4, 0},
    {"DroppedCharactersGiveOneSignal", {"ab"}, "", "XY", 2, "", {"XYab"}, 1, 3, 1},
    // What does not fit into the 50 lines is refused whole, with one signal: the
    // third line end would need a line 51.
    {"WhatDoesNotFitIsRefusedWhole", Numbered(48), "{^End}{End}", "X\rY\rZ\rW\rV", 0, "", Numbered(48), 48, 4, 1},
    // Wrapping line 1 would push line 50 out.
    {"NeverPushesTextOutOfLine50", Full("L50"), "", Rep('p', 76) + " qq", 0, "", Full("L50"), 1, 1, 1},
    {"NeverGoesInPartlyOnLine50", Full("L50"), "{^End}{End}",
     [] {
       std::string words;  // 276 characters, nearly four lines
       for (int i = 0; i < 21; ++i) words += "pasted words ";
       return words + "end";
     }(),
     0, "", Full("L50"), 50, 4, 1},
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class PasteTest : public EditorTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, GoesInAsTypedInInsertMode) {
  const PasteCase& c = GetParam();
  Script(con, c.keys);
  con.PushPaste(c.paste, c.dropped);
  const Outcome o = Edit(c.before, c.keysAfter);
  EXPECT_EQ(o.lines, c.after);
  EXPECT_EQ(o.row, c.row);
  EXPECT_EQ(o.col, c.col);
  EXPECT_EQ(o.errorSignals, c.errorSignals);
}

INSTANTIATE_TEST_SUITE_P(Editor, PasteTest, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The terminal is sent the grid at each wait for input, so a paste shows as
// one update when nothing is flushed between the wait that reads it and the
// next one; the rows above it, whose lines did not change, are not written.
TEST(EditorPaste, ThreeLinesIntoTheMiddleAreOneEditShownOnce) {
  const std::vector<std::string> before = {"first line", "second line", "third line of the body", "fourth", "fifth"};
  const std::string pasted = "ONE\rTWO\rTHREE " + Rep('w', 60) + " ";
  const EditorOptions options{.window = {1, 1, 24, 80},
                              .wrapWidth = 78,
                              .look = {.style = 1, .border = 0x34, .fill = 0x30, .shadow = 1},
                              .exitKeys = {kF10},
                              .keepScreen = true};
  ProbeConsole con;
  Toolkit tk(con);
  Start(tk);
  Script(con, "{Down*2}{Right*6}");  // line 3, before "line"
  con.PushPaste(pasted);
  con.Push(keys::Ext(Scan::F10));
  constexpr std::uint8_t kPaint = 0xEE;
  int flushesBefore = -1, flushesAfter = -1;
  std::vector<int> written;
  con.beforeWait = [&] {
    if (con.Pending() == 2) {  // the paste comes next: paint the text area
      flushesBefore = con.flushes;
      for (int r = 2; r <= 23; ++r) {
        for (int c = 2; c <= 79; ++c) con.Put(r, c, Cell{con.Get(r, c).ch, kPaint});
      }
    } else if (con.Pending() == 1) {
      flushesAfter = con.flushes;
      for (int r = 2; r <= 23; ++r) {
        if (con.Get(r, 2).attr != kPaint) written.push_back(r);
      }
    }
  };
  std::vector<std::string> body = Body(before);
  const EditorResult r = EditText(tk, options, body);
  const std::vector<std::string> after = {
      "first line", "second line", "third ONE", "TWO", "THREE " + Rep('w', 60) + " line of ",
      "the body",   "fourth",      "fifth"};
  ASSERT_EQ(r.lineCount, 8);
  EXPECT_EQ(std::vector<std::string>(body.begin() + 1, body.begin() + 9), after);
  EXPECT_EQ(con.Text(24, 3, 14), "\xb4Row 5 Col 68\xc3");
  EXPECT_EQ(flushesAfter - flushesBefore, 1);  // the wait's own: nothing in between
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), 4);  // lines 1 and 2 were left alone
  for (int row = 4; row <= 9; ++row) EXPECT_NE(std::find(written.begin(), written.end(), row), written.end()) << row;
  EXPECT_TRUE(con.sounds.empty());

  // The same characters typed as keys in insert mode give the same text.
  HeadlessConsole typed;
  Toolkit tk2(typed);
  Start(tk2);
  Script(typed, "{Down*2}{Right*6}{Ins}");
  for (const char c : pasted) typed.Push(c == '\r' ? keys::kEnter : keys::Char(static_cast<std::uint8_t>(c)));
  typed.Push(keys::Ext(Scan::F10));
  std::vector<std::string> typedBody = Body(before);
  EXPECT_EQ(EditText(tk2, options, typedBody).lineCount, 8);
  EXPECT_EQ(typedBody, body);
}

// --- the character map

TEST_F(EditorTest, CharacterMapTypesTheChosenCharacterAndShiftF2TypesItAgain) {
  // The map opens on 176 (light shade); Right is 177. Escape in the map types nothing.
  const Outcome o = Edit({"ab"}, "{Ins}{Right}{F2}{Right}\r{+F2}{F2}{Esc}");
  EXPECT_EQ(o.lines, std::vector<std::string>{"a\xb1\xb1"
                                              "b"});
  EXPECT_EQ(o.col, 4);
  EXPECT_EQ(o.errorSignals, 0);
  EXPECT_EQ(result.exitKey, kF10);  // the Escape closed the map, not the edit
  EXPECT_EQ(con.Text(2, 2, 5),
            "a\xb1\xb1"
            "b\xff");
  EXPECT_EQ(tk.LastCharacter(), 0xb1);
}

TEST_F(EditorTest, CharacterMapIsDrawnOverTheTextAndTakenAway) {
  EditUntilIdle({"ab"}, "{F2}");
  EXPECT_NE(con.RowText(3).find("Character Map"), std::string::npos) << con.RowText(3);
  EXPECT_FALSE(con.CursorVisible());  // the editor's cursor does not show through the map

  HeadlessConsole plain;
  Toolkit tk2(plain);
  Start(tk2);
  std::vector<std::string> body = Body({"ab"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("File : TEST    ", {kF10}), body); }));
  HeadlessConsole mapped;
  Toolkit tk3(mapped);
  Start(tk3);
  Script(mapped, "{F2}{Esc}");
  body = Body({"ab"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk3, Options("File : TEST    ", {kF10}), body); }));
  EXPECT_EQ(test::GridDiff(plain.Cells(), mapped.Cells()), "");
  EXPECT_TRUE(mapped.CursorVisible());
}

TEST_F(EditorTest, F1InTheCharacterMapExplainsItAndTheMapStays) {
  EditUntilIdle({"ab"}, "{F2}{F1}");
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += con.RowText(r) + "\n";
  for (const char* text : {"Character map keys", "not text", "Shift+F2"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  const Outcome o = Edit({"ab"}, "{F2}{F1}{Esc}{Right}\r");  // the help closes, the map goes on
  EXPECT_EQ(o.lines, std::vector<std::string>{"\xb1"
                                              "b"});
}

// --- the mouse wheel

TEST_F(EditorTest, WheelScrollsTheTextByThreeLinesUnderTheCursor) {
  struct Step {
    std::string keys;
    int line;
    std::string topRow;  // the text on the top text row
  };
  const Step steps[] = {
      {"{WheelDown}", 4, "L4"},
      {"{WheelDown*2}", 7, "L7"},
      {"{WheelDown*2}{WheelUp}", 4, "L4"},
      {"{Down*5}{WheelDown}", 9, "L4"},     // the cursor keeps its row
      {"{WheelDown}{WheelUp*2}", 1, "L1"},  // nothing above line 1, and no signal
      {"{WheelDown*10}", 31, "L29"},        // the view stops with the last page full ...
      {"{WheelDown*20}", 50, "L29"},        // ... and the cursor at the last line in use
  };
  for (const Step& s : steps) {
    con.sounds.clear();
    const Outcome o = Edit(Numbered(kLines), s.keys);
    EXPECT_EQ(o.row, s.line) << s.keys;
    EXPECT_EQ(con.Text(2, 2, static_cast<int>(s.topRow.size())), s.topRow) << s.keys;
    EXPECT_EQ(con.CursorRow(), 2 + s.line - std::stoi(s.topRow.substr(1))) << s.keys;
    EXPECT_EQ(o.errorSignals, 0) << s.keys;
  }
  EXPECT_FALSE(tk.AcceptsWheel());  // the wheel is the editor's only while it runs
}

TEST_F(EditorTest, WheelOnAShortTextMovesTheCursorOnly) {
  const Outcome o = Edit(Numbered(5), "{Right}{WheelDown*2}");
  EXPECT_EQ(o.row, 5);
  EXPECT_EQ(o.col, 2);
  EXPECT_EQ(con.Text(2, 2, 2), "L1");
  EXPECT_EQ(o.errorSignals, 0);
}

// --- help and the insert mode

TEST_F(EditorTest, F1ShowsTheKeysAndEscapeOrF1GoesBackToTheEditAsItWas) {
  EditUntilIdle({"first", "second"}, "{Down}{Right*2}{F1}");
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += con.RowText(r) + "\n";
  for (const char* key : {"Editor keys", "Ctrl+Y", "Ctrl+T", "Shift+F2", "F10", "Escape", "Mouse"}) {
    EXPECT_NE(screen.find(key), std::string::npos) << key << "\n" << screen;
  }

  for (const char* close : {"{Esc}", "{F1}"}) {
    HeadlessConsole plain;
    Toolkit tk2(plain);
    Start(tk2);
    Script(plain, "{Down}{Right*2}");
    std::vector<std::string> body = Body({"first", "second"});
    EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("File : TEST    ", {kF10}), body); }));
    HeadlessConsole helped;
    Toolkit tk3(helped);
    Start(tk3);
    Script(helped, std::string("{Down}{Right*2}{F1}") + close + "x");
    Script(plain, "x");
    body = Body({"first", "second"});
    EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk3, Options("File : TEST    ", {kF10}), body); }));
    body = Body({"first", "second"});
    HeadlessConsole plainAgain;
    Toolkit tk4(plainAgain);
    Start(tk4);
    Script(plainAgain, "{Down}{Right*2}x");
    EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk4, Options("File : TEST    ", {kF10}), body); }));
    // The same screen and cursor as without the help, and the edit went on.
    EXPECT_EQ(test::GridDiff(plainAgain.Cells(), helped.Cells()), "") << close;
    EXPECT_EQ(helped.CursorRow(), plainAgain.CursorRow());
    EXPECT_EQ(helped.CursorCol(), plainAgain.CursorCol());
    EXPECT_TRUE(helped.CursorVisible());
    EXPECT_EQ(helped.Text(3, 2, 7), "sexond\xff");
  }
}

TEST_F(EditorTest, BottomLineShowsInsOrOvrBesideTheStatus) {
  EditUntilIdle({"first"}, "{Right*2}");
  EXPECT_EQ(con.Text(24, 72, 9), "\xc4\xc4\xb4OVR\xc3\xc4\xd9");
  EXPECT_EQ(con.Text(24, 3, 20), "\xb4Row 1 Col 3\xc3" + Rep('\xc4', 7));

  HeadlessConsole con2;
  Toolkit tk2(con2);
  Start(tk2);
  Script(con2, "{Right*2}{Ins}");
  std::vector<std::string> body = Body({"first"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("", {kF10}), body); }));
  EXPECT_EQ(con2.Text(24, 74, 5), "\xb4INS\xc3");
  EXPECT_EQ(con2.Get(24, 74).attr, 0x34);
}

// Find, replace, moving lines and Ctrl+Y's clipboard: the text and the cursor after the keys.
struct WorkKeyCase {
  const char* name;
  std::vector<std::string> before;
  std::string_view keys;
  std::vector<std::string> after;
  int row, col;
};
inline void PrintTo(const WorkKeyCase& c, std::ostream* os) { *os << c.name; }

const WorkKeyCase kWorkKeyCases[] = {
    // Find marks the match (typing replaces it) and leaves the cursor after it.
    {"FindGoesToTheFirstMatchAfterTheCursor",
     {"a cat", "two cats"},
     "{Right*3}{^F}cat{Enter}",
     {"a cat", "two cats"},
     2,
     8},
    {"FindMarksTheMatch", {"a cat", "two cats"}, "{^F}cat{Enter}x", {"a x", "two cats"}, 1, 4},
    {"FindAgainOffersTheLastTextAndGoesToTheNext",
     {"a cat", "a cat"},
     "{^F}cat{Enter}{^F}{Enter}",
     {"a cat", "a cat"},
     2,
     6},
    {"FindWrapsRoundTheText", {"a cat", "a dog"}, "{Down}{^F}cat{Enter}", {"a cat", "a dog"}, 1, 6},
    {"FindIgnoresCaseForLowerCaseText", {"A CAT"}, "{^F}cat{Enter}x", {"A x"}, 1, 4},
    {"FindWithUpperCaseMatchesTheCase", {"a cat", "a Cat"}, "{^F}Cat{Enter}x", {"a cat", "a x"}, 2, 4},
    {"FindRunsAcrossASoftLineEnd", {Rep('a', 74) + " big dog"}, "{^F}big dog{Enter}x", {Rep('a', 74) + " x"}, 1, 77},
    {"FindFindsCodeWords", {"Hi @USER@!"}, "{^F}@USER@{Enter}x", {"Hi x!"}, 1, 5},
    {"EscapeLeavesFindWithNothingDone", {"a cat"}, "{^F}cat{Esc}x", {"x cat"}, 1, 2},
    // Replace asks at each match; All is one undo step; Escape stops.
    {"ReplaceYesNoAll", {"cat cat", "cat cat"}, "{^R}cat{Enter}dog{Enter}yna", {"dog cat", "dog dog"}, 2, 8},
    {"ReplaceAllIsOneUndoStep",
     {"cat cat", "cat cat"},
     "{^R}cat{Enter}dog{Enter}y{Right}a{AltU}",
     {"dog cat", "cat cat"},
     1,
     8},
    {"ReplaceEscapeStops", {"cat cat"}, "{^R}cat{Enter}dog{Enter}y{Esc}", {"dog cat"}, 1, 8},
    {"ReplaceStartsAtTheCursorAndGoesRound", {"cat", "cat"}, "{Down}{^R}cat{Enter}dog{Enter}yn", {"cat", "dog"}, 1, 4},
    {"ReplaceOfferedTextGrowingIsVisitedOnce", {"cat cat"}, "{^R}cat{Enter}cats{Enter}a", {"cats cats"}, 1, 10},
    {"ReplaceCodeWords", {"Hi @USER@"}, "{^R}@user@{Enter}@FIRST@{Enter}a", {"Hi @FIRST@"}, 1, 11},
    // Alt+Up and Alt+Down move the line or the marked lines; a run of moves is one step.
    {"AltDownMovesTheLine", {"one", "two", "three"}, "{AltDown}", {"two", "one", "three"}, 2, 1},
    {"AltUpMovesTheLine", {"one", "two", "three"}, "{Down*2}{AltUp}{AltUp}", {"three", "one", "two"}, 1, 1},
    {"AltUpOnLine1IsRefused", {"one", "two"}, "{AltUp}", {"one", "two"}, 1, 1},
    {"AltDownMovesTheMarkedLines", {"a", "b", "c", "d"}, "{+Down}{+Right}{AltDown}", {"c", "a", "b", "d"}, 3, 2},
    {"ARunOfMovesIsOneUndoStep", {"one", "two", "three"}, "{AltDown}{AltDown}{AltU}", {"one", "two", "three"}, 1, 1},
    {"AMovedSoftLineKeepsItsText",
     {Rep('a', 70) + " bbbbbbbbbbbb", "c"},
     "{Down}{AltDown}{End}x",
     {Rep('a', 70) + " ", "c", "bbbbbbbbbbbbx"},
     3,
     14},
    // Ctrl+Y puts the line on the clipboard; Ctrl+Y's in a row gather.
    {"CtrlYToTheClipboard", {"one", "two", "three"}, "{^Y}{Down}{^V}", {"two", "one", "three"}, 3, 1},
    {"CtrlYsInARowGather",
     {"one", "two", "three", "four"},
     "{^Y}{^Y}{Down}{^V}",
     {"three", "one", "two", "four"},
     4,
     1},
    {"AKeyBetweenCtrlYsStartsAfresh", {"one", "two", "three"}, "{^Y}{Right}{^Y}{^V}", {"ttwo", "hree"}, 2, 1},
    // Ctrl+C copies the mark; without one it is Escape.
    {"CtrlCCopiesTheMark", {"hello world"}, "{+Right*5}{^C}{End}{^V}", {"hello worldhello"}, 1, 17},
};

class WorkKeyTest : public EditorTest, public ::testing::WithParamInterface<WorkKeyCase> {};

TEST_P(WorkKeyTest, TextAndCursorAfterKeys) {
  const WorkKeyCase& c = GetParam();
  const Outcome o = Edit(c.before, c.keys);
  EXPECT_EQ(o.lines, c.after);
  EXPECT_EQ(o.row, c.row);
  EXPECT_EQ(o.col, c.col);
}
INSTANTIATE_TEST_SUITE_P(Editor, WorkKeyTest, ::testing::ValuesIn(kWorkKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, PromptsAndMessagesAreOnTheRowBelowTheWindow) {
  EditUntilIdle({"cat cat dog"}, "{^R}");
  EXPECT_EQ(con.Text(25, 1, 10), " Replace: ");
  HeadlessConsole con2;
  Toolkit tk2(con2);
  Start(tk2);
  Script(con2, "{^R}cat{Enter}cow{Enter}");
  std::vector<std::string> body = Body({"cat cat dog"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk2, Options("File : TEST    ", {kF10}), body); }));
  EXPECT_EQ(con2.Text(25, 1, 40), " Replace? (Y)es (N)o (A)ll, Escape stops");
  HeadlessConsole con3;
  Toolkit tk3(con3);
  Start(tk3);
  Script(con3, "{^R}cat{Enter}cow{Enter}a");
  body = Body({"cat cat dog"});
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk3, Options("File : TEST    ", {kF10}), body); }));
  EXPECT_EQ(con3.Text(25, 1, 16), " 2 replacements.");
  EXPECT_EQ(con3.Text(2, 2, 11), "cow cow dog");
  Script(con3, "{^F}bird{Enter}");
  EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk3, Options("File : TEST    ", {kF10}), body); }));
  EXPECT_EQ(con3.Text(25, 1, 26), " \"bird\" is not in the text");
}

TEST_F(EditorTest, CtrlCWithoutAMarkEndsTheEditAsEscape) {
  Script(con, "x{^C}");
  std::vector<std::string> body = Body({"ab"});
  result = EditText(tk, Options("File : TEST    ", {kF10, keys::kEscape}), body);
  EXPECT_EQ(result.exitKey, keys::kEscape);
  EXPECT_EQ(body[1], "xb");
}

// F7 and Alt+I with sources of the test's own: a dictionary of a few words, two files.
class EditorSourcesTest : public EditorTest {
 protected:
  std::vector<std::string> known{"the", "cat", "sat", "hat"};
  std::vector<std::string> added;
  std::string noDictionary;
  SpellingSource spelling{
      .ready = [this] { return noDictionary; },
      .good = [this](std::string_view w) { return std::find(known.begin(), known.end(), w) != known.end(); },
      .suggest =
          [](std::string_view) {
            return std::vector<std::string>{"mat", "hat"};
          },
      .add =
          [this](std::string_view w) {
            added.emplace_back(w);
            return std::string();
          }};
  TextFiles files{.list =
                      [] {
                        return std::vector<std::string>{"A.TXT", "B.TXT"};
                      },
                  .read =
                      [](std::string_view path) {
                        InsertedText in;
                        if (path == "a.txt") {
                          in.cp437 = "one\rtwo\r";
                          in.note = "2 lines.";
                        } else {
                          in.error = std::string(path) + ": no such file";
                        }
                        return in;
                      }};

  Outcome Run(const std::vector<std::string>& before, std::string_view keys, bool untilIdle = false) {
    Script(con, keys);
    if (!untilIdle) con.Push(keys::Ext(Scan::F10));
    std::vector<std::string> body = Body(before);
    EditorOptions o = Options("File : TEST    ", {kF10});
    o.spelling = &spelling;
    o.files = &files;
    o.showUnsaved = true;
    if (untilIdle) {
      EXPECT_FALSE(test::RunUntilIdle([&] { EditText(tk, o, body); }));
    } else {
      result = EditText(tk, o, body);
    }
    Outcome out;
    for (int i = 1; i <= result.lineCount; ++i) out.lines.push_back(body[static_cast<std::size_t>(i)]);
    std::tie(out.row, out.col) = Status();
    for (const auto& snd : con.sounds) out.errorSignals += snd.size() == 2 && snd[0].hz == 884;
    return out;
  }
};

TEST_F(EditorSourcesTest, F7SkipsCodesAndOneLetterWordsAndReplacesFromTheBox) {
  // "on" is skipped with S, "@USER@" and "a" are never offered, "xyzzy" takes the second suggestion.
  const Outcome o = Run({"the cat sat on @USER@ a xyzzy"}, "{F7}s{Down}{Enter}");
  EXPECT_EQ(o.lines, std::vector<std::string>{"the cat sat on @USER@ a hat"});
  EXPECT_EQ(o.errorSignals, 0);
}

TEST_F(EditorSourcesTest, F7MarksTheWordAndOffersTheSuggestions) {
  Run({"the catt sat"}, "{F7}", true);
  bool titled = false;
  for (int r = 1; r <= 24; ++r)
    titled = titled || con.RowText(r).find("Not in the dictionary: catt") != std::string::npos;
  EXPECT_TRUE(titled);
  EXPECT_EQ(con.Get(2, 6).attr, tk.Highlight());  // the word is marked
  bool shown = false;
  for (int r = 1; r <= 24; ++r) shown = shown || con.RowText(r).find(" mat ") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(EditorSourcesTest, F7AddsTheWordAndAReplacementIsOneUndoStep) {
  Outcome o = Run({"teh cat", "zork"}, "{F7}a{Enter}");
  EXPECT_EQ(added, std::vector<std::string>{"teh"});
  EXPECT_EQ(o.lines, (std::vector<std::string>{"teh cat", "mat"}));
  HeadlessConsole con2;
  Toolkit tk2(con2);
  Start(tk2);
  std::vector<std::string> body = Body({"teh cat"});
  Script(con2, "{F7}{Enter}{AltU}");
  con2.Push(keys::Ext(Scan::F10));
  EditorOptions opts = Options("File : TEST    ", {kF10});
  opts.spelling = &spelling;
  EditText(tk2, opts, body);
  EXPECT_EQ(body[1], "teh cat");
}

TEST_F(EditorSourcesTest, F7WithoutADictionarySaysSo) {
  noDictionary = "There is no dictionary for en_US: install hunspell-en-us.";
  const Outcome o = Run({"teh"}, "{F7}", true);
  EXPECT_EQ(con.Text(25, 1, 30), " There is no dictionary for en");
  EXPECT_EQ(o.errorSignals, 1);
}

TEST_F(EditorSourcesTest, AltIInsertsAFileAsOneStep) {
  EXPECT_EQ(Run({"x"}, "{AltI}a.txt{Enter}").lines, (std::vector<std::string>{"one", "two", "x"}));
  EXPECT_EQ(Run({"x"}, "{AltI}a.txt{Enter}{AltU}").lines, (std::vector<std::string>{"x"}));
}

TEST_F(EditorSourcesTest, AltIListsTheFilesAndNamesWhatWentWrong) {
  Run({"x"}, "{AltI}", true);
  bool listed = false;
  for (int r = 1; r <= 24; ++r) listed = listed || con.RowText(r).find("A.TXT") != std::string::npos;
  EXPECT_TRUE(listed);
  EXPECT_EQ(con.Text(25, 1, 14), " Insert file: ");
  Run({"x"}, "{AltI}nope{Enter}", true);
  EXPECT_EQ(con.Text(25, 1, 20), " nope: no such file ");
}

TEST_F(EditorSourcesTest, AltIIsRefusedWholeWhenTheFileDoesNotFit) {
  std::vector<std::string> full;
  for (int i = 1; i <= 49; ++i) full.push_back("line " + std::to_string(i));
  const Outcome o = Run(full, "{AltI}a.txt{Enter}", true);
  EXPECT_EQ(o.errorSignals, 1);
  EXPECT_NE(con.RowText(25).find("does not fit"), std::string::npos) << con.RowText(25);
  EXPECT_EQ(con.Text(2, 2, 6), "line 1");
}

TEST_F(EditorSourcesTest, TheFrameMarksUnsavedChanges) {
  Run({"x"}, "", true);
  EXPECT_EQ(con.Text(1, 20, 3), std::string(3, '\xc4'));  // no mark yet
  Run({"x"}, "y", true);
  EXPECT_EQ(con.Text(1, 20, 3), "\xb4*\xc3");
}

}  // namespace
}  // namespace quirno
