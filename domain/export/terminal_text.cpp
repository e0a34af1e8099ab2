// The caller's view as UTF-8 text with the terminal's colours.
#include "domain/export/terminal_text.h"

#include <cstdint>
#include <optional>

#include "domain/export/vga_palette.h"
#include "platform/codepage.h"

namespace quirno {
namespace {

void AddParam(std::string& params, const std::string& p) {
  if (!params.empty()) params += ';';
  params += p;
}

std::string Rgb(int base, int pc) {
  const vga::Rgb& c = vga::kPalette[static_cast<std::size_t>(pc)];
  return std::to_string(base) + ";2;" + std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
}

// The parameters that take the terminal from `from` (nothing known after SGR 0) to `to`.
std::string Change(const std::optional<ColorPair>& from, ColorPair to, TerminalColors colors) {
  std::string params;
  const bool trueColor = colors == TerminalColors::kTrueColor;
  const int fg = to.Foreground(), bg = to.Background();
  if (!from || from->Foreground() != fg) {
    AddParam(params, trueColor ? Rgb(38, fg) : std::to_string((fg < 8 ? 30 : 90) + AnsiColorOf(fg)));
  }
  if (!from || from->Background() != bg)
    AddParam(params, trueColor ? Rgb(48, bg) : std::to_string(40 + AnsiColorOf(bg)));
  if (from ? from->Blink() != to.Blink() : to.Blink()) AddParam(params, to.Blink() ? "5" : "25");
  return params;
}

bool IsBlank(std::uint8_t ch) { return codepage::ToUnicode(ch) == U' '; }

}  // namespace

std::string TerminalText(const CallersView& view, TerminalColors colors) {
  std::string out;
  for (int row = 1; row <= view.rows; ++row) {
    int end = CallerCursor::kCols;
    while (end > 0 && IsBlank(view.At(row, end).ch) && view.ColorsAt(row, end).Background() == 0) --end;
    std::optional<ColorPair> pen;  // the terminal's own colours until the first cell
    for (int col = 1; col <= end; ++col) {
      if (colors != TerminalColors::kNone) {
        const ColorPair want = view.ColorsAt(row, col);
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
