// The caller's view as ANSI art with a SAUCE record.
#include "domain/export/ansi_art.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace quirno {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kEndOfFile = '\x1a';
constexpr std::size_t kSauceSize = 128;

// PC colour number -> ANSI colour number (red and blue swap places).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Glyphs whose bytes terminals act on instead of showing them: the nearest
// look-alike that is shown.
unsigned char Shown(unsigned char ch) {
  switch (ch) {
    case 0:
      return ' ';
    case 7:  // bullet
      return 249;
    case 8:  // inverse bullet
    case 10:  // inverse circle
      return 219;
    case 9:  // circle
      return 'o';
    case 13:  // note
      return 14;
    case 26:  // arrow right
      return 16;
    case 27:  // arrow left
      return 17;
    default:
      return ch;
  }
}

struct Pen {
  int fg = 7;  // 0-15; 8-15 are drawn bold
  int bg = 0;  // 0-7
  bool blink = false;
  bool bold() const { return fg >= 8; }
  friend bool operator==(const Pen&, const Pen&) = default;
};

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Reset() {
    out_ += "\x1b[0m";
    pen_ = Pen{};
  }

  // A blank shows only its background: the rest of the pen stays as it is.
  void Cell(unsigned char ch, std::uint8_t boardAttr) {
    Pen want{boardAttr & 15, (boardAttr >> 4) & 7, (boardAttr & 0x80) != 0};
    if (ch == ' ' && pen_) {
      want.fg = pen_->fg;
      want.blink = pen_->blink;
    }
    Select(want);
    out_ += static_cast<char>(ch);
  }

  // A new line scrolls in a row cleared in the current background on many
  // terminals: it must be black, like the blanks left out at the end of a row.
  void LineEnd() {
    if (pen_ && pen_->bg != 0) Select(Pen{pen_->fg, 0, pen_->blink});
    out_ += "\r\n";
  }

  void Finish() {
    if (pen_ && !(*pen_ == Pen{})) Reset();
  }

 private:
  void Select(const Pen& want) {
    if (pen_ && *pen_ == want) return;
    std::string params;
    auto add = [&](int n) {
      if (!params.empty()) params += ';';
      params += std::to_string(n);
    };
    // Only SGR 0 takes bold or blink away again.
    if (!pen_ || (pen_->bold() && !want.bold()) || (pen_->blink && !want.blink)) {
      add(0);
      if (want.bold()) add(1);
      if (want.blink) add(5);
      add(30 + kAnsiColor[want.fg & 7]);
      add(40 + kAnsiColor[want.bg]);
    } else {
      if (want.bold() && !pen_->bold()) add(1);
      if (want.blink && !pen_->blink) add(5);
      if ((want.fg & 7) != (pen_->fg & 7)) add(30 + kAnsiColor[want.fg & 7]);
      if (want.bg != pen_->bg) add(40 + kAnsiColor[want.bg]);
    }
    out_ += kEsc;
    out_ += '[';
    out_ += params;
    out_ += 'm';
    pen_ = want;
  }

  std::string& out_;
  std::optional<Pen> pen_;  // unknown until the first colour is sent
};

// Blank and black: what a cleared screen already shows.
bool Plain(const CallersView& view, int row, int col) {
  return Shown(view.At(row, col).ch) == ' ' && (view.BoardAttr(row, col) & 0xF0) == 0;
}

void PutText(std::string& out, std::string_view text, std::size_t width) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  for (std::size_t i = 0; i < width; ++i) out += i < text.size() ? text[i] : ' ';
}

void PutNumber(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string SauceDate(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year % 10000, month % 100, day % 100);
  return text;
}

std::string AnsiArt(const CallersView& view, const SauceFields& sauce) {
  std::string out;
  Writer w(out);
  if (view.clearsScreen) {
    w.Reset();
    out += "\x1b[2J\x1b[H";
  }
  // A row filled to column 80 ends by wrapping, not by CR LF: terminals that
  // wrap at once and those that hold the wrap back then agree. The row after
  // it is written whole, so that the wrap scrolls in nothing that stays.
  bool afterFullRow = false;
  for (int row = 1; row <= view.rows; ++row) {
    int end = CallerCursor::kCols;
    if (!afterFullRow) {
      while (end > 0 && Plain(view, row, end)) --end;
    }
    for (int col = 1; col <= end; ++col) w.Cell(Shown(view.At(row, col).ch), view.BoardAttr(row, col));
    afterFullRow = end == CallerCursor::kCols;
    if (!afterFullRow) w.LineEnd();
  }
  w.Finish();
  const std::size_t artSize = out.size();

  out += kEndOfFile;
  out += "SAUCE00";
  PutText(out, sauce.title, 35);
  PutText(out, sauce.author, 20);
  PutText(out, sauce.group, 20);
  PutText(out, sauce.date, 8);
  PutNumber(out, static_cast<std::uint32_t>(artSize), 4);
  out += '\x01';  // data type: character
  out += '\x01';  // file type: ANSi
  PutNumber(out, CallerCursor::kCols, 2);
  PutNumber(out, static_cast<std::uint32_t>(view.rows), 2);
  PutNumber(out, 0, 2);
  PutNumber(out, 0, 2);
  out += '\0';  // no comment lines
  out += '\0';  // flags: backgrounds 8-15 blink, as on the board
  const std::string_view font = "IBM VGA";
  out += font;
  out.append(22 - font.size(), '\0');
  return out;
}

}  // namespace quirno
