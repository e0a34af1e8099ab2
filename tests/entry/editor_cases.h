// Cases the text buffer's tests and the editor's tests share: the key scripts,
// the word wrap cases and the undo cases, run on the text alone and through the window.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "entry/text_buffer.h"
#include "platform/keys.h"

namespace quirno::test {

inline constexpr int kLines = 50;

inline std::string Rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

using TextEdit = void (TextBuffer::*)();

// A key of the scripts: what the keyboard sends, and what it does to the text
// alone (none for the keys that move by the window's rows or end the edit).
struct Named {
  std::string_view name;
  KeyPress key;
  TextEdit edit;
};
inline const Named kNamed[] = {
    {"Up", keys::Ext(Scan::Up), &TextBuffer::Up},
    {"Down", keys::Ext(Scan::Down), &TextBuffer::Down},
    {"Left", keys::Ext(Scan::Left), &TextBuffer::Left},
    {"Right", keys::Ext(Scan::Right), &TextBuffer::Right},
    {"Home", keys::Ext(Scan::Home), &TextBuffer::Home},
    {"End", keys::Ext(Scan::End), &TextBuffer::End},
    {"PgUp", keys::Ext(Scan::PgUp), nullptr},
    {"PgDn", keys::Ext(Scan::PgDn), nullptr},
    {"Ins", keys::Ext(Scan::Ins), &TextBuffer::ToggleInsert},
    {"Del", keys::Ext(Scan::Del), &TextBuffer::Delete},
    {"^Home", keys::Ext(Scan::CtrlHome), nullptr},
    {"^End", keys::Ext(Scan::CtrlEnd), nullptr},
    {"^Left", keys::Ext(Scan::CtrlLeft), &TextBuffer::WordLeft},
    {"^Right", keys::Ext(Scan::CtrlRight), &TextBuffer::WordRight},
    {"BS", keys::kBackspace, &TextBuffer::Backspace},
    {"Enter", keys::kEnter, &TextBuffer::Enter},
    {"Tab", keys::kTab, &TextBuffer::Tab},
    {"Esc", keys::kEscape, nullptr},
    {"F10", keys::Ext(Scan::F10), nullptr},
    {"F1", keys::Ext(Scan::F1), nullptr},
    {"F2", keys::Ext(Scan::F2), nullptr},
    {"+F2", keys::Ext(Scan::ShiftF2), nullptr},
    {"WheelUp", keys::Ext(Scan::WheelUp), nullptr},
    {"WheelDown", keys::Ext(Scan::WheelDown), nullptr},
    {"^N", keys::Ctrl('N'), &TextBuffer::OpenLine},
    {"^Y", keys::Ctrl('Y'), &TextBuffer::DeleteLine},
    {"^T", keys::Ctrl('T'), &TextBuffer::DeleteWord},
    {"NoScan", KeyPress{0, 'x', 0}, nullptr},  // a character composed with Alt and the keypad
    {"AltU", keys::Alt('u'), &TextBuffer::Undo},
    {"AltBS", keys::Ext(Scan::Backspace, shift::kAlt), &TextBuffer::Undo},
    {"AltE", keys::Alt('e'), &TextBuffer::Redo},
    // Marks and the clipboard: the editor's own.
    {"+Up", keys::Ext(Scan::Up, shift::kLeftShift), nullptr},
    {"+Down", keys::Ext(Scan::Down, shift::kLeftShift), nullptr},
    {"+Left", keys::Ext(Scan::Left, shift::kLeftShift), nullptr},
    {"+Right", keys::Ext(Scan::Right, shift::kLeftShift), nullptr},
    {"+Home", keys::Ext(Scan::Home, shift::kLeftShift), nullptr},
    {"+End", keys::Ext(Scan::End, shift::kLeftShift), nullptr},
    {"+PgDn", keys::Ext(Scan::PgDn, shift::kLeftShift), nullptr},
    {"+^Right", keys::Ext(Scan::CtrlRight, shift::kLeftShift | shift::kCtrl), nullptr},
    {"^Ins", keys::Ext(Scan::CtrlIns, shift::kCtrl), nullptr},
    {"AltW", keys::Alt('w'), nullptr},
    {"+Del", keys::Ext(Scan::Del, shift::kLeftShift), nullptr},
    {"+Ins", keys::Ext(Scan::Ins, shift::kLeftShift), nullptr},
    {"^X", keys::Ctrl('X'), nullptr},
    {"^V", keys::Ctrl('V'), nullptr},
    // Find, replace, spelling, moving lines, inserting a file: the editor's own.
    {"^F", keys::Ctrl('F'), nullptr},
    {"^R", keys::Ctrl('R'), nullptr},
    {"^C", KeyPress{Code(Scan::Escape), 27, shift::kCtrl}, nullptr},  // as the terminal delivers Ctrl+C
    {"AltUp", keys::Ext(Scan::AltUp, shift::kAlt), nullptr},
    {"AltDown", keys::Ext(Scan::AltDown, shift::kAlt), nullptr},
    {"AltI", keys::Alt('i'), nullptr},
    {"F7", keys::Ext(Scan::F7), nullptr},
};

// One key of a script: a named key, or a typed character.
struct Token {
  const Named* named = nullptr;
  char typed = 0;
};

// Keys written as text with {Name} or {Name*n} for special keys.
inline std::vector<Token> Tokens(std::string_view keys) {
  std::vector<Token> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '{') {
      out.push_back({nullptr, keys[i]});
      continue;
    }
    const std::size_t close = keys.find('}', i);
    std::string_view token = keys.substr(i + 1, close - i - 1);
    int times = 1;
    if (const std::size_t star = token.find('*'); star != std::string_view::npos) {
      times = std::stoi(std::string(token.substr(star + 1)));
      token = token.substr(0, star);
    }
    bool found = false;
    for (const Named& n : kNamed) {
      if (n.name == token) {
        for (int t = 0; t < times; ++t) out.push_back({&n, 0});
        found = true;
      }
    }
    EXPECT_TRUE(found) << "unknown key " << token;
    i = close;
  }
  return out;
}

