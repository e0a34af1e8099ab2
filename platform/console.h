// The console: the one surface the toolkit draws on and reads from.
// A 25 x 80 grid of code page 437 characters with PC text attributes, a text
// cursor, a keyboard queue of PC key codes, the mouse, the speaker and a clock.
// The terminal console shows it on a real terminal; the headless console is a
// plain object for tests.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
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

// Text pasted into the terminal, already in code page 437: each line end
// (CR LF, CR or LF) is one CR (13), tabs are 9, other control characters are
// gone; `dropped` counts the characters that could not be taken (those code
// page 437 lacks, and any beyond the size limit).
struct PastedText {
  std::string cp437;
  int dropped = 0;
  friend bool operator==(const PastedText&, const PastedText&) = default;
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
constexpr std::uint8_t kInsertOn = 0x80;  // toggled by every Ins key taken from the queue but Shift+Ins
}  // namespace shift

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  // WaitInput's timeout for a wait that ends only when input arrives.
  static constexpr int kForever = -1;
  // The scan code of the key that announces a paste (Scan::Paste in keys.h).
  static constexpr std::uint8_t kPasteScan = 0xFA;
  // The scan codes of a wheel notch (Scan::WheelUp and Scan::WheelDown).
  static constexpr std::uint8_t kWheelUpScan = 0xF9, kWheelDownScan = 0xFB;

  virtual ~Console() = default;

  // --- the cell grid (1-based row and column; out-of-range reads give a blank cell)
  Cell Get(int row, int col) const { return InGrid(row, col) ? cells_[Index(row, col)] : Cell{}; }
  void Put(int row, int col, Cell c) {
    if (InGrid(row, col)) cells_[Index(row, col)] = c;
  }
  const std::array<Cell, kRows * kCols>& Cells() const { return cells_; }
  static bool InGrid(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

  // --- the text cursor; scan lines 0-15 as on a PC (start > end hides nothing, visibility is separate)
  void SetCursorPos(int row, int col) {
    cursor_row_ = row;
    cursor_col_ = col;
  }
  void SetCursorVisible(bool on) { cursor_visible_ = on; }
  void SetCursorShape(int start, int end) {
    cursor_start_ = start;
    cursor_end_ = end;
  }
  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  bool CursorVisible() const { return cursor_visible_; }
  int CursorStart() const { return cursor_start_; }
  int CursorEnd() const { return cursor_end_; }

  // --- the part of the grid the display shows
  // A terminal of exactly 24 rows shows 24 of the 25: rows 1-24, or rows 2-25
  // while the program asks for the bottom rows (a screen that uses row 25).
  // Whatever is asked, the visible text cursor is always shown: on row 25 it
  // brings rows 2-25 into view (and they stay while the cursor shows), on row 1
  // rows 1-24.
  void ShowBottomRows(bool on) { bottom_rows_ = on; }
  bool BottomRowsShown() const { return bottom_rows_; }
  // Rows the display shows at once: 25, or 24 on such a terminal.
  virtual int VisibleRows() const { return kRows; }

  // --- quitting while the display is too small for the screen
  // The terminal console then shows only a message and ignores every key; Escape
  // twice or Ctrl+C end the program there (terminal restored, exit status 0),
  // but only while the program says that ending it now loses nothing (at its
  // main menu). Otherwise the message says that quitting would lose work.
  void SetSafeToQuit(bool safe) { safe_to_quit_ = safe; }
  bool SafeToQuit() const { return safe_to_quit_; }

  // --- input
  // Waits up to timeout_ms for new input (a key queued or the mouse changed);
  // kForever (any negative value) waits until input arrives, with no wake-up
  // in between. Sends pending output first. Returns true when something arrived.
  //
  // Besides the PC's keys, the queue carries what today's terminals add, each
  // as an extended key (ascii 0) with a scan code the PC never sends (keys.h):
  //   Scan::Typed      a typed character that has no key of its own; ascii holds
  //                    its code page 437 code (128-255, and 1-31 and 127 for the
  //                    PC's symbols, so a typed heart differs from Ctrl+C)
  //   Scan::Unmappable a typed character that code page 437 lacks (ascii 0)
  //   Scan::Paste      a paste; TakePaste gives its text
  //   Scan::WheelUp, Scan::WheelDown  one notch of the mouse wheel (the pointer
  //                    position is updated as for a click)
  // Ctrl+C arrives as the Escape key; Ctrl+Z never arrives (the terminal
  // console suspends the program, as any terminal program does).
  virtual bool WaitInput(int timeout_ms) = 0;
  bool KeyWaiting() const { return !keys_.empty(); }
  KeyPress PeekKey() const { return keys_.empty() ? KeyPress{} : keys_.front(); }
  KeyPress PopKey() {
    if (keys_.empty()) return {};
    KeyPress k = keys_.front();
    keys_.pop_front();
    // Shift+Ins pastes; it leaves the insert mode alone.
    constexpr std::uint8_t kShifts = shift::kLeftShift | shift::kRightShift;
    if (k.scan == 82 && k.ascii == 0 && !(k.shift & kShifts)) shift_state_ ^= shift::kInsertOn;
    const bool paste = IsPasteKey(k);
    if (paste) --paste_keys_queued_;
    last_popped_paste_ = paste;
    DropOrphanPastes();
    return k;
  }
  // The text of the oldest paste not yet taken (empty when there is none).
  // Pastes keep in step with their keys: a paste whose key was taken from the
  // queue and passed over without TakePaste is gone once the next key is taken.
  PastedText TakePaste() {
    DropOrphanPastes();
    if (pastes_.empty()) return {};
    PastedText p = std::move(pastes_.front());
    pastes_.pop_front();
    return p;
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
  virtual void Bell() = 0;                                     // the console bell, character 7
  virtual void PlayNotes(const std::vector<Note>& notes) = 0;  // one sound effect
  virtual std::uint64_t NowMs() = 0;                           // a monotonic clock
  virtual void SleepMs(int ms) = 0;

  // Sends the grid and cursor to the display now (the terminal does it before every wait anyway).
  virtual void Flush() {}
  // Sends every cell again, as if the display had lost them (Ctrl+L).
  virtual void Repaint() {}

  // --- ending on a hang-up or a request to terminate (SIGHUP, SIGTERM)
  // The terminal console then runs this once, from its wait and outside any
  // signal handler, before it restores the terminal and ends the program as
  // the signal would; so the program can keep its unsaved work. The hook must
  // not wait for input. It returns "" or one line saying what could not be
  // kept, which the terminal console puts on the restored terminal and on
  // standard error. Empty: such a signal ends the program at once.
  using EndingHook = std::function<std::string()>;
  virtual void SetEndingHook(EndingHook hook) { ending_hook_ = std::move(hook); }

  // Puts text (UTF-8) on the clipboard of the user's desktop, where the
  // display can reach one; elsewhere nothing happens.
  virtual void CopyToClipboard(std::string_view utf8) { (void)utf8; }

 protected:
  void QueueKey(KeyPress k) {
    if (IsPasteKey(k)) {
      QueuePaste({});  // a paste key always comes with a text
      return;
    }
    if (!IsWheelKey(k)) ReleaseHeldButtons();
    keys_.push_back(k);
  }
  // Queues a paste: its text, and the key that announces it.
  void QueuePaste(PastedText text) {
    ReleaseHeldButtons();
    pastes_.push_back(std::move(text));
    keys_.push_back(KeyPress{kPasteScan, 0, 0});
    ++paste_keys_queued_;
  }
  void SetMouse(MouseState m) { mouse_ = m; }
  bool HasEndingHook() const { return static_cast<bool>(ending_hook_); }
  // Runs the ending hook once and returns what it said; whatever it throws is
  // said too, and the end goes on.
  std::string RunEndingHook() noexcept {
    EndingHook hook = std::move(ending_hook_);
    ending_hook_ = nullptr;
    if (!hook) return {};
    try {
      return hook();
    } catch (...) {
      return "the unsaved changes could not be kept: unexpected internal error";
    }
  }
  void SetShiftState(std::uint8_t s) { shift_state_ = s; }

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  static bool IsPasteKey(KeyPress k) { return k.scan == kPasteScan && k.ascii == 0; }
  static bool IsWheelKey(KeyPress k) { return k.ascii == 0 && (k.scan == kWheelUpScan || k.scan == kWheelDownScan); }
  // A key typed while a button is held means the release was lost (the terminal
  // lost focus or changed panes mid-drag): the drag ends where the pointer was,
  // so no loop waiting for the release keeps the keyboard from acting.
  void ReleaseHeldButtons() { mouse_.buttons = 0; }
  // A paste belongs to a paste key still queued, or to the one taken last.
  void DropOrphanPastes() {
    const std::size_t owned = paste_keys_queued_ + (last_popped_paste_ ? 1u : 0u);
    while (pastes_.size() > owned) pastes_.pop_front();
  }

  std::array<Cell, kRows * kCols> cells_{};
  int cursor_row_ = 1, cursor_col_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_ = 6, cursor_end_ = 7;
  std::deque<KeyPress> keys_;
  MouseState mouse_{};
  std::uint8_t shift_state_ = 0;
  bool bottom_rows_ = false;
  bool safe_to_quit_ = false;
  std::deque<PastedText> pastes_;
  EndingHook ending_hook_;
  std::size_t paste_keys_queued_ = 0;
  bool last_popped_paste_ = false;
};

}  // namespace quirno
