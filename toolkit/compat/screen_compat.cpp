// Printing and reading the screen through a context, and the mouse range.
#include <algorithm>

#include "toolkit/compat/compat.h"

namespace quirno {

void PrintField(Toolkit& tk, std::string_view text, const ScreenContext& ctx) {
  tk.PrintAt(text, ctx.top, ctx.left, ctx.textAttr);
}

void PrintNumber(Toolkit& tk, const ScreenContext& ctx, std::string_view number, std::string_view mask) {
  PrintField(tk, Toolkit::FormatNumber(number, mask, ctx.numberFill), ctx);
}

std::string ReadScreenText(Toolkit& tk, const ScreenContext& ctx) {
  constexpr int kCells = Console::kRows * Console::kCols;
  tk.SetLastError(screen_error::kNone);
  const int perCell = ctx.param1 == 0 ? 2 : 1;
  int cells = std::max(0, static_cast<int>(ctx.fieldLength));
  if (cells * perCell > 1024) {
    cells = 1024 / perCell;
    tk.SetLastError(screen_error::kFailed);
  }
  std::string out;
  int index = (ctx.top - 1) * Console::kCols + (ctx.left - 1);
  for (int i = 0; i < cells; ++i, ++index) {
    const Cell cell = (index >= 0 && index < kCells)
                          ? tk.console().Get(index / Console::kCols + 1, index % Console::kCols + 1)
                          : Cell{};
    if (ctx.param1 != 2) out.push_back(static_cast<char>(cell.ch));
    if (ctx.param1 != 1) out.push_back(static_cast<char>(cell.attr));
  }
  return out;
}

void SetMouseRange(Toolkit&, const ScreenContext&) {}

}  // namespace quirno
