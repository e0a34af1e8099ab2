#include "entry/input.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/headless_console.h"
#include "platform/input_parser.h"
#include "platform/keys.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using keys::Alt;
using keys::Ext;

// A script as a user types it: text runs and single keys.
using Step = std::variant<std::string, KeyPress>;
using Script = std::vector<Step>;

const KeyPress kBs = keys::kBackspace;
const KeyPress kEnter = keys::kEnter;
const KeyPress kEsc = keys::kEscape;

void Feed(HeadlessConsole& con, const Script& script) {
  for (const Step& s : script) {
    if (const auto* t = std::get_if<std::string>(&s)) {
      con.Type(*t);
    } else {
      con.Push(std::get<KeyPress>(s));
    }
  }
}

constexpr std::int16_t kAllExits = static_cast<std::int16_t>(0xFFFF);

class InputTest : public ::testing::Test {
 protected:
  HeadlessConsole con;
  Toolkit tk{con};
};

// The editors' results as the tables keep them: the value in place, the exit code as a number.
int Edit(Toolkit& tk, std::string& value, const FieldOptions& options) {
  FieldResult r = EditField(tk, options, value);
  value = std::move(r.text);
  return static_cast<int>(r.exit);
}
FixedPoint EditNum(Toolkit& tk, FixedPoint& value, int& exitCode, const NumberOptions& options) {
  const NumberResult r = EditNumber(tk, options, value);
  value = r.value;
  exitCode = static_cast<int>(r.exit);
  return r.value;
}

// --- EditField

struct FieldCase {
  const char* name;
  int width;
  std::string before;
  Script keys;
  std::string after;
  int exitCode;
  int caseMode = 0;
  std::int16_t mask = kDialogExits.Mask();
  int bells = 0;
};

