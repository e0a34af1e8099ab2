// The console: the one surface the toolkit draws on and reads from.
// A 25 x 80 grid of code page 437 characters with PC text attributes, a text
// cursor, a keyboard queue of PC key codes, the mouse, the speaker and a clock.
// The terminal console shows it on a real terminal; the headless console is a
// plain object for tests.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace quirno {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A key as the PC keyboard reports it: scan code, character code (0 for an
// extended key) and the shift keys held (1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt).
struct KeyPress {
  std::uint8_t scan = 0;
  std::uint8_t ascii = 0;
  std::uint8_t shift = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Mouse buttons (bit 0 left, bit 1 right, bit 2 middle) and the pointer's cell, 1-based.
struct MouseState {
  std::uint8_t buttons = 0;
  int row = 1;
  int col = 1;
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

struct Note {
  int hz;
  int ticks;  // clock ticks of about 55 ms
};

// Shift-state byte as the PC keyboard keeps it.
namespace shift {
constexpr std::uint8_t kRightShift = 0x01;
constexpr std::uint8_t kLeftShift = 0x02;
constexpr std::uint8_t kCtrl = 0x04;
constexpr std::uint8_t kAlt = 0x08;
constexpr std::uint8_t kInsertOn = 0x80;  // toggled by every Ins key taken from the queue
}  // namespace shift

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  virtual ~Console() = default;

  // --- the cell grid (1-based row and column; out-of-range reads give a blank cell)
  Cell Get(int row, int col) const {
    return InGrid(row, col) ? cells_[Index(row, col)] : Cell{};
  }
  void Put(int row, int col, Cell c) {
    if (InGrid(row, col)) cells_[Index(row, col)] = c;
  }
  const std::array<Cell, kRows * kCols>& Cells() const { return cells_; }
  static bool InGrid(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

  // --- the text cursor; scan lines 0-15 as on a PC (start > end hides nothing, visibility is separate)
  void SetCursorPos(int row, int col) { cursor_row_ = row; cursor_col_ = col; }
  void SetCursorVisible(bool on) { cursor_visible_ = on; }
  void SetCursorShape(int start, int end) { cursor_start_ = start; cursor_end_ = end; }
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorStart() const { return cursor_start_; }
  int CursorEnd() const { return cursor_end_; }

  // --- input
  // Waits up to timeout_ms for new input (a key queued or the mouse changed).
  // Sends pending output first. Returns true when something arrived.
  virtual bool WaitInput(int timeout_ms) = 0;
  bool KeyWaiting() const { return !keys_.empty(); }
  KeyPress PeekKey() const { return keys_.empty() ? KeyPress{} : keys_.front(); }
  KeyPress PopKey() {
    if (keys_.empty()) return {};
    KeyPress k = keys_.front();
    keys_.pop_front();
    if (k.scan == 82 && k.ascii == 0) shift_state_ ^= shift::kInsertOn;
    return k;
  }
  MouseState Mouse() const { return mouse_; }
  virtual bool HasMouse() const { return true; }
  // A display without colours gets the monochrome defaults.
  virtual bool Monochrome() const { return false; }
  // Lock and toggle bits of the shift-state byte (Insert on); the key's own
  // modifiers travel with each KeyPress.
  std::uint8_t ShiftState() const { return shift_state_; }
  // Keys physically held down (bit 7 Insert, 6 Caps Lock, 5 Num Lock, 4 Scroll Lock);
  // a terminal cannot tell, so it stays 0 there.
  virtual std::uint8_t KeysHeld() const { return 0; }

  // --- sound and time
  virtual void Bell() = 0;                                   // the console bell, character 7
  virtual void PlayNotes(const std::vector<Note>& notes) = 0;  // one sound effect
  virtual std::uint64_t NowMs() = 0;                          // a monotonic clock
  virtual void SleepMs(int ms) = 0;

  // Sends the grid and cursor to the display now (the terminal does it before every wait anyway).
  virtual void Flush() {}

 protected:
  void QueueKey(KeyPress k) { keys_.push_back(k); }
  void SetMouse(MouseState m) { mouse_ = m; }
  void SetShiftState(std::uint8_t s) { shift_state_ = s; }

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }

  std::array<Cell, kRows * kCols> cells_{};
  int cursor_row_ = 1, cursor_col_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_ = 6, cursor_end_ = 7;
  std::deque<KeyPress> keys_;
  MouseState mouse_{};
  std::uint8_t shift_state_ = 0;
};

}  // namespace quirno
