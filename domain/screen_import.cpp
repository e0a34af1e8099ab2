// Screens of other programs and boards played on a grid, and the grid made
// into a form.
#include "domain/screen_import.h"

#include <algorithm>
#include <array>
#include <map>

#include "domain/bulletin_import.h"
#include "domain/bulletin_layout.h"
#include "domain/bulletin_writer.h"
#include "domain/export/board_codes.h"
#include "domain/export/export.h"
#include "platform/codepage.h"
#include "platform/color_pair.h"
#include "platform/terminal_codes.h"
#include "platform/text.h"

namespace quirno {
namespace {

// The background 0-7 an attribute shows, all a blank shows of it.
int BackgroundOf(std::uint8_t attr) { return ColorPair::FromAttribute(attr).Background(); }

constexpr std::size_t kSauceSize = 128;
// A cursor sent far down stops here: no body holds more, and no file makes the grid huge.
constexpr int kMaxRows = 1000;
// Line-oriented codes do not wrap where the caller's screen would: their codes take cells here.
constexpr int kLineWidth = 1024;

struct DialectRow {
  ImportDialect dialect;
  std::string_view name, title, extension;
};
constexpr std::array<DialectRow, 8> kDialects{{
    {ImportDialect::kAnsi, "ans", "ANSI art", ".ANS"},
    {ImportDialect::kPcBoard, "pcb", "PCBoard", ".PCB"},
    {ImportDialect::kPipe, "pip", "Mystic", ".PIP"},
    {ImportDialect::kSynchronet, "msg", "Synchronet", ".MSG"},
    {ImportDialect::kAvatar, "avt", "Avatar", ".AVT"},
    {ImportDialect::kAscii, "asc", "plain ASCII", ".ASC"},
    {ImportDialect::kWildcat, "bbs", "Wildcat!", ".BBS"},
    {ImportDialect::kText, "text", "text", ""},
}};

const DialectRow& RowOf(ImportDialect d) {
  for (const DialectRow& r : kDialects) {
    if (r.dialect == d) return r;
  }
  return kDialects.back();
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

// The grid a terminal keeps: a cursor that wraps at the width, moves, saves and
// restores, erases; a page starts again below the last where the screen is cleared.
class Screen {
 public:
  Screen(ImportGrid& grid, int width) : g_(grid), width_(std::clamp(width, 1, kLineWidth)) {}

  std::uint8_t attr = 0x07;

  void Put(std::uint8_t ch) {
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 0;
      Down(1);
    }
    if (ch == 0) ch = ' ';
    Cell(row_, col_) = {ch, attr};
    drawn_ = true;
    if (col_ + 1 >= width_) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }
  void Text(std::string_view s) {
    for (const char c : s) Put(static_cast<std::uint8_t>(c));
  }
  // A code word of the board: a switch at the very start, else its text in the cells.
  void Code(std::string_view word) {
    if (!drawn_) {
      if (word == "CLS") return void(g_.clearsFirst = true);
      if (word == "NOPAUSE") return void(g_.noPause = true);
      if (word == "STOP") return void(g_.stop = true);
      if (word == "NOSTOP") return void(g_.noStop = true);
    }
    Text("@" + std::string(word) + "@");
  }
  void Unknown(std::string name) {
    if (std::find(g_.unknownCodes.begin(), g_.unknownCodes.end(), name) == g_.unknownCodes.end()) {
      g_.unknownCodes.push_back(std::move(name));
    }
  }

  void CarriageReturn() {
    col_ = 0;
    wrapPending_ = false;
  }
  void NewLine() {
    CarriageReturn();
    Down(1);
  }
  void Up(int n) { row_ = std::max(origin_, row_ - std::max(n, 1)), wrapPending_ = false; }
  void Down(int n) { row_ = std::min(kMaxRows - 1, row_ + std::max(n, 1)), wrapPending_ = false; }
  void Right(int n) { col_ = std::min(width_ - 1, col_ + std::max(n, 1)), wrapPending_ = false; }
  void Left(int n) { col_ = std::max(0, col_ - std::max(n, 1)), wrapPending_ = false; }
  void Tab() { Right(8 - col_ % 8); }
  void MoveTo(int row, int col) {  // 1-based on the page
    row_ = std::clamp(origin_ + std::max(row, 1) - 1, origin_, kMaxRows - 1);
    col_ = std::clamp(std::max(col, 1) - 1, 0, width_ - 1);
    wrapPending_ = false;
  }
  void Column(int col) { MoveTo(row_ - origin_ + 1, col); }
  void Save() { saved_ = {row_ - origin_, col_}; }
  void Restore() { MoveTo(saved_.first + 1, saved_.second + 1); }

  // mode 0: from the cursor on; 1: up to the cursor; 2: all.
  void EraseLine(int mode) {
    auto& r = Row(row_);
    const int from = mode == 0 ? col_ : 0;
    // A coloured erase paints the caller's 80 columns, however wide a line of codes may grow here.
    const int to = mode == 1 ? col_ : (Background() ? std::min(width_, 80) - 1 : static_cast<int>(r.size()) - 1);
    for (int c = from; c <= to; ++c) Cell(row_, c) = Blank();
  }
  void EraseDisplay(int mode) {
    if (mode == 2) return ClearScreen();
    const int rows = static_cast<int>(g_.rows.size());
    if (mode == 0) {
      EraseLine(0);
      for (int r = row_ + 1; r < rows; ++r) g_.rows[static_cast<std::size_t>(r)].clear();
    } else {
      EraseLine(1);
      for (int r = origin_; r < row_; ++r) g_.rows[static_cast<std::size_t>(r)].clear();
    }
  }
  // A cleared screen before anything was drawn is the clear-screen switch;
  // later it starts a page below what was drawn, opened by "@CLS@".
  void ClearScreen() {
    if (!drawn_) {
      g_.clearsFirst = true;
    } else {
      origin_ = std::min(kMaxRows - 1, std::max(row_ + 1, LastUsedRow() + 1));
      Row(origin_);
      g_.rowCodes[static_cast<std::size_t>(origin_)] += "@CLS@";
    }
    row_ = origin_;
    col_ = 0;
    wrapPending_ = false;
  }

  // Rows after the last that shows anything go; what the cursor passed is counted.
  void Finish() {
    const int last = LastUsedRow();
    int cursor = row_ + (wrapPending_ ? 1 : 0);
    g_.blankRowsAfter = std::max(0, cursor - last);
    g_.rows.resize(static_cast<std::size_t>(last + 1));
    g_.rowCodes.resize(static_cast<std::size_t>(last + 1));
    for (auto& r : g_.rows) {
      while (!r.empty() && r.back() == ImportCell{}) r.pop_back();
    }
  }

 private:
  bool Background() const { return ColorPair::FromAttribute(attr).CodedBackground() != 0; }
  ImportCell Blank() const { return {' ', ColorPair(7, ColorPair::FromAttribute(attr).CodedBackground()).Attribute()}; }
  int LastUsedRow() const {
    for (int r = static_cast<int>(g_.rows.size()) - 1; r >= 0; --r) {
      const auto& row = g_.rows[static_cast<std::size_t>(r)];
      const bool shows = std::any_of(row.begin(), row.end(), [](const ImportCell& c) { return !(c == ImportCell{}); });
      if (shows || !g_.rowCodes[static_cast<std::size_t>(r)].empty()) return r;
    }
    return -1;
  }
  std::vector<ImportCell>& Row(int r) {
    if (g_.rows.size() <= static_cast<std::size_t>(r)) {
      g_.rows.resize(static_cast<std::size_t>(r) + 1);
      g_.rowCodes.resize(static_cast<std::size_t>(r) + 1);
    }
    return g_.rows[static_cast<std::size_t>(r)];
  }
  ImportCell& Cell(int r, int c) {
    auto& row = Row(r);
    if (row.size() <= static_cast<std::size_t>(c)) {
      if (row.capacity() == 0) row.reserve(static_cast<std::size_t>(std::min(width_, 80)));
      row.resize(static_cast<std::size_t>(c) + 1);
    }
    return row[static_cast<std::size_t>(c)];
  }

  ImportGrid& g_;
  int width_;
  int row_ = 0, col_ = 0, origin_ = 0;
  bool wrapPending_ = false;
  bool drawn_ = false;
  std::pair<int, int> saved_{0, 0};
};

// The controls every dialect shares; false for a byte that is a glyph.
bool Control(Screen& s, std::uint8_t b) {
  switch (b) {
    case '\r':
      s.CarriageReturn();
      return true;
    case '\n':  // files made on Unix end their lines with LF alone
      s.NewLine();
      return true;
    case '\t':
      s.Tab();
      return true;
    case '\b':
      s.Left(1);
      return true;
    case '\f':
      s.ClearScreen();
      return true;
    case 0:
    case 7:
      return true;
    default:
      return false;
  }
}

// A glyph from the file: what a terminal would act on is shown as its look-alike.
void Glyph(Screen& s, std::uint8_t b) { s.Put(LookAlikeOf(b)); }

// Colours of SGR: the PC's colour of each ANSI number, and the states that combine.
struct Sgr {
  int fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false, conceal = false;
  std::uint8_t Attr() const {
    int f = fg, b = bg;
    if (reverse) std::swap(f, b);
    f = (f & 7) | (bold ? 8 : 0);
    if (conceal) f = b & 7;
    return static_cast<std::uint8_t>(((b & 7) | (blink ? 8 : 0)) << 4 | f);
  }
};
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ApplySgr(Sgr& sgr, const std::vector<int>& params) {
  if (params.empty()) return void(sgr = Sgr{});
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      sgr = Sgr{};
    } else if (p == 1) {
      sgr.bold = true;
    } else if (p == 2 || p == 22) {
      sgr.bold = false;
    } else if (p == 5 || p == 6) {
      sgr.blink = true;
    } else if (p == 25) {
      sgr.blink = false;
    } else if (p == 7) {
      sgr.reverse = true;
    } else if (p == 27) {
      sgr.reverse = false;
    } else if (p == 8) {
      sgr.conceal = true;
    } else if (p == 28) {
      sgr.conceal = false;
    } else if (p >= 30 && p <= 37) {
      sgr.fg = kPcOfAnsi[p - 30];
    } else if (p == 39) {
      sgr.fg = 7;
    } else if (p >= 40 && p <= 47) {
      sgr.bg = kPcOfAnsi[p - 40];
    } else if (p == 49) {
      sgr.bg = 0;
    } else if (p >= 90 && p <= 97) {
      sgr.fg = kPcOfAnsi[p - 90], sgr.bold = true;
    } else if (p >= 100 && p <= 107) {
      sgr.bg = kPcOfAnsi[p - 100], sgr.blink = true;
    } else if (p == 38 || p == 48) {  // 256 colours or RGB: the nearest is not kept; skip its arguments
      if (i + 1 < params.size()) i += params[i + 1] == 5 ? 2 : params[i + 1] == 2 ? 4 : 1;
    }
  }
}