const FieldCase kFieldCases[] = {
    {"LongValueIsCut", 5, "ABCDEFG", {kEnter}, "ABCDE", 5},
    {"ShortValueIsPadded", 5, "AB", {kEnter}, "AB   ", 5},
    {"ZeroBytesBecomeBlanks", 5, std::string("A\0B", 3), {kEnter}, "A B  ", 5},
    {"FullFieldInOverwriteIgnoresMore", 3, "", {"abcde", kEnter}, "abc", 5},
    {"BackspaceAtEndRemovesOneBeforeLast", 3, "", {"abc", kBs, kEnter}, "ac ", 5},
    {"BackspaceAtStartDoesNothing", 5, "HELLO", {kBs, kEnter}, "HELLO", 5},
    {"OverwriteInMiddle", 5, "HELLO", {Ext(Scan::Right), "a", kEnter}, "HaLLO", 5},
    {"InsertInMiddleDropsLast", 5, "HELLO", {Ext(Scan::Right), Ext(Scan::Ins), "X", kEnter}, "HXELL", 5},
    {"InsertAtStart", 5, "HELLO", {Ext(Scan::Ins), "X", kEnter}, "XHELL", 5},
    {"InsertPastEndReplacesLast", 5, "HELLO", {Ext(Scan::End), Ext(Scan::Ins), "XY", kEnter}, "HELLY", 5},
    {"OverwritePastEndStoresNothing",
     3,
     "ABC",
     {Ext(Scan::Right), Ext(Scan::Right), Ext(Scan::Right), "x", kEnter},
     "ABC",
     5},
    {"LeftStopsAtFirst", 3, "ABC", {Ext(Scan::Left), Ext(Scan::Left), "x", kEnter}, "xBC", 5},
    {"DelPullsRestLeft", 5, "HELLO", {Ext(Scan::Right), Ext(Scan::Del), kEnter}, "HLLO ", 5},
    {"HomeAfterEnd", 5, "HELLO", {Ext(Scan::End), Ext(Scan::Home), "J", kEnter}, "JELLO", 5},
    {"EndAfterLastText", 5, "AB", {Ext(Scan::End), "C", kEnter}, "ABC  ", 5},
    {"EndOnBlankField", 5, "", {Ext(Scan::End), "x", kEnter}, "x    ", 5},
    {"UpperCaseMode", 5, "", {"ab1;", kEnter}, "AB1; ", 5, 1},
    {"LowerCaseMode", 5, "", {"AB1", kEnter}, "ab1  ", 5, 2},
    {"OtherCaseModeAsTyped", 5, "", {"aB", kEnter}, "aB   ", 5, 3},
    // Alt+C: the free columns are halved, an exact half going to the even neighbour.
    {"CentreThreeFree", 5, "AB", {Alt('C'), kEnter}, "  AB ", 5},
    {"CentreFiveFree", 7, " AB", {Alt('C'), kEnter}, "  AB   ", 5},
    {"CentreFourFree", 6, "AB", {Alt('C'), kEnter}, "  AB  ", 5},
    {"CentreLeavesCursorOnLastChar", 5, "AB", {Alt('C'), "Z", kEnter}, "  AZ ", 5},
    {"Clear", 5, "HELLO", {Ext(Scan::End), Alt('D'), "A", kEnter}, "A    ", 5},
    {"LeftJustify", 5, "  AB ", {Alt('L'), "C", kEnter}, "AC   ", 5},
    {"RightJustify", 5, "AB   ", {Alt('R'), "C", kEnter}, "   AC", 5},
    {"RestoreEntryValue", 5, "HELLO", {"xx", Alt('D'), Alt('B'), "J", kEnter}, "JELLO", 5},
    // Exit keys and the mask.
    {"Up", 4, "A", {Ext(Scan::Up)}, "A   ", 1},
    {"Down", 4, "A", {Ext(Scan::Down)}, "A   ", 3},
    {"Escape", 4, "A", {"b", kEsc}, "b   ", 7},
    {"F10", 4, "A", {Ext(Scan::F10)}, "A   ", 17},
    {"KeysOutsideMaskDoNothing",
     4,
     "A",
     {Ext(Scan::PgUp), Ext(Scan::PgDn), Ext(Scan::F1), Ext(Scan::F9), kEnter},
     "A   ",
     5},
    {"PgUpWithFullMask", 4, "A", {Ext(Scan::PgUp)}, "A   ", 2, 0, kAllExits},
    {"PgDnWithFullMask", 4, "A", {Ext(Scan::PgDn)}, "A   ", 4, 0, kAllExits},
    {"F1WithFullMask", 4, "A", {Ext(Scan::F1)}, "A   ", 8, 0, kAllExits},
    {"EnterOutsideMask", 4, "A", {kEnter, Ext(Scan::F10)}, "A   ", 17, 0, static_cast<std::int16_t>(0x8000)},
    // Keys without a meaning ring the console bell and change nothing.
    {"MeaninglessKeysBeep",
     4,
     "AB",
     {keys::kTab, keys::Ctrl('A'), keys::Char(200), Alt('X'), Ext(Scan::F11), Ext(Scan::CtrlLeft), kEnter},
     "AB  ",
     5,
     0,
     kDialogExits.Mask(),
     6},
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class EditFieldTable : public InputTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(EditFieldTable, EditsAndExits) {
  const FieldCase& c = GetParam();
  Feed(con, c.keys);
  std::string value = c.before;
  int exitCode = -1;
  exitCode = Edit(tk, value,
                  {.row = 5,
                   .col = 10,
                   .width = c.width,
                   .letterCase = static_cast<LetterCase>(c.caseMode),
                   .exits = ExitKeys::FromMask(static_cast<std::uint16_t>(c.mask))});
  EXPECT_EQ(value, c.after);
  EXPECT_EQ(exitCode, c.exitCode);
  EXPECT_EQ(con.bells, c.bells);
  EXPECT_EQ(con.Pending(), 0u) << "keys left over";
  EXPECT_EQ(con.Text(5, 10, c.width), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditFieldTable, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, F1ShowsTheFieldsKeysAndTheEditGoesOn) {
  con.Push(Ext(Scan::F1));
  std::string value = "AB";
  EXPECT_FALSE(
      test::RunUntilIdle([&] { Edit(tk, value, {.row = 5, .col = 10, .width = 4, .help = &kTextFieldHelp}); }));
  bool shown = false;
  for (int r = 1; r <= 25; ++r) shown |= con.RowText(r).find("Alt+D  clear") != std::string::npos;
  EXPECT_TRUE(shown);

  HeadlessConsole again;
  Toolkit tk2(again);
  again.Push(Ext(Scan::F1));
  again.Push(keys::kEscape);  // closes the help, not the field
  again.Type("C");
  again.Push(kEnter);
  value = "AB";
  EXPECT_EQ(Edit(tk2, value, {.row = 5, .col = 10, .width = 4, .help = &kTextFieldHelp}), 5);
  EXPECT_EQ(value, "CB  ");
  EXPECT_EQ(again.bells, 0);
}

// What the terminal sends, as the console turns it into keys.
void TypeOnTerminal(HeadlessConsole& con, std::string_view utf8) {
  for (const input::Event& e : input::Parse(utf8, true).events) {
    if (const auto* k = std::get_if<KeyPress>(&e.what)) con.Push(*k);
  }
}

struct TypedCase {
  const char* name;
  const char* utf8;
  std::string stored;  // the field's first bytes
  int bells;
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

const TypedCase kTypedCases[] = {
    {"AccentedLetter", "\xc3\xa9", "\x82", 0},  // é
    {"LightShade", "\xe2\x96\x91", "\xb0", 0},  // ░
    {"FullBlock", "\xe2\x96\x88", "\xdb", 0},   // █
    {"Smiley", "\xe2\x98\xba", "\x01", 0},      // ☺, code 1
    {"Heart", "\xe2\x99\xa5", "\x03", 0},       // ♥, code 3
    {"Pilcrow", "\xc2\xb6", "\x14", 0},         // ¶, code 20
    {"NoteIsRefused", "\xe2\x99\xaa", " ", 1},  // ♪ is code 13: not Enter, and no CR in the file
    {"EuroIsRefused", "\xe2\x82\xac", " ", 1},  // code page 437 has no €
};

class TypedCharacters : public InputTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedCharacters, AreStoredAsTheirCodePage437Byte) {
  const TypedCase& c = GetParam();
  TypeOnTerminal(con, c.utf8);
  con.Push(kEnter);
  std::string value;
  EXPECT_EQ(Edit(tk, value, {.row = 6, .col = 1, .width = 4}), 5);
  EXPECT_EQ(value.substr(0, c.stored.size()), c.stored);
  EXPECT_EQ(con.bells, c.bells);
  EXPECT_EQ(con.Get(6, 1).ch, static_cast<std::uint8_t>(value[0]));  // the screen shows that glyph
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedCharacters, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, APasteFillsTheFieldUpToItsWidthAndStopsAtALineEnd) {
  con.PushPaste(
      "ab\xb0"
      "cdefgh");
  con.Push(kEnter);
  std::string value;
  EXPECT_EQ(Edit(tk, value, {.row = 5, .col = 10, .width = 4}), 5);
  EXPECT_EQ(value,
            "ab\xb0"
            "c");
  EXPECT_EQ(con.bells, 0);

  con.PushPaste("xy\rz", 2);  // two characters code page 437 lacks were dropped: one bell
  con.Push(kEnter);
  value = "";
  EXPECT_EQ(Edit(tk, value, {.row = 5, .col = 10, .width = 4}), 5);
  EXPECT_EQ(value, "xy  ");
  EXPECT_EQ(con.bells, 1);
}

TEST_F(InputTest, F2PicksACharacterFromTheMapAndShiftF2TypesItAgain) {
  con.Push(Ext(Scan::F2));  // the map opens on 176, light shade
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Down));  // 177 + 16 = 193
  con.Push(kEnter);
  con.Push(Ext(Scan::ShiftF2));
  con.Push(kEnter);
  std::string value;
  EXPECT_EQ(Edit(tk, value, {.row = 5, .col = 10, .width = 4}), 5);
  EXPECT_EQ(value, "\xc1\xc1  ");
  EXPECT_EQ(tk.LastCharacter(), 193);

  // A code a caller's terminal would act on is refused, and the map stays open.
  con.Push(Ext(Scan::F2));
  con.Push(Ext(Scan::Home));  // 192
  con.Push(Ext(Scan::PgUp));  // 0
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));
  con.Push(Ext(Scan::Right));  // 7, the bell
  con.Push(kEnter);
  con.Push(Ext(Scan::Right));  // 8 would be refused too; 9 ...
  con.Push(Ext(Scan::Left));
  con.Push(Ext(Scan::Left));  // 6: a spade
  con.Push(kEnter);
  con.Push(kEnter);
  value = "";
  const int bells = con.bells;
  EXPECT_EQ(Edit(tk, value, {.row = 5, .col = 10, .width = 4}), 5);
  EXPECT_EQ(value, "\x06   ");
  EXPECT_EQ(con.bells, bells + 1);
}