inline std::vector<std::string> Body(const std::vector<std::string>& lines) {
  std::vector<std::string> body(kLines + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) body[i + 1] = lines[i];
  return body;
}

// A body of n lines "L1", "L2", ...
inline std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

struct Outcome {
  std::vector<std::string> lines;  // 1..count
  std::vector<std::string> all;    // elements 1..50
  int count = 0;
  int row = 0, col = 0;  // line and column as the status line shows them
  int errorSignals = 0;
};

struct WrapCase {
  const char* name;
  std::vector<std::string> before;
  std::string keys;
  std::vector<std::string> after;
  int row, col;
  int errorSignals = 0;
};

// "word " n times.
inline std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "word ";
  return s;
}

inline const std::string A70 = Rep('a', 70), A75 = Rep('a', 75), A76 = Rep('a', 76), A77 = Rep('a', 77);

inline const std::string kSentence =
    "This is a long sentence that should wrap at the right margin when it runs past the edge.";

inline std::vector<std::string> With(std::vector<std::string> lines, const std::string& last) {
  lines.push_back(last);
  return lines;
}

inline const WrapCase kWrapCases[] = {
    // Typing goes on where the wrapped text went: the blank that broke the line stays
    // behind, the next character lands in front of the text that moved down.
    {"TypedBreakAtColumn1GoesInFrontOfTheWrappedText",
     {"first", "Map: xyz"},
     "{Down}{Home}{Ins}" + kSentence,
     {"first", "This is a long sentence that should wrap at the right margin when it runs ", "past the edge.Map: xyz"},
     3,
     15},
    {"TypedBreakWithoutAColon",
     {"first", "Map xyz"},
     "{Down}{Home}{Ins}" + kSentence,
     {"first", "This is a long sentence that should wrap at the right margin when it runs ", "past the edge.Map xyz"},
     3,
     15},
    // The blank after the cursor becomes the break: the cursor stays in front of it, in its word.
    {"TypingMidWordKeepsTheWordTogether",
     {Rep('a', 74) + " bb"},
     "{Ins}{Right*74}xyz",
     {Rep('a', 74) + "xyz ", "bb"},
     1,
     78},
    {"BlankAfterPunctuationAtTheMargin",
     {Rep('a', 72) + " word."},
     "{End} Next",
     {Rep('a', 72) + " ", "word. Next"},
     2,
     11},
    // Line 50 has no line below: it takes what fits and refuses the rest, one signal each.
    {"TypingAtColumn1OfLine50TakesWhatFits", With(Numbered(49), "Map: xyz"), "{Down*49}{Ins}" + kSentence,
     With(Numbered(49), kSentence.substr(0, 69) + "Map: xyz"), 50, 70, 19},
    {"TypingAtColumn78InsideAWordMovesTheWord", {A70 + " bcdefg"}, "{End}h", {A70 + " ", "bcdefgh"}, 2, 8},
    {"BlankAtColumn78LeavesFullLineAndEmptyNext", {A77}, "{End} ", {A77 + " ", ""}, 2, 1},
    {"TypingGoesOnAfterBlankAtColumn78", {A77}, "{End} b", {A77 + " ", "b"}, 2, 2},
    {"WordLongerThan78BreaksAfterColumn78", {}, Rep('x', 80), {Rep('x', 78), "xx"}, 2, 3},
    {"HyphenIsABreak", {A70 + "-bcdef"}, "{End}gh", {A70 + "-", "bcdefgh"}, 2, 8},
    {"InsertPushesLastWordOntoSoftNextLine", {A70 + " bbbb ccc"}, "{Ins}xyz", {"xyz" + A70 + " ", "bbbb ccc"}, 1, 4},
    {"DeleteAtStartOfSoftLinePullsWordsUp",
     {A76 + " " + Rep('b', 70) + " cc dddd ee"},
     "{Down}{Del}",
     {A76 + " ", Rep('b', 69) + " cc dddd ", "ee"},
     2,
     1},
    // The last words of a paragraph pulled up leave only its hard return: it comes up with them.
    {"WordsPulledUpBringTheHardReturnWithThem", {}, Words(16) + "{Up}{Home}{Del*2}", {"rd " + Words(15)}, 1, 1},
    {"SoftLineEndingInSemicolonIsFilled", {A77 + ";bbb ccc"}, "{Del*5}", {Rep('a', 72) + "; bbb ", "ccc"}, 1, 1},
    {"SoftLineEndingInColonIsNeverFilled", {A77 + ":bbb ccc"}, "{Del*5}", {Rep('a', 72) + ":", "bbb ccc"}, 1, 1},
    {"SoftLineEndingInUnderscoreIsNeverFilled", {A77 + "_bbb ccc"}, "{Del*5}", {Rep('a', 72) + "_", "bbb ccc"}, 1, 1},
    {"HardReturnLineIsNeverFilled", {"short line", "next words"}, "{Del}", {"hort line", "next words"}, 1, 1},
    {"BackspaceAtColumn1JoinsWithPreviousLine", {"hello", "world"}, "{Down}{BS}", {"helloworld"}, 1, 6},
    {"BackspaceAtColumn1RemovesEmptyPreviousLine", {"hello", "", "world"}, "{Down*2}{BS}", {"hello", "world"}, 2, 1},
    {"BackspaceOnLine1Column1Beeps", {"hello"}, "{BS}", {"hello"}, 1, 1, 1},
    {"BackspaceJoinOfSoftLinesRewraps",
     {A76 + " " + Rep('b', 70) + " cc dddd ee"},
     "{Down}{BS}",
     {A76 + "bb", Rep('b', 68) + " cc dddd ", "ee"},
     1,
     77},
    // Ctrl+Y leaves the short soft line "aaaa " above the cursor's line; the next
    // edit pulls "cc " up from it, and the cursor stays on the same character.
    {"WordsPulledFromTheCursorLineKeepTheTextUnderTheCursor",
     {"aaaa " + Rep('b', 76) + " ", "cc " + Rep('e', 75)},
     "{Down}{^Y}{Right*9}XY",
     {"aaaa cc ", Rep('e', 6) + "XY" + Rep('e', 67)},
     2,
     9},
    // The Tab's blanks past the wrap width go in front of the cursor's line.
    {"TextPushedOntoTheCursorLineKeepsTheTextUnderTheCursor",
     {A76 + " bb cccc"},
     "{End}{Ins}{Tab}x",
     {A76 + "  ", "   xbb cccc"},
     2,
     5},
    {"InsertOnTheBlankEndingASoftLineKeepsTheBlank",
     {A70 + " bbbb ccc"},
     "{End}{Left}{Ins}x",
     {A70 + " bbbbx ", "ccc"},
     1,
     77},
    {"EnterInInsertModeSplitsSoftLine",
     {A76 + " bb cccc"},
     "{Right*9}{Ins}{Enter}",
     {Rep('a', 9), Rep('a', 67) + " bb cccc"},
     2,
     1},
    {"EnterInInsertModeSplitsHardLine", {"hello world"}, "{Right*5}{Ins}{Enter}", {"hello", " world"}, 2, 1},
    {"EnterInOverwriteModeOnlyMoves", {"hello world"}, "{Right*5}{Enter}", {"hello world", ""}, 2, 1},
    {"CtrlNOpensLineAndKeepsColumn", {"ab", "cd"}, "{Down}{Right}{^N}", {"ab", "", "cd"}, 2, 2},
    {"CtrlYRemovesLine", {"ab", "cd", "ef"}, "{Down}{^Y}", {"ab", "ef"}, 2, 1},
    {"CtrlYOnLastLineGoesToEndOfPrevious", {"ab", "cd"}, "{Down}{^Y}", {"ab"}, 1, 3},
    {"CtrlTDeletesWordAndBlank", {"one two three"}, "{Right*5}{^T}", {"one three"}, 1, 5},
    {"CtrlTKeepsOtherDelimiters", {"a(bc)d"}, "{Right*2}{^T}", {"a()d"}, 1, 3},
    {"CtrlTOnDelimiterDeletesIt", {"a,b"}, "{Right}{^T}", {"ab"}, 1, 2},
    {"TabInsertsBlanksToNextStop", {"ab"}, "{Right}{Ins}{Tab}x", {"a" + Rep(' ', 7) + "xb"}, 1, 10},
    {"EndOnEmptyLineLeavesOneBlank", {"a", "", "b"}, "{Down}{End}", {"a", " ", "b"}, 2, 1},
    {"InteriorEmptyLinesAreKept", {"a", "", "b"}, "", {"a", "", "b"}, 1, 1},
};

