// The cell grid as escape sequences: keeps the frame last sent and sends only
// what changed, with short cursor moves and only the attribute changes needed.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/terminfo.h"

namespace quirno {

struct CursorState {
  int row = 1, col = 1;
  bool visible = true;
  int start = 6, end = 7;  // scan lines, as on a PC
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class TerminalWriter {
 public:
  using Grid = std::array<Cell, Console::kRows * Console::kCols>;

  explicit TerminalWriter(TermCaps caps, int rows = Console::kRows, int cols = Console::kCols);

  // What to send once at start: autowrap off, mouse reporting on.
  std::string StartSequence() const;
  // What puts the terminal back: attributes, autowrap, mouse, cursor visibility and shape.
  std::string RestoreSequence() const;

  // The terminal's size changed; the next frame repaints everything.
  void Resize(int rows, int cols);
  // The terminal's contents are unknown (after a suspend): the next frame repaints everything.
  void Invalidate();

  // Appends what brings the terminal to show `cells` and the cursor. A hidden
  // cursor is left where drawing ended unless `place_hidden_cursor`.
  void Frame(const Grid& cells, const CursorState& cursor, bool place_hidden_cursor, std::string& out);

  bool TooSmall() const { return rows_ < Console::kRows || cols_ < Console::kCols; }
  const TermCaps& caps() const { return caps_; }

 private:
  // Terminal attribute state: colours as the terminal numbers them (-1 default).
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  Pen PenFor(std::uint8_t attr) const;
  void SetPen(const Pen& p, std::string& out);
  std::string ColorSequence(bool foreground, int color) const;
  void MoveTo(int row, int col, std::string& out);
  std::string Move(int row, int col) const;
  void PutCells(const Grid& cells, int row, std::string& out);
  void ShowTooSmall(std::string& out);
  void SetCursorLook(const CursorState& c, std::string& out);

  TermCaps caps_;
  int rows_, cols_;
  bool autowrap_off_;  // rmam sent at start, so the last column never wraps or scrolls
  std::string cr_, cuf1_, cub1_, cuu1_, cud1_;

  Grid sent_{};
  std::bitset<Console::kRows * Console::kCols> stale_;  // cells whose terminal content is unknown
  bool repaint_ = true;
  bool small_shown_ = false;
  Pen pen_{};
  bool pen_known_ = false;
  int cur_row_ = 0, cur_col_ = 0;  // 1-based terminal position; 0 = unknown
  bool look_known_ = false;
  bool visible_ = false;
  bool block_ = false;
  bool shape_changed_ = false;
};

// Whether a cursor of these scan lines looks like a block (else an underline).
bool BlockCursor(int start, int end);

}  // namespace quirno
