// Plain console output on the cell grid.
#include "output/plain_console.h"

namespace quirno {

void PlainConsole::Clear() {
  const bool note = screen_.note.shown;
  screen_.Uncover();
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) screen_.console.Put(r, c, Cell{' ', cursor_.Attr()});
  }
  if (note) screen_.Cover();
  cursor_.Home();
}

void PlainConsole::ShowNote(std::string_view text, TextAttribute attr) {
  screen_.Uncover();
  screen_.note.text = std::string(text.substr(0, Console::kCols));
  screen_.note.attr = attr;
  screen_.Cover();
}

void PlainConsole::HideNote() { screen_.Uncover(); }

void PlainConsole::Screen::Put(int row, int col, Cell cell, bool) {
  if (before) before();
  if (note.shown && row == 1 && col >= note.col) {
    note.under[static_cast<std::size_t>(col - note.col)] = cell;
  } else {
    console.Put(row, col, cell);
  }
}

void PlainConsole::Screen::Cover() {
  note.col = Console::kCols + 1 - static_cast<int>(note.text.size());
  note.under.clear();
  for (int c = note.col; c <= Console::kCols; ++c) {
    note.under.push_back(console.Get(1, c));
    console.Put(1, c, Cell{static_cast<std::uint8_t>(note.text[static_cast<std::size_t>(c - note.col)]), note.attr});
  }
  note.shown = true;
}

void PlainConsole::Screen::Uncover() {
  if (!note.shown) return;
  for (int c = note.col; c <= Console::kCols; ++c)
    console.Put(1, c, note.under[static_cast<std::size_t>(c - note.col)]);
  note.shown = false;
}

void PlainConsole::Screen::ScrollUp(Cell blank) {
  const bool covered = note.shown;
  Uncover();
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) console.Put(r, c, console.Get(r + 1, c));
  }
  for (int c = 1; c <= Console::kCols; ++c) console.Put(rows, c, blank);
  if (covered) Cover();
}

}  // namespace quirno
