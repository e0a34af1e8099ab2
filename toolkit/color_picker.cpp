#include "toolkit/color_picker.h"

#include <algorithm>
#include <string>

#include "toolkit/help_window.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kColors = 16, kRowsPerPage = 8;
constexpr int kCellWidth = 4;
constexpr int kTop = 6, kLeft = 7;
constexpr Rect kWindow{kTop, kLeft, kTop + kRowsPerPage + 2, kLeft + kColors* kCellWidth + 3};
constexpr int kStatusRow = kTop + kRowsPerPage + 1;

constexpr const char* kNames[kColors] = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

// What a key does in the picker: moves to the colour `to` gives (from the
// current one and the first background of its page), chooses, or closes.
struct ColorStep {
  enum Kind { kMove, kChoose, kLeave } kind = kMove;
  ColorPair (*to)(ColorPair c, int pageStart) = nullptr;
};
ColorPair Left(ColorPair c, int) { return {(c.Foreground() + kColors - 1) % kColors, c.CodedBackground()}; }
ColorPair Right(ColorPair c, int) { return {(c.Foreground() + 1) % kColors, c.CodedBackground()}; }
ColorPair Up(ColorPair c, int page) {
  return {c.Foreground(), page + (c.CodedBackground() - page + kRowsPerPage - 1) % kRowsPerPage};
}
ColorPair Down(ColorPair c, int page) {
  return {c.Foreground(), page + (c.CodedBackground() - page + 1) % kRowsPerPage};
}
ColorPair First(ColorPair c, int) { return {0, c.CodedBackground()}; }
ColorPair Last(ColorPair c, int) { return {kColors - 1, c.CodedBackground()}; }
ColorPair Top(ColorPair c, int page) { return {c.Foreground(), page}; }
ColorPair Bottom(ColorPair c, int page) { return {c.Foreground(), page + kRowsPerPage - 1}; }
ColorPair OtherPage(ColorPair c, int) { return {c.Foreground(), (c.CodedBackground() + kRowsPerPage) % kColors}; }

// The picker's keys, each with its line of F1's help (a row without one shares the line above it).
constexpr KeyRow<ColorStep> kColorKeys[] = {
    {keys::Ext(Scan::Left), {.to = Left}, "Arrows            the next colour across or down"},
    {keys::Ext(Scan::Right), {.to = Right}, ""},
    {keys::Ext(Scan::Up), {.to = Up}, ""},
    {keys::Ext(Scan::Down), {.to = Down}, ""},
    {keys::Ext(Scan::Home), {.to = First}, "Home, End         the first or the last foreground"},
    {keys::Ext(Scan::End), {.to = Last}, ""},
    {keys::Ext(Scan::PgUp), {.to = Top}, "PgUp, PgDn        the first or the last background of the page"},
    {keys::Ext(Scan::PgDn), {.to = Bottom}, ""},
    {keys::kTab, {.to = OtherPage}, "Tab               the blinking backgrounds 8-F, and back to the steady ones"},
    {keys::Ext(Scan::Tab), {.to = OtherPage}, ""},  // with Shift
    {keys::kEnter, {ColorStep::kChoose}, "Enter, a click    insert the code of the colour, such as @1F@"},
    {keys::Ext(Scan::Enter), {ColorStep::kChoose}, ""},  // with Alt
    {keys::kEscape, {ColorStep::kLeave}, "Escape            close the picker and insert nothing"},
};
// What no key row says: what the cells show and what the code means.
constexpr std::string_view kColorNotes[] = {
    "Each cell shows a foreground (across) on a background (down) in its colours.",
    "The code's first digit is the background, its second the foreground;",
    "backgrounds 8-F blink on a caller's screen.",
};
const KeyHelp kColorHelp{"Colour picker keys", std::span(kColorKeys), kColorNotes};

