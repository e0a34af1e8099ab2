// Plain console output on the cell grid.
#include "output/plain_console.h"

#include "toolkit/toolkit.h"

namespace quirno {

void PlainConsole::Clear() {
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) console_.Put(r, c, Cell{' ', attr_});
  }
  row_ = col_ = 1;
  wrapPending_ = false;
}

void PlainConsole::SetColor(int foreground, int background) {
  attr_ = Toolkit::MakeAttribute(foreground & 15, background & 15);
}

void PlainConsole::Write(std::string_view bytes) {
  for (unsigned char ch : bytes) {
    if (wrapPending_) NewLine();
    // Written straight into the cell: an attribute of 0 (black on black) is a colour here, not "keep".
    console_.Put(row_, col_, Cell{ch, attr_});
    if (col_ == Console::kCols) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }
}

void PlainConsole::NewLine() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ == Console::kRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void PlainConsole::ColumnOne() {
  wrapPending_ = false;
  col_ = 1;
}

void PlainConsole::PlaceCursor() { console_.SetCursorPos(row_, col_); }

void PlainConsole::ScrollUp() {
  for (int r = 1; r < Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) console_.Put(r, c, console_.Get(r + 1, c));
  }
  for (int c = 1; c <= Console::kCols; ++c) console_.Put(Console::kRows, c, Cell{' ', attr_});
}

}  // namespace quirno
