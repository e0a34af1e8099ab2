// The caller's view of a display file: its lines, and what each code or run
// of plain text asks of the caller's screen, with the configuration's sample
// values in place of the system and user codes; where the text lands; and the
// whole bulletin as cells.
#include "domain/callers_view.h"

#include "platform/text.h"

namespace quirno {
namespace {

constexpr char kCodeMark = '@';

// "0"-"9" and "A"-"F"; anything else counts as 0, as the BBS reads it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void AddToken(std::vector<DisplaySpan>& out, DisplayToken::Kind kind, std::string_view text, std::size_t start,
              std::size_t size, bool closed = true) {
  if (kind == DisplayToken::kText && text.empty()) return;
  out.push_back({{kind, std::string(text), 0, 0}, start, size, closed});
}

void AddCode(std::vector<DisplaySpan>& out, std::string_view code, std::size_t start, std::size_t size, bool closed) {
  if (code.size() == 2) {
    std::string_view first = code;
    while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
    const int background = first.empty() ? 0 : HexDigit(first.front());
    out.push_back({{DisplayToken::kColor, {}, HexDigit(code[1]), background}, start, size, closed});
  } else {
    AddToken(out, DisplayToken::kCode, code, start, size, closed);
  }
}

void AddText(std::vector<PreviewAction>& out, std::string_view text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == PreviewAction::kText) {
    out.back().text.append(text);
  } else {
    out.push_back({PreviewAction::kText, std::string(text), 0, 0});
  }
}

// A screen that grows a row at a time, cleared as the preview clears its own.
class GrowingSurface final : public CallerCursor::Surface {
 public:
  static constexpr Cell kCleared{' ', 0x07};

  void Put(int row, int col, Cell cell, bool blink) override {
    Grow(row);
    if (counting) ++rowBytes[static_cast<std::size_t>(row - 1)];
    const std::size_t i = static_cast<std::size_t>((row - 1) * CallerCursor::kCols + (col - 1));
    cells_[i] = cell;
    blinking_[i] = blink;
  }
  void ScrollUp(Cell) override {}  // never asked for: the screen has no last row

  void Grow(int rows) {
    const std::size_t size = static_cast<std::size_t>(rows) * CallerCursor::kCols;
    if (cells_.size() < size) {
      cells_.resize(size, kCleared);
      blinking_.resize(size, false);
    }
    if (rowBytes.size() < static_cast<std::size_t>(rows)) rowBytes.resize(static_cast<std::size_t>(rows), 0);
  }
  void Count(int row, int bytes) {
    Grow(row);
    rowBytes[static_cast<std::size_t>(row - 1)] += bytes;
  }
  bool counting = true;
  std::vector<int> rowBytes;
  std::vector<Cell>& cells() { return cells_; }
  std::vector<bool>& blinking() { return blinking_; }

 private:
  std::vector<Cell> cells_;
  std::vector<bool> blinking_;
};

// The display file clears the screen when a "@CLS@" comes before anything is shown.
bool ClearsScreen(std::string_view firstLine) {
  for (const DisplayToken& t : ScanDisplayLine(firstLine)) {
    if (t.kind == DisplayToken::kText) return false;
    if (t.kind == DisplayToken::kCode && t.text == kClearCode) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string_view> PreviewLines(std::string_view fileBytes) {
  const std::size_t eof = fileBytes.find('\x1a');
  if (eof != std::string_view::npos) fileBytes = fileBytes.substr(0, eof);
  std::vector<std::string_view> lines;
  do {
    const std::size_t end = fileBytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(fileBytes);
      break;
    }
    lines.push_back(fileBytes.substr(0, end));
    fileBytes.remove_prefix(end + 2);
  } while (!fileBytes.empty());
  return lines;
}

bool IsCodeWord(std::string_view code) {
  if (ProgramConfig::SampleIndex(code)) return true;
  for (const ControlCode& c : kControlCodes) {
    if (c.word == code) return true;
  }
  return false;
}

std::vector<DisplaySpan> ScanDisplaySpans(std::string_view line) {
  std::vector<DisplaySpan> out;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t mark = line.find(kCodeMark, p);
    if (mark == std::string_view::npos) {
      AddToken(out, DisplayToken::kText, line.substr(p), p, line.size() - p);
      break;
    }
    AddToken(out, DisplayToken::kText, line.substr(p, mark - p), p, mark - p);
    const std::size_t close = line.find(kCodeMark, mark + 1);
    if (close == std::string_view::npos) {
      // An unclosed code is still carried out, and the rest of the line then shows as text.
      AddCode(out, line.substr(mark + 1), mark, 1, false);
      AddToken(out, DisplayToken::kText, line.substr(mark + 1), mark + 1, line.size() - mark - 1);
      break;
    }
    AddCode(out, line.substr(mark + 1, close - mark - 1), mark, close - mark + 1, true);
    p = close + 1;
  }
  return out;
}

