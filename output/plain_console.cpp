// Plain console output on the cell grid.
#include "output/plain_console.h"

namespace quirno {

void PlainConsole::Clear() {
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) screen_.console.Put(r, c, Cell{' ', cursor_.Attr()});
  }
  cursor_.Home();
}

void PlainConsole::Screen::ScrollUp(Cell blank) {
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) console.Put(r, c, console.Get(r + 1, c));
  }
  for (int c = 1; c <= Console::kCols; ++c) console.Put(rows, c, blank);
}

}  // namespace quirno