TEST_F(InputTest, CapsLockHeldUpperCasesInEveryMode) {
  con.keys_held = 0x40;
  con.Type("ab");
  con.Push(kEnter);
  std::string value;
  EXPECT_EQ(Edit(tk, value, {.row = 1, .col = 1, .width = 4, .letterCase = LetterCase::Lower}), 5);
  EXPECT_EQ(value, "AB  ");
}

TEST_F(InputTest, FieldShowsCursorWhileEditingAndRedrawsWhenLeft) {
  for (int c = 1; c <= 80; ++c) con.Put(5, c, {'.', 0x17});
  con.Type("AB");
  std::string value = "xyz";
  int exitCode = 0;
  EXPECT_FALSE(test::RunUntilIdle([&] { exitCode = Edit(tk, value, {.row = 5, .col = 10, .width = 4}); }));
  EXPECT_EQ(con.Text(5, 9, 6), ".ABz .");
  for (int c = 10; c <= 13; ++c) EXPECT_EQ(con.Get(5, c).attr, 0x40);
  EXPECT_EQ(con.Get(5, 14).attr, 0x17);
  EXPECT_TRUE(con.CursorVisible());
  EXPECT_EQ(con.CursorRow(), 5);
  EXPECT_EQ(con.CursorCol(), 12);
  EXPECT_EQ(con.CursorStart(), 7);
  EXPECT_EQ(con.CursorEnd(), 7);

  // Insert mode shows a full block.
  con.Push(Ext(Scan::Ins));
  value = "xyz";
  EXPECT_FALSE(test::RunUntilIdle([&] { exitCode = Edit(tk, value, {.row = 5, .col = 10, .width = 4}); }));
  EXPECT_EQ(con.CursorStart(), 0);
  EXPECT_EQ(con.CursorEnd(), 15);
  EXPECT_EQ(con.CursorCol(), 10);

  // Each call starts afresh in overwrite mode; leaving redraws in the normal colours.
  con.Push(kEnter);
  value = "xyz";
  exitCode = Edit(tk, value, {.row = 5, .col = 10, .width = 4});
  EXPECT_EQ(con.Text(5, 10, 4), "xyz ");
  for (int c = 10; c <= 13; ++c) EXPECT_EQ(con.Get(5, c).attr, 0x30);
  EXPECT_FALSE(con.CursorVisible());
}