// The art before a SAUCE record (and its comment block), and what it says.
// An Avatar attribute may be the byte 26: there the end-of-file mark counts only between commands.
std::string_view StripSauce(std::string_view bytes, ImportGrid& g, bool cutAtEof) {
  if (bytes.size() < kSauceSize || bytes.substr(bytes.size() - kSauceSize, 7) != "SAUCE00") {
    if (const auto eof = bytes.find('\x1a'); cutAtEof && eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    return bytes;
  }
  const std::string_view sauce = bytes.substr(bytes.size() - kSauceSize);
  const auto field = [&](std::size_t at, std::size_t n) {
    std::string s;
    for (const char c : text::TrimBlanksAndZeros(sauce.substr(at, n))) {
      const auto b = static_cast<std::uint8_t>(c);
      s += b < 32 || b == 127 ? '?' : c;
    }
    return s;
  };
  g.title = field(7, 35);
  g.author = field(42, 20);
  const auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(sauce[at]); };
  const int dataType = u8(94), fileType = u8(95);
  const int width = u8(96) | u8(97) << 8;
  if (dataType == 1 && width > 0) g.width = width;  // character art: TInfo1 is its width
  g.iceColors = dataType == 1 && (u8(105) & 1) != 0;
  (void)fileType;
  bytes.remove_suffix(kSauceSize);
  const std::size_t comments = u8(104);
  const std::size_t block = 5 + 64 * comments;
  if (comments > 0 && bytes.size() >= block && bytes.substr(bytes.size() - block, 5) == "COMNT") {
    bytes.remove_suffix(block);
  }
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  if (const auto eof = bytes.find('\x1a'); cutAtEof && eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  return bytes;
}

// Valid UTF-8 with a character beyond ASCII, and no SAUCE: glyphs come as Unicode.
bool ReadsAsUtf8(std::string_view bytes, bool sauce) {
  if (sauce) return false;
  bool beyond = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const codepage::Utf8Char u = codepage::DecodeUtf8(bytes, i);
    if (u.status != codepage::Utf8Char::Status::kOk) return false;
    beyond = beyond || u.cp >= 0x80;
    i += u.length;
  }
  return beyond;
}

