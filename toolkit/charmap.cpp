/*
 * Shows all 256 character codes in a 16 by 16 grid and returns the one the user picks, or nothing
 * if the map is closed. One key table drives both the input loop and the help text, so a key added
 * there appears in both. Each pass of the loop lights the current cell, writes its status line,
 * reads one event and works out the next code. A chosen code must pass the insertable test before
 * it is stored in the toolkit as the last character, where the next opening of the map starts.
 */
#include "toolkit/charmap.h"

#include <cstdio>
#include <string>

#include "platform/terminal_codes.h"
#include "toolkit/help_window.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kTop = 3, kLeft = 23;
constexpr int kRows = 16, kCols = 16;
constexpr int kCellWidth = 2;
// Rows 3 to 22 and columns 23 to 57. The grid takes rows 5 to 20, which leaves row 21 for the
// status line above the bottom border.
constexpr Rect kWindow{kTop, kLeft, kTop + kRows + 3, kLeft + kCols* kCellWidth + 2};
constexpr int kStatusRow = kTop + kRows + 2;

// Code 65 is grid row 4, column 1, so it is drawn at screen row 9, column 27. The click handling
// below reverses this sum and must change with it.
int RowOf(int code) { return kTop + 2 + code / kCols; }
int ColOf(int code) { return kLeft + 2 + (code % kCols) * kCellWidth; }

// What a key does in the map: moves to the code `to` gives, types the
// highlighted character, closes the map, or types the last one chosen again.
struct MapStep {
  // Moving is the default, so a table row that gives only a function is a move.
  enum Kind { kMove, kChoose, kLeave, kAgain } kind = kMove;
  // Null for the other kinds, so the loop tests it before the call.
  int (*to)(int code) = nullptr;
};
// Moves wrap within 0 to 255. Left adds 255 instead of subtracting 1 because the remainder of a
// negative number is negative in C++: from 0 it gives 255. Up from 5 gives 245 in the same column.
// Rows with an empty text are covered by the line of a row above.
constexpr KeyRow<MapStep> kMapKeys[] = {
    {keys::Ext(Scan::Left),
     {.to = [](int c) { return (c + 255) % 256; }},
     "Arrows            the character left, right, above or below"},
    {keys::Ext(Scan::Right), {.to = [](int c) { return (c + 1) % 256; }}, ""},
    {keys::Ext(Scan::Up), {.to = [](int c) { return (c + 256 - kCols) % 256; }}, ""},
    {keys::Ext(Scan::Down), {.to = [](int c) { return (c + kCols) % 256; }}, ""},
    {keys::Ext(Scan::Home),
     {.to = [](int c) { return c - c % kCols; }},
     "Home, End         the first or the last of the row"},
    {keys::Ext(Scan::End), {.to = [](int c) { return c - c % kCols + kCols - 1; }}, ""},
    {keys::Ext(Scan::PgUp),
     {.to = [](int c) { return c % kCols; }},
     "PgUp, PgDn        the top or the bottom of the column"},
    {keys::Ext(Scan::PgDn), {.to = [](int c) { return (kRows - 1) * kCols + c % kCols; }}, ""},
    {keys::kEnter, {MapStep::kChoose}, "Enter, a click    type the highlighted character"},
    {keys::Ext(Scan::Enter), {MapStep::kChoose}, ""},  // with Alt
    {keys::Ext(Scan::F2), {MapStep::kAgain}, "F2, Shift+F2      type the last one chosen again"},
    {keys::Ext(Scan::ShiftF2), {MapStep::kAgain}, ""},
    {keys::kEscape, {MapStep::kLeave}, "Escape            close the map and type nothing"},
};
constexpr std::string_view kMapNotes[] = {
    "The bottom line shows the code in decimal and hexadecimal. Codes marked",
    "\"not text\" (0, 7-10, 12, 13, 26, 27) are shown but cannot be typed: a",
    "caller's terminal would act on them.",
};
const KeyHelp kMapHelp{"Character map keys", std::span(kMapKeys), kMapNotes};

void Signal(Toolkit& tk, ErrorSignal s) {
  if (s == ErrorSignal::kBell) {
    tk.Beep();
  } else {
    tk.PlaySound(11);
  }
}

}  // namespace

std::vector<std::string> CharacterMapKeys() { return KeyNames(std::span(kMapKeys)); }
HelpText CharacterMapHelp() { return kMapHelp; }

// Decides both the status line's note and whether a choice is accepted, so the two cannot
// disagree.
bool InsertableCharacter(std::uint8_t code) { return !CallersTerminalActsOn(code); }

std::optional<std::uint8_t> ChooseCharacter(Toolkit& tk, const Theme& theme, ErrorSignal signal) {
  tk.HideMouse();
  // Held until the function returns; none of the returns below puts the screen back itself.
  ScreenSave kept(tk, kWindow, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(kWindow, {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  tk.PrintAt(" Character Map ", kTop, kLeft + 11, theme.accent);
  Console& console = tk.console();
  const TextAttribute highlight = static_cast<TextAttribute>(tk.Defaults().highlightAttr);
  // Glyphs are put straight into the cells: every code is a glyph here, the control codes too.
  auto draw = [&](int code, bool lit) {
    console.Put(RowOf(code), ColOf(code), Cell{static_cast<std::uint8_t>(code), lit ? highlight : theme.normal});
  };
  for (int code = 0; code < 256; ++code) draw(code, false);

  int current = tk.LastCharacter();
  for (;;) {
    draw(current, true);
    char status[48];
    // Both endings are ten characters long, so the blanks wipe out a note left by the code before.
    std::snprintf(status, sizeof status, "Code %3d  %02Xh%s", current, current,
                  InsertableCharacter(static_cast<std::uint8_t>(current)) ? "          " : "  not text");
    tk.PrintAt(status, kStatusRow, kLeft + 3, theme.accent);
    const InputEvent e = tk.NextEvent();
    int next = current;
    bool choose = false;
    if (e.kind == InputEvent::Kind::kRightButton) {
      tk.WaitMouseRelease();
      return std::nullopt;
    }
    if (e.kind == InputEvent::Kind::kLeftButton) {
      tk.WaitMouseRelease();
      const int r = e.row - (kTop + 2), c = e.col - (kLeft + 2);
      // Each cell is a glyph column and a gap column. A click on a gap or outside the grid is
      // ignored without a signal.
      if (r < 0 || r >= kRows || c < 0 || c >= kCols * kCellWidth || c % kCellWidth != 0) continue;
      next = r * kCols + c / kCellWidth;
      choose = true;
    } else if (SharedKey(tk, theme, e, kMapHelp)) {
      continue;  // the help puts the map back as it was
    } else if (const KeyRow<MapStep>* row = FindKey(std::span(kMapKeys), e.key)) {
      if (row->action.kind == MapStep::kLeave) return std::nullopt;
      // Returns the stored character, whatever is highlighted now.
      if (row->action.kind == MapStep::kAgain) return tk.LastCharacter();
      if (row->action.kind == MapStep::kChoose) choose = true;
      if (row->action.to != nullptr) next = row->action.to(current);
    } else {
      Signal(tk, signal);
      continue;
    }
    // Unlights the old cell while current still names it; the top of the loop lights the new one.
    draw(current, false);
    current = next;
    if (!choose) continue;
    // A refused code stays highlighted and the map stays open for another choice.
    if (!InsertableCharacter(static_cast<std::uint8_t>(current))) {
      Signal(tk, signal);
      continue;
    }
    tk.SetLastCharacter(static_cast<std::uint8_t>(current));
    return tk.LastCharacter();
  }
}

}  // namespace quirno
