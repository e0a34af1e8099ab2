#include "platform/terminal_writer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/codepage.h"
#include "platform/color_pair.h"

namespace quirno {
namespace {

// What the terminal is sent for a cell. Code 255 (the editor's hard-return
// mark) is a no-break space in code page 437; sent as a plain space it copies
// out of the terminal as one.
std::string ScreenGlyph(std::uint8_t ch) { return ch == 255 ? std::string(" ") : codepage::Utf8Of(ch); }

struct Rgb {
  int r, g, b;
};

// The VGA text palette in PC colour order.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The ANSI number of a PC colour 0-15 (8-15 the bright ones).
int AnsiOf(int pc) { return AnsiColorOf(pc) | (pc & 8); }

int Luminance(int pc) {
  const Rgb& c = kVga[pc & 15];
  return 299 * c.r + 587 * c.g + 114 * c.b;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void KeepShorter(std::string& best, bool& have, std::string candidate) {
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

// Appends an attribute sequence; two plain SGR sequences in a row become one (ESC [ a ; b m).
void AppendSgr(std::string& out, const std::string& seq) {
  auto plain = [](const std::string& s, std::size_t from) {
    if (s.size() < from + 3 || s.compare(from, 2, "\x1b[") != 0 || s.back() != 'm') return false;
    for (std::size_t i = from + 2; i + 1 < s.size(); ++i) {
      if (!(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';')) return false;
    }
    return s.size() > from + 3;  // ESC [ m alone resets: never merged
  };
  if (!out.empty() && plain(out, 0) && plain(seq, 0)) {
    out.pop_back();
    out += ";" + seq.substr(2);
  } else {
    out += seq;
  }
}

}  // namespace

std::string RepSequence(const std::string& rep, const std::string& glyph, int n) {
  // rep prints its character with %c: put the glyph's UTF-8 bytes in its place.
  std::string r = ExpandCap(rep, 1, n);
  const std::size_t at = r.find('\x01');
  if (at == std::string::npos) return {};
  r.replace(at, 1, glyph);
  return r;
}

std::string RepToAskAbout(const TermCaps& caps) {
  if (!caps.rep.empty()) return caps.rep;
  return caps.cup.starts_with("\x1b[") ? std::string(kEcmaRep) : std::string();
}

std::string RepProbeRequest(const TermCaps& caps) {
  if (caps.rep.empty()) return {};
  const std::string letter = RepSequence(caps.rep, "x", 4);
  const std::string box = RepSequence(caps.rep, codepage::Utf8Of(196), 4);
  if (letter.empty() || box.empty()) return {};
  return caps.sgr0 + ExpandCap(caps.cup, kRepProbeRow - 1, 0) + letter + box + "\x1b[6n";
}

RepAnswer TakeRepProbeAnswer(std::string& input) {
  // ESC [ row ; col R. Keys that end in R (F3 with modifiers) say row 1 and are left alone.
  for (std::size_t at = input.find("\x1b["); at != std::string::npos; at = input.find("\x1b[", at + 1)) {
    int num[2] = {0, 0};
    int which = 0, digits = 0;
    std::size_t i = at + 2;
    for (; i < input.size(); ++i) {
      const char ch = input[i];
      if (ch >= '0' && ch <= '9') {
        num[which] = std::min(num[which] * 10 + (ch - '0'), 99999);
        ++digits;
      } else if (ch == ';' && which == 0 && digits > 0) {
        which = 1;
        digits = 0;
      } else {
        break;
      }
    }
    if (i >= input.size() || input[i] != 'R' || which != 1 || digits == 0 || num[0] < 2) continue;
    input.erase(at, i + 1 - at);
    return num[0] == kRepProbeRow && num[1] == 9 ? RepAnswer::kRepeats : RepAnswer::kIgnores;
  }
  return RepAnswer::kWaiting;
}

std::string RepProbeCleanup(const TermCaps& caps) {
  if (!caps.clear.empty()) return caps.sgr0 + caps.clear;
  return caps.sgr0 + ExpandCap(caps.cup, kRepProbeRow - 1, 0) + std::string(16, ' ');
}

bool BlockCursor(int start, int end) {
  if (start > end) return true;  // a cursor split over the cell's top and bottom
  // Scan lines run 0-7 on a colour display and 0-13 on a monochrome one.
  const int height = end <= 7 ? 8 : 14;
  return (end - start + 1) * 2 >= height;
}

TerminalWriter::TerminalWriter(TermCaps caps, int rows, int cols)
    : caps_(std::move(caps)), rows_(rows), cols_(cols), autowrap_off_(!caps_.rmam.empty()) {
  cr_ = caps_.cr.empty() ? std::string("\r") : caps_.cr;
  cuf1_ = caps_.cuf1;
  cub1_ = caps_.cub1;
  cuu1_ = caps_.cuu1;
  cud1_ = caps_.cud1;
  // Only DEC's own pair is known to keep the attributes with the position.
  save_restore_ = caps_.sc ==
                      "\x1b"
                      "7" &&
                  caps_.rc ==
                      "\x1b"
                      "8";
}

std::string TerminalWriter::StartSequence() const {
  std::string s = caps_.rmam;
  // Button presses, drags and releases, in the SGR form that has no coordinate limit.
  if (caps_.mouse) s += "\x1b[?1002h\x1b[?1006h";
  s += caps_.paste_on;
  return s;
}

std::string TerminalWriter::RestoreSequence() const {
  std::string s = caps_.sgr0;
  if (autowrap_off_) s += caps_.smam;
  if (caps_.mouse) s += "\x1b[?1006l\x1b[?1002l";
  s += caps_.paste_off;
  if (shape_changed_ && !caps_.cursor_style.empty()) s += caps_.cursor_style_reset;
  s += caps_.cnorm;
  return s;
}

void TerminalWriter::Resize(int rows, int cols) {
  rows_ = rows > 0 ? rows : Console::kRows;
  cols_ = cols > 0 ? cols : Console::kCols;
  Invalidate();
}

int TerminalWriter::LastRow() const {
  if (TooSmall()) return small_shown_ ? small_last_row_ : std::max(rows_, 1);
  return VisibleRows();
}

void TerminalWriter::SetQuitRefused(bool refused) {
  if (refused == quit_refused_) return;
  quit_refused_ = refused;
  small_shown_ = false;  // shown again with or without the line
}

void TerminalWriter::Invalidate() {
  repaint_ = true;
  small_shown_ = false;
  pen_known_ = false;
  look_known_ = false;
  cur_row_ = cur_col_ = 0;
}

TerminalWriter::TerminalPen TerminalWriter::PenFor(std::uint8_t attr) const {
  const ColorPair colors = ColorPair::FromAttribute(attr);
  const int fg = colors.Foreground(), bg = colors.Background();
  const bool blink = colors.Blink() && (caps_.colors == ColorMode::kTrueColor || !caps_.blink.empty());
  TerminalPen p;
  switch (caps_.colors) {
    case ColorMode::kTrueColor:
    case ColorMode::kSixteen:
      p.fg = fg, p.bg = bg, p.blink = blink;
      break;
    case ColorMode::kEight:
      p.fg = fg & 7, p.bg = bg, p.blink = blink, p.bold = (fg & 8) && !caps_.bold.empty();
      break;
    case ColorMode::kMonochrome: {
      // Dark on light grey reads as reverse video (the monochrome adapter's own
      // reverse), and so does dark on red, the colour of the field being edited.
      // Dark on the other colours (menus and dialogs are black on cyan) reads as
      // normal text, so that a highlight stands out among its neighbours.
      const bool reverse = (bg == 7 || bg == 4) && Luminance(bg) > Luminance(fg) && !caps_.rev.empty();
      p.reverse = reverse;
      p.bold = (fg & 8) && !reverse && !caps_.bold.empty();
      p.underline = (fg & 7) == 1 && bg == 0 && !caps_.smul.empty();  // the monochrome adapter's underline
      p.blink = blink;
      break;
    }
  }
  return p;
}

std::string TerminalWriter::ColorSequence(bool foreground, int color) const {
  if (caps_.colors == ColorMode::kSixteen) return ExpandCap(foreground ? caps_.setaf : caps_.setab, AnsiOf(color));
  const std::string& ansi = foreground ? caps_.setaf : caps_.setab;
  if (!ansi.empty()) return ExpandCap(ansi, AnsiOf(color & 7));
  return ExpandCap(foreground ? caps_.setf : caps_.setb, color & 7);  // PC colour order
}

void TerminalWriter::SetPen(const TerminalPen& t, std::string& out) {
  if (pen_known_ && pen_ == t) return;
  TerminalPen cur = pen_;
  const bool reset = !pen_known_ || (cur.bold && !t.bold) || (cur.blink && !t.blink) || (cur.reverse && !t.reverse) ||
                     (cur.underline && !t.underline);
  if (caps_.colors == ColorMode::kTrueColor) {
    std::string s;
    auto part = [&s](const std::string& p) { s += s.empty() ? p : ";" + p; };
    if (reset) part("0"), cur = TerminalPen{};
    if (t.blink && !cur.blink) part("5");
    auto rgb = [](int base, int color) {
      const Rgb& c = kVga[color & 15];
      return std::to_string(base) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" + std::to_string(c.b);
    };
    if (t.fg != cur.fg) part(rgb(38, t.fg));
    if (t.bg != cur.bg) part(rgb(48, t.bg));
    if (!s.empty()) out += "\x1b[" + s + "m";
  } else {
    if (reset) {
      out += caps_.sgr0;
      cur = TerminalPen{};
    }
    std::string sgr;
    if (t.bold && !cur.bold) AppendSgr(sgr, caps_.bold);
    if (t.blink && !cur.blink) AppendSgr(sgr, caps_.blink);
    if (t.reverse && !cur.reverse) AppendSgr(sgr, caps_.rev);
    if (t.underline && !cur.underline) AppendSgr(sgr, caps_.smul);
    if (caps_.colors != ColorMode::kMonochrome) {
      if (t.fg != cur.fg) AppendSgr(sgr, ColorSequence(true, t.fg));
      if (t.bg != cur.bg) AppendSgr(sgr, ColorSequence(false, t.bg));
    }
    out += sgr;
  }
  pen_ = t;
  pen_known_ = true;
}

std::string TerminalWriter::Move(int row, int col) const {
  std::string best = ExpandCap(caps_.cup, row - 1, col - 1);
  if (cur_row_ <= 0) return best;
  // Relative: a vertical part, then a horizontal one.
  std::string v;
  bool have_v = false;
  const int dr = row - cur_row_;
  if (dr == 0) {
    have_v = true;
  } else if (dr > 0) {
    if (!cud1_.empty() && dr <= 4) KeepShorter(v, have_v, Repeat(cud1_, dr));
    if (!caps_.cud.empty()) KeepShorter(v, have_v, ExpandCap(caps_.cud, dr));
  } else {
    if (!cuu1_.empty() && -dr <= 4) KeepShorter(v, have_v, Repeat(cuu1_, -dr));
    if (!caps_.cuu.empty()) KeepShorter(v, have_v, ExpandCap(caps_.cuu, -dr));
  }
  if (!have_v) return best;
  std::string h;
  bool have_h = false;
  if (cur_col_ > 0) {
    const int dc = col - cur_col_;
    if (dc == 0) KeepShorter(h, have_h, "");
    if (dc > 0 && !cuf1_.empty() && dc <= 3) KeepShorter(h, have_h, Repeat(cuf1_, dc));
    if (dc > 0 && !caps_.cuf.empty()) KeepShorter(h, have_h, ExpandCap(caps_.cuf, dc));
    if (dc < 0 && !cub1_.empty() && -dc <= 4) KeepShorter(h, have_h, Repeat(cub1_, -dc));
    if (dc < 0 && !caps_.cub.empty()) KeepShorter(h, have_h, ExpandCap(caps_.cub, -dc));
  }
  if (col == 1) KeepShorter(h, have_h, cr_);
  if (col > 1 && !caps_.cuf.empty()) KeepShorter(h, have_h, cr_ + ExpandCap(caps_.cuf, col - 1));
  if (col > 1 && col <= 4 && !cuf1_.empty()) KeepShorter(h, have_h, cr_ + Repeat(cuf1_, col - 1));
  if (!caps_.hpa.empty()) KeepShorter(h, have_h, ExpandCap(caps_.hpa, col - 1));
  if (have_h && v.size() + h.size() < best.size()) return v + h;
  return best;
}

void TerminalWriter::MoveTo(int row, int col, std::string& out) {
  if (cur_row_ == row && cur_col_ == col) return;
  if (save_restore_ && !saved_ && target_row_ > 0 && cur_row_ == target_row_ && cur_col_ == target_col_) {
    out += caps_.sc;
    saved_ = true;
    saved_pen_ = pen_;
    saved_pen_known_ = pen_known_;
  }
  out += Move(row, col);
  cur_row_ = row;
  cur_col_ = col;
}

// Characters inserted or deleted mid-row: the terminal shifts the rest of the
// row itself (ICH, DCH), and only what the shift did not make right is drawn.
// Only on a terminal exactly as wide as the screen, whose row ends where ours
// does; the cells the shift brings in count as unknown.
void TerminalWriter::ShiftRow(const Grid& cells, int row, std::string& out) {
  constexpr int kCols = Console::kCols, kMaxShift = 4, kWorthIt = 8;
  if (cols_ != kCols || !pen_known_) return;
  const int base = (row - 1) * kCols;
  const int trow = row - top_;
  if (trow == rows_) return;  // the last row may not take its last cell
  auto known = [&](int col, const Cell& want) { return !stale_[base + col] && sent_[base + col] == want; };
  int first = 0;
  while (first < kCols && known(first, cells[base + first])) ++first;
  if (first >= kCols - kMaxShift) return;
  int now = 0;
  for (int col = first; col < kCols; ++col) now += known(col, cells[base + col]);
  int best = 0, gain = kWorthIt - 1;  // shift > 0 inserts, < 0 deletes
  for (int k = 1; k <= kMaxShift; ++k) {
    int ins = 0, del = 0;
    for (int col = first + k; col < kCols; ++col) ins += known(col - k, cells[base + col]);
    for (int col = first; col + k < kCols; ++col) del += known(col + k, cells[base + col]);
    if ((caps_.ich1.size() || caps_.ich.size()) && ins - now > gain) {
      gain = ins - now;
      best = k;
    }
    if ((caps_.dch1.size() || caps_.dch.size()) && del - now > gain) {
      gain = del - now;
      best = -k;
    }
  }
  if (best == 0) return;
  MoveTo(trow, first + 1, out);
  const int k = best > 0 ? best : -best;
  // ECMA-48's own sequences take 1 for a missing count.
  const auto one = [&](const std::string& single, const std::string& counted, const char* ecma, const char* shortest) {
    if (!single.empty()) return single;
    return counted == ecma ? std::string(shortest) : ExpandCap(counted, 1);
  };
  if (best > 0) {
    out += k == 1 ? one(caps_.ich1, caps_.ich, "\x1b[%p1%d@", "\x1b[@") : ExpandCap(caps_.ich, k);
    for (int col = kCols - 1; col >= first + k; --col) {
      sent_[base + col] = sent_[base + col - k];
      stale_[base + col] = stale_[base + col - k];
    }
    for (int col = first; col < first + k; ++col) stale_[base + col] = true;
  } else {
    out += k == 1 ? one(caps_.dch1, caps_.dch, "\x1b[%p1%dP", "\x1b[P") : ExpandCap(caps_.dch, k);
    for (int col = first; col + k < kCols; ++col) {
      sent_[base + col] = sent_[base + col + k];
      stale_[base + col] = stale_[base + col + k];
    }
    for (int col = kCols - k; col < kCols; ++col) stale_[base + col] = true;
  }
}

void TerminalWriter::PutCells(const Grid& cells, int row, std::string& out) {
  ShiftRow(cells, row, out);
  const int base = (row - 1) * Console::kCols;
  const int trow = row - top_;  // the terminal's row
  auto same = [&](int i) { return !stale_[i] && sent_[i] == cells[i]; };
  // Without autowrap control, the last cell of a terminal of exactly this size would scroll it.
  const bool skip_last =
      !autowrap_off_ && caps_.auto_margins && !caps_.eat_newline && cols_ == Console::kCols && trow == rows_;
  int c = 1;
  while (c <= Console::kCols) {
    const int i = base + c - 1;
    if (same(i) || (skip_last && c == Console::kCols)) {
      ++c;
      continue;
    }
    // Rewriting a few unchanged cells in the current colours can be cheaper than moving over them.
    if (cur_row_ == trow && cur_col_ > 0 && cur_col_ < c && pen_known_) {
      std::string gap;
      bool fits = true;
      for (int g = cur_col_; g < c && fits; ++g) {
        const Cell& gc = cells[base + g - 1];
        fits = PenFor(gc.attr) == pen_;
        if (fits) gap += ScreenGlyph(gc.ch);
      }
      if (fits && gap.size() <= Move(trow, c).size()) {
        out += gap;
        cur_col_ = c;
      }
    }
    MoveTo(trow, c, out);
    const Cell cell = cells[i];
    int n = 1;
    while (c + n <= Console::kCols && cells[i + n] == cell && !(skip_last && c + n == Console::kCols)) ++n;
    while (n > 1 && same(i + n - 1)) --n;  // no use rewriting unchanged cells at the end of a run
    SetPen(PenFor(cell.attr), out);
    const std::string glyph = ScreenGlyph(cell.ch);
    bool repeated = false;
    // Some emulators (libvterm) wrap too early after a repeat that stops one short of the margin.
    const int rep_n = !autowrap_off_ && c + n == cols_ ? n - 1 : n;
    if (rep_n >= 2 && !caps_.rep.empty()) {
      const std::string r = RepSequence(caps_.rep, glyph, rep_n);
      if (!r.empty() && r.size() < glyph.size() * static_cast<std::size_t>(rep_n)) {
        out += r;
        out += Repeat(glyph, n - rep_n);
        repeated = true;
      }
    }
    if (!repeated) out += Repeat(glyph, n);
    for (int k = 0; k < n; ++k) {
      sent_[i + k] = cell;
      stale_[i + k] = false;
    }
    c += n;
    cur_col_ = c;
    if (c > Console::kCols && cols_ <= Console::kCols) {
      // At the right margin the position depends on the terminal's wrap rules: trust only the row.
      cur_col_ = 0;
      if (!autowrap_off_ && caps_.auto_margins && !caps_.eat_newline) cur_row_ = 0;
    }
  }
}

void TerminalWriter::ShowTooSmall(std::string& out) {
  if (small_shown_) return;
  out += caps_.sgr0;
  out += caps_.clear.empty() ? ExpandCap(caps_.cup, 0, 0) : caps_.clear;
  pen_ = TerminalPen{};
  pen_known_ = true;
  const std::string lines[] = {
      "Quirno needs a terminal of at least 80 x 24.",
      "This one is " + std::to_string(cols_) + " x " + std::to_string(rows_) + ": please enlarge it.",
      "Quitting here would lose your work.",
  };
  const int count = quit_refused_ ? 3 : 2;
  const int first = std::max(1, (rows_ - count) / 2 + 1);
  small_last_row_ = first;
  for (int k = 0; k < count; ++k) {
    const int row = first + k;
    if (row > rows_) break;
    const std::string text = lines[k].substr(0, static_cast<std::size_t>(std::max(cols_, 1)));
    const int col = std::max(1, (cols_ - static_cast<int>(text.size())) / 2 + 1);
    out += ExpandCap(caps_.cup, row - 1, col - 1) + text;
    small_last_row_ = row;
  }
  cur_row_ = cur_col_ = 0;
  small_shown_ = true;
  repaint_ = true;  // a full picture once the terminal is large enough
}

void TerminalWriter::SetCursorLook(const CursorState& c, std::string& out) {
  if (!look_known_ || c.visible != visible_) {
    out += c.visible ? caps_.cnorm : caps_.civis;
    visible_ = c.visible;
    if (c.visible) look_known_ = false;  // cnorm may reset the shape as well
  }
  if (!c.visible) {
    look_known_ = true;
    return;
  }
  const bool block = BlockCursor(c.start, c.end);
  if (!look_known_ || block != block_) {
    if (!caps_.cursor_style.empty()) {
      out += ExpandCap(caps_.cursor_style, block ? 1 : 3);  // DECSCUSR: blinking block, blinking underline
      shape_changed_ = true;
    } else if (block && !caps_.cvvis.empty() && caps_.cvvis != caps_.cnorm) {
      out += caps_.cvvis;
    }
    block_ = block;
  }
  look_known_ = true;
}

void TerminalWriter::Frame(const Grid& cells, const CursorState& cursor, bool place_hidden_cursor, std::string& out) {
  if (TooSmall()) {
    ShowTooSmall(out);
    return;
  }
  const int top = WantedTop(cursor);
  if (repaint_) {
    out += caps_.sgr0;
    out += caps_.clear.empty() ? ExpandCap(caps_.cup, 0, 0) : caps_.clear;
    pen_ = TerminalPen{};
    pen_known_ = true;
    cur_row_ = cur_col_ = 1;
    stale_.set();
    repaint_ = false;
    small_shown_ = false;
    top_ = top;
  } else if (top != top_) {
    ShiftView(top);
  }
  const int last = top_ + VisibleRows();
  const bool placed = cursor.visible || place_hidden_cursor;
  target_row_ = placed ? std::clamp(cursor.row, top_ + 1, last) - top_ : 0;
  target_col_ = std::clamp(cursor.col, 1, Console::kCols);
  saved_ = false;
  for (int row = top_ + 1; row <= last; ++row) PutCells(cells, row, out);
  SetCursorLook(cursor, out);
  if (!placed) return;
  if (saved_ && !(cur_row_ == target_row_ && cur_col_ == target_col_) &&
      Move(target_row_, target_col_).size() > caps_.rc.size()) {
    out += caps_.rc;
    cur_row_ = target_row_;
    cur_col_ = target_col_;
    pen_ = saved_pen_;
    pen_known_ = saved_pen_known_;
  }
  const int row = target_row_;
  target_row_ = 0;
  MoveTo(row, target_col_, out);
}

int TerminalWriter::WantedTop(const CursorState& cursor) const {
  if (VisibleRows() == Console::kRows) return 0;
  // The cursor is where the user types: its row is always in view. Once it has
  // brought row 25 in, the view stays while it moves about, so it does not jump
  // with every step between rows 24 and 25.
  if (cursor.visible && cursor.row >= Console::kRows) return 1;
  if (cursor.visible && cursor.row <= 1) return 0;
  if (bottom_wanted_) return 1;
  return cursor.visible ? top_ : 0;
}

// Shows the screen from row `top` + 1. The terminal keeps what it shows, so
// the record of what was sent moves with the rows: each terminal row is then
// compared with the screen row it is to show, and only the differences go out.
// (Scrolling the terminal instead would push a line into its history.)
void TerminalWriter::ShiftView(int top) {
  const int shift = top - top_;  // +1: each terminal row now shows the screen row below its old one
  Grid moved{};
  std::bitset<Console::kRows * Console::kCols> stale;
  stale.set();
  for (int row = 1; row <= Console::kRows; ++row) {
    const int from = row - shift;
    if (from < 1 || from > Console::kRows) continue;
    for (int col = 0; col < Console::kCols; ++col) {
      moved[(row - 1) * Console::kCols + col] = sent_[(from - 1) * Console::kCols + col];
      stale[(row - 1) * Console::kCols + col] = stale_[(from - 1) * Console::kCols + col];
    }
  }
  sent_ = moved;
  stale_ = stale;
  top_ = top;
}

}  // namespace quirno
