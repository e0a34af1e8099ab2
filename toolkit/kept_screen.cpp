#include "toolkit/kept_screen.h"

namespace quirno {

KeptScreen::KeptScreen(Toolkit& tk, ScreenContext& ctx) : tk_(tk) {
  ctx.param1 = 1;
  ctx.saveHandle = 0;
  handle_ = tk.SaveRegion(ctx);
  if (handle_ < 0) copy_ = tk.console().Cells();
}

void KeptScreen::Restore(ScreenContext& ctx) {
  ctx.SetRect(1, 1, Console::kRows, Console::kCols);
  if (handle_ >= 0) {
    ctx.saveHandle = handle_;
    ctx.param1 = 0;
    ctx.param2 = 0;
    tk_.RestoreRegion(ctx);
    handle_ = -1;
  } else {
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        tk_.console().Put(r, c, copy_[static_cast<std::size_t>((r - 1) * Console::kCols + (c - 1))]);
      }
    }
  }
  ctx.saveHandle = 0;
}

}  // namespace quirno