std::vector<DisplayToken> ScanDisplayLine(std::string_view line) {
  std::vector<DisplayToken> out;
  for (DisplaySpan& s : ScanDisplaySpans(line)) out.push_back(std::move(s.token));
  return out;
}

std::vector<PreviewAction> ScanPreviewLine(std::string_view line, const ProgramConfig& config) {
  std::vector<PreviewAction> out;
  for (const DisplayToken& t : ScanDisplayLine(line)) {
    switch (t.kind) {
      case DisplayToken::kText:
        AddText(out, t.text);
        break;
      case DisplayToken::kColor:
        out.push_back({PreviewAction::kColor, {}, t.foreground, t.background});
        break;
      case DisplayToken::kCode:
        if (const auto index = ProgramConfig::SampleIndex(t.text)) {
          AddText(out, text::TrimBlanksAndZeros(config.SampleValue(*index)));
        } else if (t.text == kPauseCode) {
          out.push_back({PreviewAction::kPause, {}, 0, 0});
        }
        // CLS, NOPAUSE, STOP, NOSTOP, "@@" and unknown words show nothing.
        break;
    }
  }
  return out;
}

int ShownWidth(std::string_view line, const ProgramConfig& config) {
  std::size_t width = 0;
  for (const PreviewAction& a : ScanPreviewLine(line, config)) {
    if (a.kind == PreviewAction::kText) width += a.text.size();
  }
  return static_cast<int>(width);
}

void CallerCursor::Home() {
  row_ = col_ = 1;
  wrapPending_ = false;
}

void CallerCursor::SetColor(ColorPair colors) {
  attr_ = colors.Steady().Attribute();
  blink_ = colors.Blink();
}

void CallerCursor::Write(std::string_view bytes) {
  for (unsigned char ch : bytes) {
    if (wrapPending_) NewLine();
    // Written straight into the cell: an attribute of 0 (black on black) is a colour here, not "keep".
    surface_.Put(row_, col_, Cell{ch, attr_}, blink_);
    if (col_ == kCols) {
      wrapPending_ = true;
    } else {
      ++col_;
    }
  }
}

void CallerCursor::NewLine() {
  wrapPending_ = false;
  col_ = 1;
  if (rows_ > 0 && row_ == rows_) {
    surface_.ScrollUp(Cell{' ', attr_});
  } else {
    ++row_;
  }
}

void CallerCursor::ColumnOne() {
  wrapPending_ = false;
  col_ = 1;
}

bool PlayDisplayLine(CallerCursor& out, std::string_view line, const ProgramConfig& config, ColorPair& last) {
  bool pause = false;
  for (const PreviewAction& a : ScanPreviewLine(line, config)) {
    switch (a.kind) {
      case PreviewAction::kText:
        out.Write(a.text);
        break;
      case PreviewAction::kColor:
        last = ColorPair(a.foreground, a.background);
        out.SetColor(last);
        break;
      case PreviewAction::kPause:
        pause = true;
        break;
    }
  }
  return pause;
}

CallersView ComputeCallersView(std::string_view displayFile, const ProgramConfig& config) {
  GrowingSurface screen;
  CallerCursor out(screen, 0);
  out.SetColor(7, 0);
  out.Home();

  const std::vector<std::string_view> lines = PreviewLines(displayFile);
  ColorPair last;
  std::vector<int> lineEnds;
  for (std::string_view line : lines) {
    const bool pauseRequested = PlayDisplayLine(out, line, config, last);
    screen.Count(out.Row(), 2);  // CR LF
    lineEnds.push_back(out.Row());
    if (pauseRequested) {
      screen.counting = false;
      // What the preview leaves once the caller has answered "@PAUSE@": the
      // row blanked in the last colour code's pair, and output on the next row.
      out.ColumnOne();
      out.SetColor(last);
      out.Write(std::string(CallerCursor::kCols - 1, ' '));
      screen.counting = true;
    }
    out.NewLine();
  }

  CallersView view;
  view.rows = out.Row() - 1;  // every line ends with a new line onto a row of its own
  screen.Grow(view.rows);
  view.cells = std::move(screen.cells());
  view.blinking = std::move(screen.blinking());
  view.rowBytes = std::move(screen.rowBytes);
  view.rowBytes.resize(static_cast<std::size_t>(view.rows), 0);
  view.lineEnds = std::move(lineEnds);
  view.clearsScreen = ClearsScreen(lines.front());
  return view;
}

}  // namespace quirno