// An escape sequence other than a CSI at i (ESC itself): save and restore are
// kept; a control string (OSC, DCS, SOS, PM, APC) goes whole, to its terminator
// (ST, BEL or CAN) or the line's end. Where the next one starts.
std::size_t OtherSequence(std::string_view bytes, std::size_t i, Screen& s) {
  std::size_t p = i + 1;
  if (p >= bytes.size()) return p;
  const char c = bytes[p];
  if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
    for (++p; p < bytes.size() && bytes[p] != '\n'; ++p) {
      if (bytes[p] == '\a' || bytes[p] == '\x18') return p + 1;
      if (bytes[p] == '\x1b') return p + 1 < bytes.size() && bytes[p + 1] == '\\' ? p + 2 : p;
    }
    return p;
  }
  if (c == '7') s.Save();
  if (c == '8') s.Restore();
  while (p < bytes.size() && bytes[p] >= 0x20 && bytes[p] <= 0x2F) ++p;  // intermediates
  if (p < bytes.size() && bytes[p] >= 0x30 && bytes[p] <= 0x7E) ++p;     // the final byte
  return p;
}

void PlayAnsi(std::string_view bytes, ImportGrid& g, Screen& s, bool utf8) {
  Sgr sgr;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == 0x1b) {
      if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t p = i + 2;
        bool isPrivate = false;
        std::vector<int> params;
        int n = -1;
        while (p < bytes.size()) {
          const char c = bytes[p];
          if (Digit(c)) {
            n = std::min(9999, (n < 0 ? 0 : n) * 10 + (c - '0'));
          } else if (c == ';' || c == ':') {
            params.push_back(std::max(n, 0));
            n = -1;
          } else if (c >= 0x3C && c <= 0x3F) {
            isPrivate = true;
          } else if (c < 0x20 || c > 0x2F) {
            break;
          }
          ++p;
        }
        if (n >= 0) params.push_back(n);
        if (params.size() > 64) params.resize(64);
        if (p >= bytes.size()) break;
        const char final = bytes[p];
        i = p + 1;
        if (final < 0x40 || final > 0x7E) continue;  // not a sequence after all: its bytes are gone
        if (isPrivate) continue;
        const int a = params.empty() ? 0 : params[0];
        const int b1 = params.size() > 1 ? params[1] : 0;
        switch (final) {
          case 'm':
            ApplySgr(sgr, params);
            s.attr = sgr.Attr();
            break;
          case 'A':
            s.Up(a);
            break;
          case 'B':
            s.Down(a);
            break;
          case 'C':
            s.Right(a);
            break;
          case 'D':
            s.Left(a);
            break;
          case 'E':
            s.CarriageReturn(), s.Down(a);
            break;
          case 'F':
            s.CarriageReturn(), s.Up(a);
            break;
          case 'G':
            s.Column(a);
            break;
          case 'H':
          case 'f':
            s.MoveTo(a, b1);
            break;
          case 'J':
            s.EraseDisplay(a);
            break;
          case 'K':
            s.EraseLine(a);
            break;
          case 's':
            s.Save();
            break;
          case 'u':
            s.Restore();
            break;
          default:
            break;  // modes, scrolling regions, reports: nothing a still picture keeps
        }
        continue;
      }
      i = OtherSequence(bytes, i, s);
      continue;
    }
    if (Control(s, b)) {
      ++i;
      continue;
    }
    if (utf8 && b >= 0x80) {
      const codepage::Utf8Char u = codepage::DecodeUtf8(bytes, i);
      const auto code = codepage::TextCodeOf(u.cp);
      s.Put(code ? *code : static_cast<std::uint8_t>('?'));
      i += std::max<std::size_t>(u.length, 1);
      continue;
    }
    Glyph(s, b);
    ++i;
  }
  (void)g;
}

// "@" + a word of capitals, digits and a few signs + "@" at i: the word, or empty.
std::string_view AtWord(std::string_view bytes, std::size_t i) {
  std::size_t p = i + 1;
  while (p < bytes.size() && p - i <= 24 &&
         (Upper(bytes[p]) || Digit(bytes[p]) || bytes[p] == '#' || bytes[p] == '_' || bytes[p] == ':')) {
    ++p;
  }
  if (p >= bytes.size() || bytes[p] != '@' || p == i + 1 || !Upper(bytes[i + 1])) return {};
  return bytes.substr(i + 1, p - i - 1);
}

