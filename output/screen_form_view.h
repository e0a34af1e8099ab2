// Stored screen images drawn on the console.
#pragma once

#include "domain/screen_form.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Copies the image to the console grid with its top-left cell at (row, col);
// 0 takes the image's default. Cells that fall outside the grid are dropped
// and a malformed block draws nothing. The cursor is not touched.
void ShowScreenForm(Toolkit& tk, ScreenForm form, int row, int col);

}  // namespace quirno
