#include "output/screen_form_view.h"

namespace quirno {

void ShowScreenForm(Toolkit& tk, ScreenForm form, int row, int col) {
  const auto d = DecodeScreenForm(form);
  if (!d) return;
  const int top = row != 0 ? row : d->row;
  const int left = col != 0 ? col : d->col;
  Console& console = tk.console();
  for (int r = 0; r < d->height; ++r) {
    for (int c = 0; c < d->width; ++c) {
      // Console::Put drops cells outside the grid.
      console.Put(top + r, left + c, d->cells[static_cast<std::size_t>(r * d->width + c)]);
    }
  }
}

}  // namespace quirno