// A board's @-code at i: the Wildcat! code it stands for, or kept as text and named.
// The number of bytes taken, 0 for none.
std::size_t BoardAtCode(std::string_view bytes, std::size_t i, Screen& s, BoardCodes board, std::string_view who) {
  std::string_view word = AtWord(bytes, i);
  std::size_t taken = word.size() + 2;
  if (word.empty() && board == BoardCodes::kSynchronet) {
    // "@USER->@": Synchronet's value that wraps instead of being cut at column 79, as Wildcat!'s does.
    const std::size_t end = bytes.find("->@", i + 1);
    if (end != std::string_view::npos && end > i + 1) {
      const std::string plain = std::string(bytes.substr(i, end - i)) + "@";
      if (AtWord(plain, 0).size() == end - i - 1) {
        word = bytes.substr(i + 1, end - i - 1);
        taken = word.size() + 4;
      }
    }
  }
  if (word.empty()) return 0;
  const std::string code = "@" + std::string(word) + "@";
  if (const std::string_view w = WildcatCodeOf(code, board); !w.empty()) {
    s.Code(w);
  } else {
    s.Text(code);
    s.Unknown(std::string(who) + "'s " + code + " has no Wildcat! code (kept as text)");
  }
  return taken;
}

void PlayPcBoard(std::string_view bytes, Screen& s) {
  std::uint8_t saved = 0x07;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '@' && i + 3 < bytes.size() + 0 && (bytes[i + 1] == 'X' || bytes[i + 1] == 'x') &&
        Hex(bytes[i + 2]) >= 0 && Hex(bytes[i + 3]) >= 0) {
      const int v = Hex(bytes[i + 2]) << 4 | Hex(bytes[i + 3]);
      if (v == 0x00) {
        saved = s.attr;
      } else if (v == 0xFF) {
        s.attr = saved;
      } else {
        // Black on black is written blinking, as 00 would save the colour.
        s.attr = static_cast<std::uint8_t>(v == 0x80 ? 0x00 : v);
      }
      i += 4;
      continue;
    }
    if (b == '@') {
      if (const std::size_t n = BoardAtCode(bytes, i, s, BoardCodes::kPcBoard, "PCBoard")) {
        i += n;
        continue;
      }
    }
    if (!Control(s, b)) Glyph(s, b);
    ++i;
  }
}

void PlayPipe(std::string_view bytes, Screen& s) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == '|' && i + 2 < bytes.size()) {
      const char x = bytes[i + 1], y = bytes[i + 2];
      if (Digit(x) && Digit(y) && (x - '0') * 10 + (y - '0') <= 31) {
        const int n = (x - '0') * 10 + (y - '0');
        if (n < 16) {
          s.attr = static_cast<std::uint8_t>((s.attr & 0xF0) | n);
        } else {
          s.attr = static_cast<std::uint8_t>((n - 16) << 4 | (s.attr & 0x0F));
        }
        i += 3;
        continue;
      }
      if ((Upper(x) || Digit(x)) && (Upper(y) || Digit(y))) {
        const std::string code{'|', x, y};
        if (code == "|PI") {
          s.Put('|');
        } else if (const std::string_view w = WildcatCodeOf(code, BoardCodes::kPipe); !w.empty()) {
          s.Code(w);
        } else {
          s.Text(code);
          s.Unknown("Mystic's " + code + " has no Wildcat! code (kept as text)");
        }
        i += 3;
        continue;
      }
    }
    if (!Control(s, b)) Glyph(s, b);
    ++i;
  }
}

void PlaySynchronet(std::string_view bytes, Screen& s) {
  constexpr std::string_view kLetters = "KBGCRMYW";  // PC colour order
  constexpr int kPcOfDigit[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == 1 && i + 1 < bytes.size()) {
      const auto c = static_cast<std::uint8_t>(bytes[i + 1]);
      const char u = text::Upper(static_cast<char>(c));
      i += 2;
      if (const auto at = kLetters.find(u); at != std::string_view::npos) {
        s.attr = static_cast<std::uint8_t>((s.attr & 0xF8) | static_cast<int>(at));
      } else if (c >= '0' && c <= '7') {
        s.attr = static_cast<std::uint8_t>((s.attr & 0x8F) | kPcOfDigit[c - '0'] << 4);
      } else if (u == 'H') {
        s.attr |= 0x08;
      } else if (u == 'I') {
        s.attr |= 0x80;
      } else if (u == 'N' || c == '-' || c == '_') {
        s.attr = 0x07;
      } else if (u == 'A') {
        s.Put(1);
      } else if (u == 'L') {
        s.ClearScreen();
      } else if (u == 'P') {
        s.Code("PAUSE");
      } else if (c == '[') {
        s.CarriageReturn();
      } else if (c == ']') {
        s.Down(1);
      } else if (c == '>') {
        s.EraseLine(0);
      } else if (c >= 0x7F) {
        s.Right(c - 0x7F);
      } else {
        s.Unknown(std::string("Synchronet's Ctrl-A ") + static_cast<char>(c < 32 || c == 127 ? '?' : c) +
                  " has no Wildcat! meaning (left out)");
      }
      continue;
    }
    if (b == '@') {
      if (const std::size_t n = BoardAtCode(bytes, i, s, BoardCodes::kSynchronet, "Synchronet")) {
        i += n;
        continue;
      }
    }
    if (!Control(s, b)) Glyph(s, b);
    ++i;
  }
}

void PlayAvatar(std::string_view bytes, Screen& s) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b == 0x19) {  // ^Y c n: c repeated n times
      if (i + 2 < bytes.size()) {
        const auto c = static_cast<std::uint8_t>(bytes[i + 1]);
        for (int n = static_cast<std::uint8_t>(bytes[i + 2]); n > 0; --n) {
          if (!Control(s, c)) Glyph(s, c);
        }
      }
      i += 3;
      continue;
    }
    if (b == 0x1a) break;  // the end-of-file mark
    if (b == 0x0c) {       // a clear screen in Avatar's cyan
      s.ClearScreen();
      s.attr = 0x03;
      ++i;
      continue;
    }
    if (b == 0x16 && i + 1 < bytes.size()) {
      const auto c = static_cast<std::uint8_t>(bytes[i + 1]);
      const auto arg = [&](std::size_t k) {
        return i + k < bytes.size() ? static_cast<std::uint8_t>(bytes[i + k]) : 0;
      };
      switch (c) {
        case 1:  // the attribute; bit 7 blinks, as a background 8-15 does on the board
          s.attr = static_cast<std::uint8_t>(arg(2));
          i += 3;
          break;
        case 2:
          s.attr |= 0x80;
          i += 2;
          break;
        case 3:
          s.Up(1), i += 2;
          break;
        case 4:
          s.Down(1), i += 2;
          break;
        case 5:
          s.Left(1), i += 2;
          break;
        case 6:
          s.Right(1), i += 2;
          break;
        case 7:
          s.EraseLine(0), i += 2;
          break;
        case 8:
          s.MoveTo(arg(2), arg(3)), i += 4;
          break;
        default:
          s.Unknown("Avatar's ^V " + std::to_string(c) + " has no Wildcat! meaning (left out)");
          i += 2;
          break;
      }
      continue;
    }
    if (!Control(s, b)) Glyph(s, b);
    ++i;
  }
}