char Hex(int v) { return "0123456789ABCDEF"[v & 15]; }
int RowOf(int background) { return kTop + 1 + background % kRowsPerPage; }
int ColOf(int foreground) { return kLeft + 2 + foreground * kCellWidth; }

}  // namespace

std::vector<std::string> ColorPickerKeys() { return KeyNames(std::span(kColorKeys)); }
HelpText ColorPickerHelp() { return kColorHelp; }

std::optional<ColorPair> ChooseColor(Toolkit& tk, const Theme& theme, ColorPair initial) {
  tk.HideMouse();
  ScreenSave kept(tk, kWindow, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(kWindow, {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  ColorPair current = initial;

  // A sample in its own colours, blinking ones steady; the current one in brackets.
  auto drawCell = [&](int foreground, int background) {
    const bool lit = foreground == current.Foreground() && background == current.CodedBackground();
    const std::string text{lit ? '[' : ' ', Hex(background), Hex(foreground), lit ? ']' : ' '};
    // Straight into the cells: black on black (attribute 0) is a sample here, not "keep".
    const TextAttribute attr = ColorPair(foreground, background).Steady().Attribute();
    for (int i = 0; i < kCellWidth; ++i) {
      tk.console().Put(RowOf(background), ColOf(foreground) + i,
                       Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr});
    }
  };
  int shownPage = -1;
  auto drawPage = [&] {
    const int page = current.CodedBackground() / kRowsPerPage;
    if (page != shownPage) {
      shownPage = page;
      tk.DrawBox(kWindow, {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 0});
      tk.PrintAt(page == 0 ? " Colour code " : " Colour code, blinking backgrounds 8-F ", kTop, kLeft + 3,
                 theme.accent);
      for (int b = page * kRowsPerPage; b < (page + 1) * kRowsPerPage; ++b) {
        for (int f = 0; f < kColors; ++f) drawCell(f, b);
      }
    }
    std::string status = std::string{'@', Hex(current.CodedBackground()), Hex(current.Foreground()), '@', ' ', ' '} +
                         kNames[current.Foreground()] + " on " + kNames[current.Background()] +
                         (current.Blink() ? ", blinking" : "");
    const std::string hint = page == 0 ? "Tab: blinking" : "Tab: steady";
    status.resize(static_cast<std::size_t>(kColors * kCellWidth - hint.size()), ' ');
    tk.PrintAt(status + hint, kStatusRow, kLeft + 2, theme.normal);
  };
  drawPage();

  for (;;) {
    const InputEvent e = tk.NextEvent();
    ColorPair next = current;
    bool choose = false;
    const int pageStart = current.CodedBackground() / kRowsPerPage * kRowsPerPage;
    if (e.kind == InputEvent::Kind::kRightButton) {
      tk.WaitMouseRelease();
      return std::nullopt;
    }
    if (e.kind == InputEvent::Kind::kLeftButton) {
      tk.WaitMouseRelease();
      const int r = e.row - (kTop + 1), c = e.col - (kLeft + 2);
      if (r < 0 || r >= kRowsPerPage || c < 0 || c >= kColors * kCellWidth) continue;
      next = {c / kCellWidth, pageStart + r};
      choose = true;
    } else if (SharedKey(tk, theme, e, kColorHelp)) {
      continue;  // puts the picker back as it was
    } else if (const KeyRow<ColorStep>* row = FindKey(std::span(kColorKeys), e.key)) {
      if (row->action.kind == ColorStep::kLeave) return std::nullopt;
      if (row->action.kind == ColorStep::kChoose) choose = true;
      if (row->action.to != nullptr) next = row->action.to(current, pageStart);
    } else {
      tk.PlaySound(11);
      continue;
    }
    const ColorPair old = current;
    current = next;
    if (old.CodedBackground() / kRowsPerPage == current.CodedBackground() / kRowsPerPage)
      drawCell(old.Foreground(), old.CodedBackground());
    if (choose) return current;
    drawCell(current.Foreground(), current.CodedBackground());
    drawPage();
  }
}

}  // namespace quirno