// Test listings show a case by its name, not by its bytes.
inline void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

inline void ExpectOutcome(const Outcome& o, const WrapCase& c) {
  EXPECT_EQ(o.lines, c.after);
  EXPECT_EQ(o.row, c.row);
  EXPECT_EQ(o.col, c.col);
  EXPECT_EQ(o.errorSignals, c.errorSignals);
  for (int i = o.count + 1; i <= kLines; ++i) EXPECT_EQ(o.all[static_cast<std::size_t>(i)], "") << "line " << i;
}

// Undo and redo: the keys of each case end with the undo.

struct UndoCase {
  const char* name;
  std::vector<std::string> before;
  std::string keys;                // the edits, then the undo
  std::vector<std::string> after;  // once undone
  int row, col;
  int errorSignals = 0;
  bool redoable = true;  // redo after the last undo gives the text before it
};

inline const UndoCase kUndoCases[] = {
    {"TypingIsOneStepPerWord", {}, "hello world{AltU}", {"hello "}, 1, 7},
    {"AltBackspaceUndoesToo", {}, "hello world{AltBS}{AltU}", {}, 1, 1},
    {"AMoveEndsTheTypingStep", {"ab"}, "{Ins}x{Right}y{AltU}", {"xab"}, 1, 3},
    {"TheWrapTypingCausedIsPartOfItsStep", {A70 + " bbbbbb"}, "{End}cc{AltU}", {A70 + " bbbbbb"}, 1, 78},
    {"Enter", {"hello world"}, "{Right*5}{Ins}{Enter}{AltU}", {"hello world"}, 1, 6},
    {"ARunOfBackspaces", {"hello world"}, "{End}{BS*3}{AltU}", {"hello world"}, 1, 12},
    {"BackspaceThatJoinsLines", {"hello", "world"}, "{Down}{BS}{AltU}", {"hello", "world"}, 2, 1},
    {"ARunOfDels", {"hello world"}, "{Del*6}{AltU}", {"hello world"}, 1, 1},
    {"DelThatJoinsAndWraps", {A76, "bb cc"}, "{End}{Del}{AltU}", {A76, "bb cc"}, 1, 77},
    {"Tab", {"ab"}, "{Right}{Ins}{Tab}{AltU}", {"ab"}, 1, 2},
    {"CtrlN", {"ab", "cd"}, "{Down}{^N}{AltU}", {"ab", "cd"}, 2, 1},
    {"CtrlY", {"ab", "cd", "ef"}, "{Down}{^Y}{AltU}", {"ab", "cd", "ef"}, 2, 1},
    {"CtrlYOnTheLastLine", {"ab", "cd"}, "{Down}{^Y}{AltU}", {"ab", "cd"}, 2, 1},
    {"CtrlT", {"one two three"}, "{Right*5}{^T}{AltU}", {"one two three"}, 1, 6},
    {"TwoUndosTakeBackTwoSteps", {"ab"}, "{Ins}x{Right}y{AltU}{AltU}", {"ab"}, 1, 1, 0, false},
    {"NothingToUndoIsTheErrorSignal", {"ab"}, "{AltU}", {"ab"}, 1, 1, 1, false},
    {"ANewEditEndsTheRedo", {"ab"}, "x{AltU}y{AltE}", {"yb"}, 1, 2, 1, false},
};

inline void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

inline void ExpectUndone(const Outcome& o, const UndoCase& c) {
  EXPECT_EQ(o.lines, c.after);
  EXPECT_EQ(o.row, c.row);
  EXPECT_EQ(o.col, c.col);
  EXPECT_EQ(o.errorSignals, c.errorSignals);
}

}  // namespace quirno::test