bool Blank(std::uint8_t ch) { return ch == ' ' || ch == 255; }

// Shown the same: the glyph, and its colours where it shows them (a blank only its background).
// A blank shows its background, not blinking.
bool SameShown(const ImportCell& a, const ImportCell& b, bool colors) {
  if (a.ch != b.ch) return Blank(a.ch) && Blank(b.ch) && (!colors || BackgroundOf(a.attr) == BackgroundOf(b.attr));
  if (!colors) return true;
  return Blank(a.ch) ? BackgroundOf(a.attr) == BackgroundOf(b.attr) : a.attr == b.attr;
}

std::size_t ShownLength(const std::vector<ImportCell>& row) {
  std::size_t n = row.size();
  while (n > 0 && row[n - 1].ch == ' ' && BackgroundOf(row[n - 1].attr) == 0) --n;
  return n;
}

bool SameGrids(const ImportGrid& a, const ImportGrid& b, bool colors) {
  if (a.rows.size() != b.rows.size() || a.rowCodes != b.rowCodes) return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const std::size_t n = ShownLength(a.rows[r]);
    if (n != ShownLength(b.rows[r])) return false;
    for (std::size_t c = 0; c < n; ++c) {
      if (!SameShown(a.rows[r][c], b.rows[r][c], colors)) return false;
    }
  }
  return true;
}

std::string CellText(const std::vector<ImportCell>& row, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t c = from; c < to; ++c) s += static_cast<char>(c < row.size() ? row[c].ch : ' ');
  return s;
}
ImportCell At(const std::vector<ImportCell>& row, std::size_t c) { return c < row.size() ? row[c] : ImportCell{}; }

// The colours of a run of cells as the form stores them: the attribute of its
// first glyph that is no blank (a blank's foreground is not seen), else of its first cell.
std::uint8_t RunAttr(const std::vector<ImportCell>& row, std::size_t from, std::size_t to) {
  for (std::size_t c = from; c < to; ++c) {
    if (!Blank(At(row, c).ch)) return At(row, c).attr;
  }
  return At(row, from).attr;
}

// Every cell of the run shows as a cell of those colours would.
bool Shows(const std::vector<ImportCell>& row, std::size_t from, std::size_t to, std::uint8_t attr) {
  for (std::size_t c = from; c < to; ++c) {
    if (!SameShown(At(row, c), {At(row, c).ch, attr}, true)) return false;
  }
  return true;
}

void SetPair(BulletinForm& f, std::uint8_t attr, void (BulletinForm::*fg)(std::int16_t),
             void (BulletinForm::*bg)(std::int16_t)) {
  const ColorPair colors = ColorPair::FromAttribute(attr);
  (f.*fg)(static_cast<std::int16_t>(colors.Foreground()));
  (f.*bg)(static_cast<std::int16_t>(colors.CodedBackground()));
}

std::optional<ExportFormat> FormatOf(ImportDialect d) {
  switch (d) {
    case ImportDialect::kAnsi:
      return ExportFormat::kAnsiArt;
    case ImportDialect::kPcBoard:
      return ExportFormat::kPcBoard;
    case ImportDialect::kPipe:
      return ExportFormat::kPipeCodes;
    case ImportDialect::kSynchronet:
      return ExportFormat::kSynchronet;
    case ImportDialect::kAvatar:
      return ExportFormat::kAvatar;
    case ImportDialect::kAscii:
      return ExportFormat::kPlainAscii;
    default:
      return std::nullopt;
  }
}

bool Drawn(ImportDialect d) {
  return d == ImportDialect::kAnsi || d == ImportDialect::kAvatar || d == ImportDialect::kAscii;
}

// Synchronet lists no code for the abort switch, so its export leaves it out, as the drawn views do.
bool CarriesAbortSwitch(ImportDialect d) { return !Drawn(d) && d != ImportDialect::kSynchronet; }

