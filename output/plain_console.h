// Plain console output on the cell grid, as a BBS caller's terminal shows a
// display file: a cursor, a current colour, text that wraps at column 80 and
// a screen that scrolls up when the cursor passes the bottom row.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/callers_view.h"
#include "platform/console.h"
#include "toolkit/screen_context.h"

namespace quirno {

class PlainConsole {
 public:
  // As tall as the terminal shows the console: 25 rows, or 24 on a 24-row terminal.
  explicit PlainConsole(Console& console) : screen_(console, console.VisibleRows()), cursor_(screen_, screen_.rows) {}
  PlainConsole(const PlainConsole&) = delete;
  PlainConsole& operator=(const PlainConsole&) = delete;

  // Blanks every cell in the current colour and puts the cursor at row 1, column 1.
  void Clear();
  // Foreground 0-15, background 0-15 (only its low three bits show).
  void SetColor(int foreground, int background) { cursor_.SetColor(foreground, background); }
  void SetColor(ColorPair colors) { cursor_.SetColor(colors); }
  // Every byte is a glyph: control codes show as their code page 437 characters.
  void Write(std::string_view bytes) { cursor_.Write(bytes); }
  void NewLine() { cursor_.NewLine(); }
  void ColumnOne() { cursor_.ColumnOne(); }
  // Moves the console's text cursor to where the next character goes.
  void PlaceCursor() { screen_.console.SetCursorPos(cursor_.Row(), cursor_.Col()); }

  // Runs before each character the caller's cursor writes, while set: the
  // preview's pacing waits there.
  void SetBeforeWrite(std::function<void()> before) { screen_.before = std::move(before); }
  // A note at the right end of row 1 over the caller's screen: the cells under
  // it are kept, written and scrolled as ever, and come back when it goes.
  void ShowNote(std::string_view text, TextAttribute attr);
  void HideNote();
  bool NoteShown() const { return screen_.note.shown; }

  CallerCursor& Cursor() { return cursor_; }
  int Row() const { return cursor_.Row(); }
  // 80 also while a wrap is pending after the last column was written.
  int Col() const { return cursor_.Col(); }
  TextAttribute Attr() const { return cursor_.Attr(); }

 private:
  // The console's rows under the caller's cursor.
  struct Note {
    bool shown = false;
    std::string text;
    TextAttribute attr = 0;
    int col = 1;
    std::vector<Cell> under;
  };
  struct Screen final : CallerCursor::Surface {
    Screen(Console& c, int visibleRows)
        : console(c), rows(visibleRows < 1 || visibleRows > Console::kRows ? Console::kRows : visibleRows) {}
    void Put(int row, int col, Cell cell, bool) override;
    void ScrollUp(Cell blank) override;
    void Cover();    // draws the note, keeping what it covers
    void Uncover();  // puts back what it covered
    Console& console;
    int rows;
    std::function<void()> before;
    Note note;
  };

  Screen screen_;
  CallerCursor cursor_;
};

}  // namespace quirno
