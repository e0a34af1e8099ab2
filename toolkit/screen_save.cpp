#include "toolkit/screen_save.h"

#include <exception>

namespace quirno {

ScreenSave::ScreenSave(Toolkit& tk, Rect area, int shadowAttr, Fallback fallback)
    : tk_(tk), exceptions_(std::uncaught_exceptions()) {
  handle_ = tk.Save(area, shadowAttr);
  if (handle_ < 0 && fallback == Fallback::kCopyGrid) {
    copy_ = tk.console().Cells();
    copied_ = true;
  }
}

ScreenSave::~ScreenSave() {
  if (std::uncaught_exceptions() > exceptions_) {
    if (handle_ >= 0) tk_.ReleaseRegion(handle_);
    return;
  }
  Restore();
}

void ScreenSave::Restore() {
  if (handle_ >= 0) {
    if (tk_.Restore(handle_, true) != 0) tk_.ReleaseRegion(handle_);
    handle_ = -1;
  } else if (copied_) {
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        tk_.console().Put(r, c, copy_[static_cast<std::size_t>((r - 1) * Console::kCols + (c - 1))]);
      }
    }
    copied_ = false;
  }
}

}  // namespace quirno