// The form one of Quirno's exports was made from, as far as the export shows
// it: found from the rows, then exported again and compared cell for cell.
std::optional<BulletinForm> OwnLayout(const ImportGrid& g, ImportDialect d, const ProgramConfig& config) {
  const auto format = FormatOf(d);
  if (!format || !g.unknownCodes.empty()) return std::nullopt;
  const bool colors = d != ImportDialect::kAscii;
  std::vector<std::vector<ImportCell>> rows = g.rows;
  std::vector<std::string> codes = g.rowCodes;
  bool pausing;
  if (Drawn(d)) {
    pausing = g.blankRowsAfter >= 2;  // the pause row, blanked, and its line end
  } else {
    pausing = !rows.empty() && CellText(rows.back(), 0, rows.back().size()) == "@PAUSE@" && codes.back().empty();
    if (pausing) rows.pop_back(), codes.pop_back();
  }
  if (rows.size() < 4 || rows.size() > 4 + BulletinForm::kMaxLines) return std::nullopt;
  for (std::size_t r : {std::size_t{0}, std::size_t{1}, std::size_t{2}, rows.size() - 1}) {
    if (!codes[r].empty() || ShownLength(rows[r]) > static_cast<std::size_t>(kFooterLineWidth)) return std::nullopt;
  }

  BulletinForm form = MakeNewForm(config);
  const auto& top = rows[0];
  const auto& head = rows[1];
  const auto& foot = rows.back();
  const auto c0 = At(top, 0).ch;
  form.SetBoxType(c0 == 218   ? 1
                  : c0 == 201 ? 2
                  : c0 == 213 ? 3
                  : c0 == 214 ? 4
                  : c0 == ' ' ? 0
                  : c0 <= 4   ? static_cast<std::int16_t>(256 + c0)
                              : static_cast<std::int16_t>(c0));

  bool header = false;
  constexpr std::int16_t kPositions[] = {1, 0, 2};  // centred first, as the writer's default
  for (const std::int16_t position : kPositions) {
    for (int length = 2; length <= static_cast<int>(BulletinForm::kHeaderTextWidth) + 2 && !header; ++length) {
      const int free = kHeaderLineWidth - length;
      const int left = position == 0 ? 4 : position == 1 ? text::HalfToEven(free) : free - 4;
      const std::size_t t = 1 + static_cast<std::size_t>(left), e = t + static_cast<std::size_t>(length);
      if (At(head, t).ch != ' ' || At(head, e - 1).ch != ' ') continue;
      BulletinForm probe;
      probe.SetHeaderText(CellText(head, t + 1, e - 1));
      probe.SetTextPosition(position);
      probe.SetHeaderFillChar(At(head, 1).ch);
      const TitleLine line = HeaderTitleLine(probe);
      if (line.leftFill + line.title + line.rightFill != CellText(head, 1, 1 + kHeaderLineWidth)) continue;
      // Blank fill beside a title with blanks of its own reads several ways: the colours tell.
      const std::uint8_t fill = RunAttr(head, 1, t), title = RunAttr(head, t, e);
      if (colors &&
          !(Shows(head, 1, t, fill) && Shows(head, t, e, title) && Shows(head, e, 1 + kHeaderLineWidth, fill))) {
        continue;
      }
      header = true;
      form.SetHeaderText(probe.HeaderText());
      form.SetTextPosition(position);
      form.SetHeaderFillChar(probe.HeaderFillChar());
      if (colors) {
        SetPair(form, RunAttr(head, 1, t), &BulletinForm::SetHeaderFillColor, &BulletinForm::SetHeaderFillBackground);
        SetPair(form, RunAttr(head, t, e), &BulletinForm::SetHeaderTextColor, &BulletinForm::SetHeaderTextBackground);
      }
    }
    if (header) break;
  }
  if (!header) return std::nullopt;

  bool footer = false;
  for (int length = 2; length <= kFooterLineWidth && !footer; ++length) {
    const int left = text::HalfToEven(kFooterLineWidth - length);
    const std::size_t t = static_cast<std::size_t>(left), e = t + static_cast<std::size_t>(length);
    if (At(foot, t).ch != ' ' || At(foot, e - 1).ch != ' ') continue;
    BulletinForm probe;
    probe.SetFooterText(CellText(foot, t + 1, e - 1));
    probe.SetFooterFillChar(left > 0 ? At(foot, 0).ch : e < 79 ? At(foot, e).ch : ' ');
    const TitleLine line = FooterTitleLine(probe);
    if (line.leftFill + line.title + line.rightFill != CellText(foot, 0, kFooterLineWidth)) continue;
    const std::uint8_t fill = left > 0 ? RunAttr(foot, 0, t) : RunAttr(foot, e, kFooterLineWidth);
    if (colors && !(Shows(foot, 0, t, fill) && Shows(foot, t, e, RunAttr(foot, t, e)) &&
                    Shows(foot, e, kFooterLineWidth, fill))) {
      continue;
    }
    footer = true;
    form.SetFooterText(probe.FooterText());
    form.SetFooterFillChar(probe.FooterFillChar());
    if (colors) {
      SetPair(form, fill, &BulletinForm::SetFooterFillColor, &BulletinForm::SetFooterFillBackground);
      SetPair(form, RunAttr(foot, t, e), &BulletinForm::SetFooterTextColor, &BulletinForm::SetFooterTextBackground);
    }
  }
  if (!footer) return std::nullopt;
  if (colors)
    SetPair(form, RunAttr(top, 0, kFooterLineWidth), &BulletinForm::SetBoxColor, &BulletinForm::SetBoxBackground);

  ImportGrid body;
  body.rows.assign(rows.begin() + 3, rows.end() - 1);
  body.rowCodes.assign(codes.begin() + 3, codes.end() - 1);
  const ScreenBody lines = GridToBody(body);
  if (!lines.losses.empty()) return std::nullopt;
  form.SetLineCount(static_cast<std::int16_t>(lines.lines.size()));
  for (std::size_t i = 0; i < lines.lines.size(); ++i) form.SetBodyLine(static_cast<int>(i) + 1, lines.lines[i]);
  if (colors)
    SetPair(form, static_cast<std::uint8_t>(lines.bodyColor), &BulletinForm::SetBodyTextColor,
            &BulletinForm::SetBodyTextBackground);

  std::int16_t flags = form.ScreenFlags() & BulletinForm::kAbortableScreen;
  if (g.clearsFirst) flags |= BulletinForm::kClearStartScreen;
  if (pausing) flags |= BulletinForm::kAllowPausing;
  if (d == ImportDialect::kPipe) {
    flags = static_cast<std::int16_t>((flags & ~BulletinForm::kAbortableScreen) |
                                      (g.noStop ? 0 : BulletinForm::kAbortableScreen));
  } else if (CarriesAbortSwitch(d)) {
    flags = static_cast<std::int16_t>((flags & ~BulletinForm::kAbortableScreen) |
                                      (g.stop ? BulletinForm::kAbortableScreen : 0));
  }
  form.SetScreenFlags(flags);

  const Exported again = ExportBulletin(*format, form, config, "00000000");
  const ImportGrid replay = ReadScreen(again.bytes, d);
  if (!SameGrids(g, replay, colors) || g.clearsFirst != replay.clearsFirst ||
      g.blankRowsAfter != replay.blankRowsAfter || g.stop != replay.stop || g.noStop != replay.noStop ||
      g.noPause != replay.noPause) {
    return std::nullopt;
  }
  return form;
}

