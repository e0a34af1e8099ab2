// A small boxed list to choose one entry from: arrows, hot letters, Enter,
// Escape, and the mouse as in the file picker.
#pragma once

#include <string>
#include <vector>

#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

struct ListEntry {
  std::string text;
  char hotKey = 0;  // the letter that chooses it, either case (with or without Alt)
};

// Shows the entries in a box with its top-left corner at (top, left), the
// title on its top line; returns the index chosen, or -1 when cancelled
// (Escape, the right button). The screen under it is put back.
int ChooseFromList(Toolkit& tk, const Theme& theme, int top, int left, std::string_view title,
                   const std::vector<ListEntry>& entries, int initial = 0);

}  // namespace quirno
