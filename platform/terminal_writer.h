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

  // What to send once at start: autowrap off, mouse reporting and bracketed paste on.
  std::string StartSequence() const;
  // What puts the terminal back: attributes, autowrap, mouse, bracketed paste,
  // cursor visibility and shape.
  std::string RestoreSequence() const;

  // The terminal's size changed; the next frame repaints everything.
  void Resize(int rows, int cols);
  // The terminal's contents are unknown (after a suspend): the next frame repaints everything.
  void Invalidate();

  // Appends what brings the terminal to show `cells` and the cursor. A hidden
  // cursor is left where drawing ended unless `place_hidden_cursor`.
  void Frame(const Grid& cells, const CursorState& cursor, bool place_hidden_cursor, std::string& out);

  // Below 24 rows or 80 columns the terminal shows a message instead of the screen.
  bool TooSmall() const { return rows_ < kMinRows || cols_ < Console::kCols; }
  // Rows of the screen shown at once: 24 on a terminal of exactly 24 rows, else 25.
  int VisibleRows() const { return rows_ < Console::kRows ? rows_ : Console::kRows; }
  // On a 24-row terminal: show rows 2-25 rather than 1-24 (the visible cursor overrides it).
  void ShowBottomRows(bool on) { bottom_wanted_ = on; }
  // The first row of the screen the terminal shows (1, or 2 while the bottom rows are shown).
  int TopRow() const { return top_ + 1; }
  // The terminal's row (1-based) of the last line drawn: the bottom of the
  // screen, or of the size message while that shows.
  int LastRow() const;
  // The size message adds that quitting now would lose work.
  void SetQuitRefused(bool refused);
  static constexpr int kMinRows = Console::kRows - 1;
  const TermCaps& caps() const { return caps_; }

  // Runs are sent as plain characters from now on: the terminal does not repeat as its entry claims.
  void DisableRep() { caps_.rep.clear(); }
  // Runs are sent with `rep` from now on: the terminal showed that it repeats.
  void EnableRep(std::string rep) { caps_.rep = std::move(rep); }

 private:
  // The terminal's attribute state, as its capabilities set it: colours as
  // the terminal numbers them (-1 default), and the attributes that stand in
  // for colours on a terminal with few.
  struct TerminalPen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
    friend bool operator==(const TerminalPen&, const TerminalPen&) = default;
  };

  TerminalPen PenFor(std::uint8_t attr) const;
  void SetPen(const TerminalPen& p, std::string& out);
  std::string ColorSequence(bool foreground, int color) const;
  void MoveTo(int row, int col, std::string& out);
  std::string Move(int row, int col) const;
  void PutCells(const Grid& cells, int row, std::string& out);
  void ShiftRow(const Grid& cells, int row, std::string& out);
  void ShowTooSmall(std::string& out);
  int WantedTop(const CursorState& cursor) const;
  void ShiftView(int top);
  void SetCursorLook(const CursorState& c, std::string& out);

  TermCaps caps_;
  int rows_, cols_;
  bool autowrap_off_;  // rmam sent at start, so the last column never wraps or scrolls
  std::string cr_, cuf1_, cub1_, cuu1_, cud1_;

  Grid sent_{};
  std::bitset<Console::kRows * Console::kCols> stale_;  // cells whose terminal content is unknown
  bool repaint_ = true;
  bool small_shown_ = false;
  bool quit_refused_ = false;
  int small_last_row_ = 1;
  bool bottom_wanted_ = false;
  int top_ = 0;  // screen rows above the terminal's first row (0 or 1)
  TerminalPen pen_{};
  bool pen_known_ = false;
  int cur_row_ = 0, cur_col_ = 0;  // 1-based terminal position; 0 = unknown
  bool look_known_ = false;
  bool visible_ = false;
  bool block_ = false;
  bool shape_changed_ = false;
  // DEC's save and restore of the cursor, which keep its position and the
  // attributes: where the drawing passes the cell the cursor must end on (the
  // one after a typed character), it is saved there and restored at the end,
  // pen and all, in place of a move back and a colour change.
  bool save_restore_ = false;
  int target_row_ = 0, target_col_ = 0;  // where the frame leaves the cursor; 0: nowhere in particular
  bool saved_ = false;
  TerminalPen saved_pen_{};
  bool saved_pen_known_ = false;
};

// Whether a cursor of these scan lines looks like a block (else an underline).
bool BlockCursor(int start, int end);

// `glyph` (UTF-8) shown `n` times with the terminal's rep; empty when rep cannot do it.
std::string RepSequence(const std::string& rep, const std::string& glyph, int n);

// Some terminals take an entry that promises rep and then ignore it, or repeat
// only ASCII (tmux 3.3 under an xterm entry): a run would show as one character.
// So the program asks once at start: at row 2 it repeats a letter and a box
// glyph to four each and asks where the cursor ended (column 9 if both worked).
// Row 2, because a report for row 1 reads the same as Shift/Ctrl+F3.
enum class RepAnswer { kWaiting, kRepeats, kIgnores };
inline constexpr int kRepProbeRow = 2;

// ECMA-48's REP (CSI n b: the last character n more times). Many terminals
// that repeat have entries without rep (tmux, screen), so a terminal whose
// entry moves the cursor with ECMA-48 sequences is asked about this one.
inline constexpr char kEcmaRep[] = "%p1%c\x1b[%p2%{1}%-%db";
std::string RepToAskAbout(const TermCaps& caps);

// What asks the question; empty when the terminal type has no rep, so there is nothing to ask.
std::string RepProbeRequest(const TermCaps& caps);
// Looks for the terminal's cursor position report in `input` (the bytes read
// since the request) and takes it out; all other bytes were typed ahead and stay.
RepAnswer TakeRepProbeAnswer(std::string& input);
// Wipes what the request drew.
std::string RepProbeCleanup(const TermCaps& caps);

}  // namespace quirno
