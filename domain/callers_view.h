// The caller's view of a display file: its lines, what each code or run of
// plain text in a line asks of the caller's screen, where the text lands, and
// the whole bulletin as cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/program_config.h"
#include "platform/color_pair.h"
#include "platform/console.h"

namespace quirno {

inline constexpr std::string_view kPausePrompt = "-Pause- [C]ontinue, [N]onStop, [S]top? [C]";
inline constexpr std::string_view kReturnPrompt = "Press any key to return to menu.";

// One code or run of plain text in a display-file line, as written: the code
// words are not yet replaced by sample values.
struct DisplayToken {
  enum Kind { kText, kColor, kCode };
  Kind kind = kText;
  std::string text;                    // kText: bytes to show as they are; kCode: the code word between the at signs
  int foreground = 0, background = 0;  // kColor: 0-15 each, as coded
  friend bool operator==(const DisplayToken&, const DisplayToken&) = default;
};

// One token and the bytes of the line it was read from, at signs included.
// An "@" without a closing one is a code of its own (the "@" alone, `closed`
// false); the rest of the line after it follows as text.
struct DisplaySpan {
  DisplayToken token;
  std::size_t start = 0, size = 0;
  bool closed = true;
};

// The code words a caller's screen carries besides the 38 sample codes, and
// what each does there.
struct ControlCode {
  std::string_view word;
  std::string_view effect;
};
inline constexpr std::string_view kPauseCode = "PAUSE", kClearCode = "CLS";
inline constexpr std::array<ControlCode, 5> kControlCodes{{
    {kPauseCode, "waits for a key at the page prompt"},
    {kClearCode, "clears the caller's screen"},
    {"NOPAUSE", "no page prompts while the bulletin shows"},
    {"STOP", "the caller may stop the bulletin"},
    {"NOSTOP", "the caller cannot stop the bulletin"},
}};

// A sample code or a control code: a code word the board knows (exact, upper case).
bool IsCodeWord(std::string_view code);

// What one code or run of plain text in a display-file line asks of the screen.
struct PreviewAction {
  enum Kind { kText, kColor, kPause };
  Kind kind = kText;
  std::string text;                    // kText: bytes to write as they are
  int foreground = 0, background = 0;  // kColor: 0-15 each, as coded
  friend bool operator==(const PreviewAction&, const PreviewAction&) = default;
};

// The lines of a display file: each ends at CR LF, a byte 26 ends the file,
// and there is always at least one line (an empty file reads as one empty line).
std::vector<std::string_view> PreviewLines(std::string_view fileBytes);

// One line, without its CR LF, cut into plain text, colour codes (a code text
// of two characters) and other codes. An "@" without a closing one opens a code
// that runs to the end of the line, and that rest of the line also shows as text.
std::vector<DisplayToken> ScanDisplayLine(std::string_view line);
// The same tokens with the bytes each was read from.
std::vector<DisplaySpan> ScanDisplaySpans(std::string_view line);

// One line, without its CR LF, turned into actions: plain text, colour codes
// (@XY@), sample values for the code words, "@PAUSE@"; every other code is dropped.
std::vector<PreviewAction> ScanPreviewLine(std::string_view line, const ProgramConfig& config);

// The columns a line (without its CR LF) takes on a caller's screen with the
// sample values: the characters it shows, before any wrap at column 80.
int ShownWidth(std::string_view line, const ProgramConfig& config);

// Where a caller's terminal puts what a display file sends: a cursor, a current
// colour, text that wraps at column 80, new lines and column one. The preview on
// the console and the exported pictures both place their text through it, so
// they cannot disagree.
class CallerCursor {
 public:
  static constexpr int kCols = 80;

  // What the text lands on.
  class Surface {
   public:
    // blink: the coded background was 8-15, which the board shows as blinking
    // on background 0-7; the cell's attribute keeps only the low three bits.
    virtual void Put(int row, int col, Cell cell, bool blink) = 0;
    // Only a screen of fixed height scrolls, when a new line passes its last row.
    virtual void ScrollUp(Cell blank) = 0;

   protected:
    ~Surface() = default;
  };

  // rows: the height of the screen; 0 for one as tall as the text needs.
  CallerCursor(Surface& surface, int rows) : surface_(surface), rows_(rows) {}

  void Home();  // row 1, column 1, no wrap pending
  // Foreground 0-15, background 0-15 as coded (only its low three bits reach
  // the cell; 8-15 blink).
  void SetColor(ColorPair colors);
  void SetColor(int foreground, int background) { SetColor(ColorPair(foreground, background)); }
  // Every byte is a glyph: control codes show as their code page 437 characters.
  void Write(std::string_view bytes);
  void NewLine();
  void ColumnOne();

  int Row() const { return row_; }
  // 80 also while a wrap is pending after the last column was written.
  int Col() const { return col_; }
  std::uint8_t Attr() const { return attr_; }

 private:
  Surface& surface_;
  int rows_;
  int row_ = 1, col_ = 1;
  // The last column was written: the next character goes to the next row,
  // so that a line of exactly 80 characters does not leave an empty row.
  bool wrapPending_ = false;
  std::uint8_t attr_ = 0x07;
  bool blink_ = false;
};

// Writes one display-file line (without its CR LF) at the cursor with the
// configuration's sample values, as the preview and the caller's view both
// do; true when it asks for a pause ("@PAUSE@"). The line end is the caller's.
// `last` is the last colour code a line set, which a caller's blanked pause row keeps.
bool PlayDisplayLine(CallerCursor& out, std::string_view line, const ProgramConfig& config, ColorPair& last);

// The whole bulletin as View Bulletin shows it to the caller, with the sample
// values, on a screen as tall as needed: one row per line of the display file
// (more where a line wraps), no page prompts and no scrolling.
struct CallersView {
  int rows = 0;
  std::vector<Cell> cells;     // 80 * rows, row-major; the attributes as the preview shows them
  std::vector<bool> blinking;  // 80 * rows: the coded background was 8-15
  bool clearsScreen = false;   // the display file clears the screen before it shows anything
  // The bytes of the display file, the codes replaced, that reach a caller's
  // terminal while its cursor is on each row (the characters and the line ends):
  // what paces the rows at a caller's speed.
  std::vector<int> rowBytes;
  // The last row of each display line: line i has the rows after line i-1's.
  std::vector<int> lineEnds;

  Cell At(int row, int col) const {  // 1-based
    return cells[Index(row, col)];
  }
  // The attribute as the board shows it: a background 8-15 as blinking (bit 7) on 0-7.
  std::uint8_t BoardAttr(int row, int col) const {
    const std::size_t i = Index(row, col);
    return static_cast<std::uint8_t>(cells[i].attr | (blinking[i] ? 0x80 : 0));
  }
  ColorPair ColorsAt(int row, int col) const { return ColorPair::FromAttribute(BoardAttr(row, col)); }

 private:
  static std::size_t Index(int row, int col) {
    return static_cast<std::size_t>((row - 1) * CallerCursor::kCols + (col - 1));
  }
};

CallersView ComputeCallersView(std::string_view displayFile, const ProgramConfig& config);

}  // namespace quirno
