// Plain console output on the cell grid, as a BBS caller's terminal shows a
// display file: a cursor, a current colour, text that wraps at column 80 and
// a screen that scrolls up when the cursor passes the bottom row.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "toolkit/screen_context.h"

namespace quirno {

class PlainConsole {
 public:
  explicit PlainConsole(Console& console) : console_(console) {}

  // Blanks every cell in the current colour and puts the cursor at row 1, column 1.
  void Clear();
  // Foreground 0-15, background 0-15 (only its low three bits show).
  void SetColor(int foreground, int background);
  // Every byte is a glyph: control codes show as their code page 437 characters.
  void Write(std::string_view bytes);
  void NewLine();
  void ColumnOne();
  // Moves the console's text cursor to where the next character goes.
  void PlaceCursor();

  int Row() const { return row_; }
  // 80 also while a wrap is pending after the last column was written.
  int Col() const { return col_; }
  TextAttribute Attr() const { return attr_; }

 private:
  void ScrollUp();

  Console& console_;
  int row_ = 1, col_ = 1;
  // The last column was written: the next character goes to the next row,
  // so that a line of exactly 80 characters does not leave an empty row.
  bool wrapPending_ = false;
  TextAttribute attr_ = 0x07;
};

}  // namespace quirno
