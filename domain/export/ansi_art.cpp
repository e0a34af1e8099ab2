// The caller's view as ANSI art with a SAUCE record.
#include "domain/export/ansi_art.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "platform/terminal_codes.h"
#include "platform/text.h"

namespace quirno {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kEndOfFile = '\x1a';

// What SGR 0 leaves: light grey on black.
constexpr ColorPair kPlain(7, 0);
// Foregrounds 8-15 are drawn bold.
bool Bold(ColorPair c) { return c.Foreground() >= 8; }

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Reset() {
    out_ += "\x1b[0m";
    pen_ = kPlain;
  }

  // A blank shows no foreground: that part of the pen stays as it is. Its
  // blink bit shows, as a bright background in iCE viewers, so it is the cell's.
  void Cell(unsigned char ch, ColorPair want) {
    if (ch == ' ' && pen_) want = want.WithForeground(pen_->Foreground());
    Select(want);
    out_ += static_cast<char>(ch);
  }

  // A new line scrolls in a row cleared in the current background on many
  // terminals: it must be black and not blinking, like the blanks left out at
  // the end of a row (an iCE viewer shows a blinking blank bright).
  void LineEnd() {
    PlainPen();
    out_ += "\r\n";
  }

  // The rest of the row black, where a wrap may have scrolled in a row in another colour.
  void ClearRestOfRow() {
    PlainPen();
    out_ += "\x1b[K";
  }

  void PlainPen() {
    if (pen_ && pen_->CodedBackground() != 0) Select(ColorPair(pen_->Foreground(), 0));
  }

  void Finish() {
    if (pen_ && *pen_ != kPlain) Reset();
  }

 private:
  void Select(ColorPair want) {
    if (pen_ && *pen_ == want) return;
    std::string params;
    auto add = [&](int n) {
      if (!params.empty()) params += ';';
      params += std::to_string(n);
    };
    // Only SGR 0 takes bold or blink away again.
    if (!pen_ || (Bold(*pen_) && !Bold(want)) || (pen_->Blink() && !want.Blink())) {
      add(0);
      if (Bold(want)) add(1);
      if (want.Blink()) add(5);
      add(30 + AnsiColorOf(want.Foreground()));
      add(40 + AnsiColorOf(want.Background()));
    } else {
      if (Bold(want) && !Bold(*pen_)) add(1);
      if (want.Blink() && !pen_->Blink()) add(5);
      if (AnsiColorOf(want.Foreground()) != AnsiColorOf(pen_->Foreground())) add(30 + AnsiColorOf(want.Foreground()));
      if (want.Background() != pen_->Background()) add(40 + AnsiColorOf(want.Background()));
    }
    out_ += kEsc;
    out_ += '[';
    out_ += params;
    out_ += 'm';
    pen_ = want;
  }

  std::string& out_;
  std::optional<ColorPair> pen_;  // unknown until the first colour is sent
};

// Blank and black: what a cleared screen already shows.
bool Plain(const CallersView& view, int row, int col) {
  return LookAlikeOf(view.At(row, col).ch) == ' ' && view.ColorsAt(row, col).CodedBackground() == 0;
}

// `cat` shows the SAUCE record too: a control in a name or a sample value
// would reach the terminal, so each becomes "?".
void PutText(std::string& out, std::string_view field, std::size_t width) {
  const std::string_view shown = text::TrimBlanksAndZeros(field);
  for (std::size_t i = 0; i < width; ++i) {
    const unsigned char c = i < shown.size() ? static_cast<unsigned char>(shown[i]) : ' ';
    out += c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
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

namespace {

// The art without its SAUCE record; `rowBytes`, when given, gets the bytes of
// each row: from the row's first byte to the next row's, the screen clear in
// the first and the last reset in the last.
std::string Art(const CallersView& view, std::vector<int>* rowBytes) {
  std::string out;
  Writer w(out);
  std::size_t rowStart = 0;
  if (view.clearsScreen) {
    w.Reset();
    out += "\x1b[2J\x1b[H";
  }
  // A row filled to column 80 ends by wrapping, not by CR LF: terminals that
  // wrap at once and those that hold the wrap back then agree. The row after
  // it starts with at least one cell, so that the held-back wrap is taken
  // before its CR LF; and when the wrap may have scrolled in a row in a
  // colour (that of the full row's last cell, or of the next cell written),
  // the rest of that row is cleared to black.
  bool afterFullRow = false;
  int wrapBackground = 0;
  for (int row = 1; row <= view.rows; ++row) {
    if (rowBytes && row > 1) {
      rowBytes->push_back(static_cast<int>(out.size() - rowStart));
      rowStart = out.size();
    }
    int end = CallerCursor::kCols;
    while (end > 0 && Plain(view, row, end)) --end;
    if (afterFullRow) end = std::max(end, 1);
    for (int col = 1; col <= end; ++col) w.Cell(LookAlikeOf(view.At(row, col).ch), view.ColorsAt(row, col));
    if (end == CallerCursor::kCols) {
      afterFullRow = true;
      wrapBackground = view.ColorsAt(row, end).Background();
      continue;
    }
    if (afterFullRow && (wrapBackground != 0 || view.ColorsAt(row, 1).Background() != 0)) w.ClearRestOfRow();
    afterFullRow = false;
    w.LineEnd();
  }
  w.Finish();
  if (rowBytes && view.rows > 0) rowBytes->push_back(static_cast<int>(out.size() - rowStart));
  return out;
}

}  // namespace

std::vector<int> AnsiArtRowBytes(const CallersView& view) {
  std::vector<int> rows;
  Art(view, &rows);
  return rows;
}

std::string AnsiArt(const CallersView& view, const SauceFields& sauce) {
  std::string out = Art(view, nullptr);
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

Exported AnsiArtExport(const ExportSource& source) {
  const CallersView view = ComputeCallersView(source.displayFile, source.config);
  return {AnsiArt(view, {text::TrimBlanksAndZeros(source.form.BulletinName()),
                         text::TrimBlanksAndZeros(source.config.Sample("SYSOP")),
                         text::TrimBlanksAndZeros(source.config.Sample("BBS")), source.date}),
          {},
          {},
          {}};
}

}  // namespace quirno
