// Reads the caller's view back off libvterm: the cells that differ from the view, for the terminal-text tests.
#pragma once

#ifdef QUIRNO_HAVE_VTERM

#include <cstdint>
#include <sstream>
#include <string>

#include "domain/callers_view.h"
#include "domain/export/vga_palette.h"
#include "platform/codepage.h"
#include "support/vterm_screen.h"

namespace quirno::test {

// A palette index or an RGB value back to the PC colour; -1 for the
// terminal's own colour, -2 for one outside the VGA palette.
inline int PcColorOf(const TermColor& c) {
  if (c.is_default) return -1;
  if (c.indexed) return ((c.index & 1) << 2) | (c.index & 2) | ((c.index & 4) >> 2) | (c.index & 8);
  for (int i = 0; i < 16; ++i) {
    const vga::Rgb& p = vga::kPalette[static_cast<std::size_t>(i)];
    if (p.r == c.r && p.g == c.g && p.b == c.b) return i;
  }
  return -2;
}

// The first few cells of rows 1..view.rows where the terminal does not show
// the view, one line each; "" when it shows it all. Without colours every
// cell must keep the terminal's own colours; with them a cell left in those
// must be a blank on black (one left out at the end of its row).
inline std::string CellsNotShown(const VtermScreen& vt, const CallersView& view, bool colours) {
  std::ostringstream wrong;
  int count = 0;
  for (int row = 1; row <= view.rows && count < 5; ++row) {
    for (int col = 1; col <= CallerCursor::kCols && count < 5; ++col) {
      const Cell c = view.At(row, col);
      const std::uint8_t attr = view.BoardAttr(row, col);
      const TermCell t = vt.Cell(row, col);
      const int fg = PcColorOf(t.fg), bg = PcColorOf(t.bg);
      bool ok = t.ch == codepage::ToUnicode(c.ch) && !t.bold && !t.reverse && !t.underline;
      if (!colours) {
        ok = ok && fg == -1 && bg == -1 && !t.blink;
      } else if (bg == -1) {
        ok = ok && t.ch == U' ' && (attr & 0x70) == 0;
      } else {
        ok = ok && fg == (attr & 15) && bg == ((attr >> 4) & 7) && t.blink == ((attr & 0x80) != 0);
      }
      if (!ok) {
        ++count;
        wrong << "row " << row << ", column " << col << ": want code " << int(c.ch) << " attr " << int(attr)
              << ", got U+" << std::hex << int(t.ch) << std::dec << " fg " << fg << " bg " << bg << " blink " << t.blink
              << "\n";
      }
    }
  }
  return wrong.str();
}

}  // namespace quirno::test

#endif
