// One key value from the poll to the rows a screen dispatches on, and the names the help and the README use.
#include "toolkit/key_rows.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "toolkit/help_window.h"
#include "toolkit/toolkit.h"

namespace quirno {
namespace {

struct MatchCase {
  const char* name;
  KeyPress row, pressed;
  bool matches;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class KeyMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeyMatch, RowTakesItsKeyOnly) { EXPECT_EQ(KeyMatches(GetParam().row, GetParam().pressed), GetParam().matches); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMatch,
    ::testing::Values(
        MatchCase{"EnterIsEnter", keys::kEnter, keys::kEnter, true},
        // A typed ♪ is code 13 without the Enter key: a character, never Enter.
        MatchCase{"TypedNoteIsNoEnter", keys::kEnter, keys::Typed(13), false},
        MatchCase{"AltEnterIsNoPlainEnter", keys::kEnter, keys::Ext(Scan::Enter, shift::kAlt), false},
        MatchCase{"UpWithShiftIsUp", keys::Ext(Scan::Up), keys::Ext(Scan::Up, shift::kLeftShift), true},
        MatchCase{"RightShiftIsShift", keys::Ext(Scan::Del, shift::kLeftShift),
                  keys::Ext(Scan::Del, shift::kRightShift), true},
        MatchCase{"ShiftRowWantsShift", keys::Ext(Scan::Del, shift::kLeftShift), keys::Ext(Scan::Del), false},
        MatchCase{"AltRowWantsAlt", keys::Alt('w'), keys::Ext(Scan::W), false},
        MatchCase{"AltW", keys::Alt('w'), keys::Alt('W'), true},
        MatchCase{"CtrlF", keys::Ctrl('F'), keys::Ctrl('f'), true},
        MatchCase{"CtrlFIsNoTypedSpade", keys::Ctrl('F'), keys::Typed(6), false},
        MatchCase{"ExtendedRowIsNoCharacter", keys::Ext(Scan::Up), KeyPress{72, '8', 0}, false},
        MatchCase{"ShiftedLetterIsTheLetter", keys::Char('Y'), KeyPress{21, 'Y', shift::kLeftShift}, true}));

TEST(KeyName, AsTheHelpAndTheReadmeWriteThem) {
  EXPECT_EQ(KeyName(keys::Ctrl('F')), "Ctrl+F");
  EXPECT_EQ(KeyName(keys::Alt('w')), "Alt+W");
  EXPECT_EQ(KeyName(keys::Ext(Scan::ShiftF2)), "Shift+F2");
  EXPECT_EQ(KeyName(keys::Ext(Scan::Up, shift::kLeftShift)), "Shift+Up");
  EXPECT_EQ(KeyName(keys::Ext(Scan::CtrlLeft)), "Ctrl+Left");
  EXPECT_EQ(KeyName(keys::kEnter), "Enter");
  EXPECT_EQ(KeyName(keys::kEscape), "Escape");
  EXPECT_EQ(KeyName(keys::Ext(Scan::F10)), "F10");
  EXPECT_EQ(KeyName(keys::Char('+')), "+");
  EXPECT_EQ(KeyName(keys::Char(' ')), "Space");
  EXPECT_EQ(KeyName(keys::Typed(200)), "");
}

enum class Step { kOne, kTwo, kThree };
constexpr KeyRow<Step> kRows[] = {
    {keys::Ext(Scan::Up), Step::kOne, "Up, Down          one"},
    {keys::Ext(Scan::Down), Step::kTwo, ""},
    {keys::kEnter, Step::kThree, "Enter             three"},
};

TEST(KeyRows, FindTheRowAndMakeTheHelp) {
  ASSERT_NE(FindKey(std::span(kRows), keys::Ext(Scan::Down)), nullptr);
  EXPECT_EQ(FindKey(std::span(kRows), keys::Ext(Scan::Down))->action, Step::kTwo);
  EXPECT_EQ(FindKey(std::span(kRows), keys::Char('x')), nullptr);
  constexpr std::string_view kNotes[] = {"Mouse             nothing"};
  const KeyHelp help("Keys", std::span(kRows), kNotes);
  const HelpText text = help;
  ASSERT_EQ(text.lines.size(), 3u);  // Down shares Up's line
  EXPECT_EQ(text.lines[1], "Enter             three");
  EXPECT_EQ(text.lines[2], kNotes[0]);
  EXPECT_EQ(KeyNames(std::span(kRows)), (std::vector<std::string>{"Up", "Down", "Enter"}));
}

TEST(HelpRows, CountTheRowsTheWindowWouldShow) {
  std::vector<std::string_view> lines(kHelpRows, "x");
  EXPECT_EQ(HelpRows({"Keys", lines}).size(), kHelpRows);
  const std::string longLine = "Mouse             " + std::string(70, 'y') + " z";
  lines.back() = longLine;  // wraps into two rows: one too many
  EXPECT_EQ(HelpRows({"Keys", lines}).size(), kHelpRows + 1);
}

// The poll hands out the console's key as the PC reports it, with no key text in between.
TEST(Poll, GivesTheKeyAsThePcReportsIt) {
  HeadlessConsole con;
  Toolkit tk{con};
  tk.Start();
  con.Push(KeyPress{72, 224, 0});  // grey Up
  con.Push(KeyPress{0, 0, 0});     // Ctrl+Break
  con.Push(KeyPress{224, 13, 0});  // keypad Enter
  con.Push(keys::Ext(Scan::WheelDown));
  con.Push(keys::Char('x'));
  EXPECT_EQ(tk.NextKey().key, keys::Ext(Scan::Up));
  EXPECT_EQ(tk.NextKey().key.scan, 70);
  EXPECT_EQ(tk.NextKey().key, keys::kEnter);
  EXPECT_EQ(tk.NextKey().key, keys::Char('x'));  // the wheel notch was not asked for
  con.Push(keys::Ext(Scan::WheelDown));
  EXPECT_TRUE(tk.NextKey(true).Is(Scan::WheelDown));

  con.Push(MouseState{1, 5, 12});
  const InputEvent click = tk.NextEvent();
  EXPECT_EQ(click.kind, InputEvent::Kind::kLeftButton);
  EXPECT_EQ(click.row, 5);
  EXPECT_EQ(click.col, 12);
  con.Push(keys::Char('y'));
  const std::optional<InputEvent> peeked = tk.PeekInput();
  ASSERT_TRUE(peeked.has_value());
  EXPECT_TRUE(peeked->Is(keys::Char('y')));
  EXPECT_TRUE(con.KeyWaiting());  // still there for the one who takes it
}

}  // namespace
}  // namespace quirno
