// The caller's view as UTF-8 text with the terminal's colours.
#include "domain/export/terminal_text.h"

#include <cstdint>
#include <optional>

#include "domain/export/vga_palette.h"
#include "platform/codepage.h"

namespace quirno {
namespace {

// PC colour number -> ANSI colour number (red and blue swap places).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  int fg = 7;  // 0-15
  int bg = 0;  // 0-7
  bool blink = false;
};

void AddParam(std::string& params, const std::string& p) {
  if (!params.empty()) params += ';';
  params += p;
}

std::string Rgb(int base, int pc) {
  const vga::Rgb& c = vga::kPalette[static_cast<std::size_t>(pc)];
  return std::to_string(base) + ";2;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

// The parameters that take the terminal from `from` (nothing known after SGR 0) to `to`.
std::string Change(const std::optional<Pen>& from, const Pen& to, TerminalColors colors) {
  std::string params;
  const bool trueColor = colors == TerminalColors::kTrueColor;
  if (!from || from->fg != to.fg) {
    AddParam(params, trueColor ? Rgb(38, to.fg) : std::to_string((to.fg < 8 ? 30 : 90) + kAnsiColor[to.fg & 7]));
  }
  if (!from || from->bg != to.bg) AddParam(params, trueColor ? Rgb(48, to.bg) : std::to_string(40 + kAnsiColor[to.bg]));
  if (from ? from->blink != to.blink : to.blink) AddParam(params, to.blink ? "5" : "25");
  return params;
}

bool IsBlank(std::uint8_t ch) { return codepage::ToUnicode(ch) == U' '; }

}  // namespace

std::string TerminalText(const CallersView& view, TerminalColors colors) {
  std::string out;
  for (int row = 1; row <= view.rows; ++row) {
    int end = CallerCursor::kCols;
    while (end > 0 && IsBlank(view.At(row, end).ch) && (view.BoardAttr(row, end) & 0x70) == 0) --end;
    std::optional<Pen> pen;  // the terminal's own colours until the first cell
    for (int col = 1; col <= end; ++col) {
      if (colors != TerminalColors::kNone) {
        const std::uint8_t attr = view.BoardAttr(row, col);
        const Pen want{attr & 15, (attr >> 4) & 7, (attr & 0x80) != 0};
        if (const std::string params = Change(pen, want, colors); !params.empty()) out += "\x1b[" + params + 'm';
        pen = want;
      }
      codepage::AppendUtf8(out, codepage::ToUnicode(view.At(row, col).ch));
    }
    if (colors != TerminalColors::kNone) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

}  // namespace quirno