std::string Plural(int n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

}  // namespace

std::string_view ImportDialectName(ImportDialect dialect) { return RowOf(dialect).name; }
std::string_view ImportDialectTitle(ImportDialect dialect) { return RowOf(dialect).title; }

std::optional<ImportDialect> ImportDialectNamed(std::string_view name) {
  for (const DialectRow& r : kDialects) {
    if (text::SameIgnoringCase(name, r.name)) return r.dialect;
  }
  return std::nullopt;
}

ImportDialect DetectDialect(std::string_view fileName, std::string_view bytes) {
  const bool sauce = bytes.size() >= kSauceSize && bytes.substr(bytes.size() - kSauceSize, 7) == "SAUCE00";
  if (sauce) return ImportDialect::kAnsi;
  const auto dot = fileName.rfind('.');
  const auto slash = fileName.find_last_of("\\/");
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string ext = text::Upper(fileName.substr(dot));
    for (const DialectRow& r : kDialects) {
      if (ext == r.extension) return r.dialect;
    }
    if (ext == ".ANSI") return ImportDialect::kAnsi;
  }
  if (bytes.find("\x1b[") != std::string_view::npos) return ImportDialect::kAnsi;
  if (bytes.find("\x16\x01") != std::string_view::npos || bytes.find('\x19') != std::string_view::npos) {
    return ImportDialect::kAvatar;
  }
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\x01' &&
        std::string_view("KBGCRMYWHNIkbgcrmywhni01234567").find(bytes[i + 1]) != std::string_view::npos) {
      return ImportDialect::kSynchronet;
    }
  }
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == '@' && bytes[i + 1] == 'X' && Hex(bytes[i + 2]) >= 0 && Hex(bytes[i + 3]) >= 0) {
      return ImportDialect::kPcBoard;
    }
  }
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == '|' && bytes[i + 1] >= '0' && bytes[i + 1] <= '3' && Digit(bytes[i + 2])) {
      return ImportDialect::kPipe;
    }
  }
  return ImportDialect::kText;
}

ImportGrid ReadScreen(std::string_view bytes, ImportDialect dialect) {
  ImportGrid g;
  const bool hasSauce = bytes.size() >= kSauceSize && bytes.substr(bytes.size() - kSauceSize, 7) == "SAUCE00";
  bytes = StripSauce(bytes, g, dialect != ImportDialect::kAvatar);
  const bool drawn = Drawn(dialect);
  Screen s(g, drawn ? g.width : kLineWidth);
  switch (dialect) {
    case ImportDialect::kPcBoard:
      PlayPcBoard(bytes, s);
      break;
    case ImportDialect::kPipe:
      PlayPipe(bytes, s);
      break;
    case ImportDialect::kSynchronet:
      PlaySynchronet(bytes, s);
      break;
    case ImportDialect::kAvatar:
      PlayAvatar(bytes, s);
      break;
    default:
      PlayAnsi(bytes, g, s, ReadsAsUtf8(bytes, hasSauce));
      break;
  }
  s.Finish();
  return g;
}

ScreenBody GridToBody(const ImportGrid& grid) {
  ScreenBody out;
  std::map<int, int> counts;
  for (const auto& row : grid.rows) {
    for (const ImportCell& c : row) {
      if (!Blank(c.ch)) ++counts[c.attr];
    }
  }
  int best = 0;
  for (const auto& [attr, n] : counts) {
    if (n > best) best = n, out.bodyColor = attr;
  }

  const std::size_t rows = grid.rows.size();
  const std::size_t kept = std::min<std::size_t>(rows, BulletinForm::kMaxLines);
  int cur = out.bodyColor;
  for (std::size_t r = 0; r < kept; ++r) {
    std::vector<ImportCell> row = grid.rows[r];
    row.resize(ShownLength(row));
    const std::string& prefix = grid.rowCodes[r];
    const std::size_t room = BulletinForm::kLineWidth > prefix.size() ? BulletinForm::kLineWidth - prefix.size() : 0;
    const std::string where = "row " + std::to_string(r + 1) + ": ";
    if (row.size() > room) {
      const auto cut = std::count_if(row.begin() + static_cast<std::ptrdiff_t>(room), row.end(),
                                     [](const ImportCell& c) { return !Blank(c.ch) || BackgroundOf(c.attr) != 0; });
      out.losses.push_back(where + Plural(static_cast<int>(cut), "column") + " beyond the " + std::to_string(room) +
                           " a body line holds left out");
      row.resize(room);
      row.resize(ShownLength(row));
    }
    // A blank on a background at the end of a line would be trimmed: the no-break space shows the same.
    if (!row.empty() && row.back().ch == ' ') row.back().ch = 255;

    // Colour codes where the shown colour changes; a blank keeps the foreground
    // of the next glyph on its background, so that one code serves both.
    std::vector<int> want(row.size());
    for (std::size_t c = row.size(); c-- > 0;) {
      want[c] = row[c].attr;
      if (Blank(row[c].ch) && c + 1 < row.size() &&
          BackgroundOf(static_cast<std::uint8_t>(want[c + 1])) == BackgroundOf(row[c].attr)) {
        want[c] = want[c + 1];
      }
    }
    std::vector<std::string> pieces;
    std::string line = prefix;
    int pen = cur;
    std::size_t plain = 0;  // the cells from which on no more codes fit
    std::vector<int> pens(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      const bool blank = Blank(row[c].ch);
      const ColorPair wanted = ColorPair::FromAttribute(static_cast<std::uint8_t>(want[c]));
      const bool same = blank ? BackgroundOf(static_cast<std::uint8_t>(pen)) == wanted.Background() : pen == want[c];
      std::string piece;
      if (!same) {
        piece = ColorCode(wanted.CodedBackground(), wanted.Foreground());
        pen = want[c];
      }
      piece += static_cast<char>(row[c].ch);
      pieces.push_back(piece);
      pens[c] = pen;
    }
    std::size_t total = prefix.size();
    for (const auto& p : pieces) total += p.size();
    if (total <= BulletinForm::kLineWidth) {
      for (const auto& p : pieces) line += p;
      cur = row.empty() ? cur : pens.back();
    } else {
      // The codes that fit from the left; the rest of the line in the colour then in force.
      std::size_t used = prefix.size();
      pen = cur;
      plain = 0;
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (used + pieces[c].size() + (row.size() - c - 1) > BulletinForm::kLineWidth) break;
        used += pieces[c].size();
        line += pieces[c];
        pen = pens[c];
        plain = c + 1;
      }
      int lost = 0;
      for (std::size_t c = plain; c < row.size(); ++c) {
        line += static_cast<char>(row[c].ch);
        const bool blank = Blank(row[c].ch);
        if (blank ? BackgroundOf(static_cast<std::uint8_t>(pen)) != BackgroundOf(row[c].attr) : pen != row[c].attr) {
          ++lost;
        }
      }
      cur = pen;
      if (lost > 0) out.losses.push_back(where + Plural(lost, "column") + " of colour did not fit a body line");
    }
    out.lines.push_back(line);
  }
  if (rows > kept) {
    out.losses.push_back("rows " + std::to_string(kept + 1) + "-" + std::to_string(rows) + " left out (" +
                         Plural(static_cast<int>(rows - kept), "row") + " beyond the 50 of a body)");
  }
  return out;
}