TEST_F(InputTest, MouseDoesNotEndAField) {
  con.Click(5, 10);
  con.Push(kEnter);
  std::string value = "A";
  int exitCode = 0;
  exitCode = Edit(tk, value, {.row = 5, .col = 10, .width = 3});
  EXPECT_EQ(exitCode, 5);
  EXPECT_EQ(con.bells, 0);
}

// --- EditNumber

constexpr FixedPoint N(long long v) { return v * kFixedOne; }

struct NumberCase {
  const char* name;
  int width;
  FixedPoint before;
  Script keys;
  FixedPoint after;
  int exitCode;
  FixedPoint minimum = N(-999);
  FixedPoint maximum = N(999);
  int bells = 0;
  int decimals = 0;
};

const NumberCase kNumberCases[] = {
    {"WidthTwoNoRoomThenBackspace", 2, N(16), {"3", kBs, "3", kEnter}, N(13), 5},
    {"WidthOneDigitReplaces", 1, N(5), {"7", "2", kEnter}, N(2), 5},
    {"TypedFromTheRight", 3, N(0), {"1", "2", "3", "4", kEnter}, N(123), 5},
    {"EnterAboveMaximumBeepsThenDownLeaves", 3, N(0), {"25", kEnter, Ext(Scan::Down)}, N(25), 3, N(0), N(20), 1},
    {"EnterBelowMinimumBeeps", 3, N(5), {kEnter, kBs, "9", kEnter}, N(9), 5, N(6), N(20), 1},
    {"EscapeIsNotRangeChecked", 3, N(50), {kEsc}, N(50), 7, N(0), N(20)},
    {"MinusOnFive", 3, N(5), {"-", kEnter}, N(-5), 5},
    {"MinusOnTwelveDoesNothing", 3, N(12), {"-", kEnter}, N(12), 5},
    {"MinusOnNegative", 3, N(-5), {"-", kEnter}, N(5), 5},
    {"DigitsOnNegative", 3, N(5), {"-", "3", "7", kEnter}, N(-53), 5},
    {"RestoreEntry", 3, N(16), {"5", Alt('R'), kEnter}, N(16), 5},
    {"AltDClears", 3, N(16), {Alt('D'), "4", kEnter}, N(4), 5},
    {"F7Clears", 3, N(16), {Ext(Scan::F7), "4", kEnter}, N(4), 5, N(-999), N(999), 0},
    {"DelAndLeftAsBackspace", 3, N(123), {Ext(Scan::Del), Ext(Scan::Left), kEnter}, N(1), 5},
    {"OtherCharactersIgnoredSilently", 3, N(7), {"a.", keys::kTab, kEnter}, N(7), 5},
    {"OtherExtendedKeysBeep", 3, N(7), {Alt('X'), Ext(Scan::Home), kEnter}, N(7), 5, N(-999), N(999), 2},
    {"F10Exits", 3, N(7), {Ext(Scan::F10)}, N(7), 17},
    {"UpExits", 3, N(7), {Ext(Scan::Up)}, N(7), 1},
    {"KeysOutsideMaskDoNothing", 3, N(7), {Ext(Scan::PgDn), Ext(Scan::F1), kEnter}, N(7), 5},
    {"TooLongValueKeepsRightmostDigits", 2, N(123), {kEnter}, N(23), 5},
    {"RoundsHalfUp", 3, 25000, {kEnter}, N(3), 5},
    {"RoundsDown", 3, 24999, {kEnter}, N(2), 5},
    {"TwoDecimalsRound", 5, 31416, {kEnter}, 31400, 5, N(-999), N(999), 0, 2},
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class EditNumberTable : public InputTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(EditNumberTable, EditsAndExits) {
  const NumberCase& c = GetParam();
  Feed(con, c.keys);
  FixedPoint value = c.before;
  int exitCode = -1;
  const FixedPoint result = EditNum(
      tk, value, exitCode,
      {.row = 5, .col = 10, .width = c.width, .decimals = c.decimals, .minimum = c.minimum, .maximum = c.maximum});
  EXPECT_EQ(value, c.after);
  EXPECT_EQ(result, c.after);
  EXPECT_EQ(exitCode, c.exitCode);
  EXPECT_EQ(con.bells, c.bells);
  EXPECT_EQ(con.Pending(), 0u) << "keys left over";
}

INSTANTIATE_TEST_SUITE_P(Cases, EditNumberTable, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, NumberIsShownRightAlignedWithCursorOnLastColumn) {
  for (int c = 1; c <= 80; ++c) con.Put(5, c, {'.', 0x17});
  con.Type("-");
  FixedPoint value = N(7);
  int exitCode = 0;
  EXPECT_FALSE(test::RunUntilIdle(
      [&] { EditNum(tk, value, exitCode, {.row = 5, .col = 10, .width = 3, .minimum = N(-99), .maximum = N(99)}); }));
  EXPECT_EQ(con.Text(5, 9, 5), ". -7.");
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(con.Get(5, c).attr, 0x40);
  EXPECT_TRUE(con.CursorVisible());
  EXPECT_EQ(con.CursorRow(), 5);
  EXPECT_EQ(con.CursorCol(), 12);
  EXPECT_EQ(con.CursorStart(), 7);
  EXPECT_EQ(con.CursorEnd(), 7);

  con.Push(Ext(Scan::Down));
  value = N(42);
  EditNum(tk, value, exitCode, {.row = 5, .col = 10, .width = 3, .minimum = N(-99), .maximum = N(99)});
  EXPECT_EQ(con.Text(5, 10, 3), " 42");
  for (int c = 10; c <= 12; ++c) EXPECT_EQ(con.Get(5, c).attr, 0x30);
  EXPECT_FALSE(con.CursorVisible());
}

TEST_F(InputTest, NumberWithDecimalsUsesPointMask) {
  con.Push(kEnter);
  FixedPoint value = 31416;
  int exitCode = 0;
  EditNum(tk, value, exitCode, {.row = 5, .col = 10, .width = 5, .decimals = 2, .minimum = N(0), .maximum = N(99)});
  EXPECT_EQ(con.Text(5, 10, 5), " 3.14");
}

// --- bit helpers, on the dialogs' exit mask

TEST(BitHelpers, OnDialogMask) {
  const std::int16_t mask = kDialogExits.Mask();
  EXPECT_EQ(BitIsSet(mask, 4), -1);
  EXPECT_EQ(BitIsSet(mask, 1), 0);
  EXPECT_EQ(BitIsSet(mask, 15), -1);
  EXPECT_EQ(BitIsSet(mask, 40), -1);  // 15 and above mean bit 15
  EXPECT_EQ(static_cast<std::uint16_t>(SetBit(0, 15)), 0x8000);
  EXPECT_EQ(static_cast<std::uint16_t>(SetBit(0, 99)), 0x8000);
  EXPECT_EQ(static_cast<std::uint16_t>(ClearBit(mask, 0)), 0x8034);
  EXPECT_EQ(static_cast<std::uint16_t>(ClearBit(mask, 15)), 0x0035);
  EXPECT_EQ(static_cast<std::uint16_t>(SetBit(mask, 4)), 0x8035);
}

}  // namespace
}  // namespace quirno