ScreenImport ImportScreen(std::string_view bytes, ImportDialect dialect, const ProgramConfig& config) {
  ScreenImport out;
  if (dialect == ImportDialect::kWildcat) {
    if (const auto layout = FormFromDisplayFile(bytes)) {
      out.form = *layout;
      out.ownLayout = true;
      return out;
    }
  }
  if (dialect == ImportDialect::kWildcat || dialect == ImportDialect::kText) {
    const TextBody body = TextToBody(bytes);
    if (!body.error.empty()) {
      out.error = body.error;
      return out;
    }
    out.form = FormFromText(body, config);
    const std::string_view start(bytes);
    if (start.starts_with("@CLS@") || start.starts_with("@NOPAUSE@") || start.starts_with("@STOP@") ||
        start.starts_with("@NOSTOP@")) {
      out.notes.push_back("not laid out as Quirno writes display files; its text became the body");
    }
    // One end mark at the very end is how DOS ends a text; anything after one is said.
    if (body.bytesAfterEndMark > 0) {
      out.notes.push_back("the text ends at byte 26 on line " + std::to_string(body.endMarkLine) + "; " +
                          Plural(static_cast<int>(body.bytesAfterEndMark), "byte") + " after it " +
                          (body.bytesAfterEndMark == 1 ? "was" : "were") + " not read");
    }
    if (body.linesLeftOut > 0) out.losses.push_back(Plural(body.linesLeftOut, "line") + " after line 50 left out");
    if (body.linesCut > 0) {
      out.losses.push_back(Plural(body.charactersLeftOut, "character") + " beyond column 78 left out, in " +
                           Plural(body.linesCut, "line"));
    }
    if (body.escapeSequences > 0 || body.controlCharacters > 0) {
      std::string dropped;
      if (body.escapeSequences > 0) dropped = Plural(body.escapeSequences, "escape sequence");
      if (body.escapeSequences > 0 && body.controlCharacters > 0) dropped += " and ";
      if (body.controlCharacters > 0) dropped += Plural(body.controlCharacters, "control character");
      out.notes.push_back("dropped " + dropped);
    }
    if (body.unmappable > 0) {
      out.notes.push_back(Plural(body.unmappable, "character") + " without a code page 437 form became ?");
    }
    return out;
  }

  // An Avatar attribute may be a zero byte; so may a SAUCE record's fields.
  if (dialect != ImportDialect::kAvatar && bytes.find('\0') != std::string_view::npos &&
      !(bytes.size() >= kSauceSize && bytes.substr(bytes.size() - kSauceSize, 7) == "SAUCE00")) {
    out.error = "a binary file (it holds zero bytes), not a screen";
    return out;
  }
  const ImportGrid grid = ReadScreen(bytes, dialect);
  out.notes.insert(out.notes.end(), grid.unknownCodes.begin(), grid.unknownCodes.end());
  if (const auto layout = OwnLayout(grid, dialect, config)) {
    out.form = *layout;
    out.ownLayout = true;
    if (!CarriesAbortSwitch(dialect)) {
      out.notes.push_back(std::string(ImportDialectTitle(dialect)) +
                          " does not say whether callers may stop the bulletin: Quirno.Cfg's switch taken");
    }
    if (dialect == ImportDialect::kAscii) {
      out.notes.push_back("plain ASCII carries no colours: the form has Quirno.Cfg's");
    }
    return out;
  }
  const ScreenBody body = GridToBody(grid);
  out.form = MakeNewForm(config);
  out.form.SetLineCount(static_cast<std::int16_t>(body.lines.size()));
  for (std::size_t i = 0; i < body.lines.size(); ++i) out.form.SetBodyLine(static_cast<int>(i) + 1, body.lines[i]);
  if (dialect != ImportDialect::kAscii) {
    const ColorPair bodyColors = ColorPair::FromAttribute(static_cast<std::uint8_t>(body.bodyColor));
    out.form.SetBodyTextColor(static_cast<std::int16_t>(bodyColors.Foreground()));
    out.form.SetBodyTextBackground(static_cast<std::int16_t>(bodyColors.CodedBackground()));
  }
  if (grid.clearsFirst) out.form.SetScreenFlag(BulletinForm::kClearStartScreen, true);
  if (!grid.title.empty()) out.form.SetHeaderText(grid.title);
  if (!grid.author.empty()) {
    out.form.SetBulletinDescription((grid.title.empty() ? "by " : grid.title + " by ") + grid.author);
  }
  if (grid.iceColors) {
    out.notes.push_back("its bright backgrounds (iCE colours) became backgrounds 8-15, which blink on the board");
  }
  out.losses = body.losses;
  return out;
}

}  // namespace quirno
