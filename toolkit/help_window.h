// F1's help: the keys that work in the place it was pressed, in a box that
// Escape or F1 closes.
#pragma once

#include <span>
#include <string_view>

#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

struct HelpText {
  std::string_view title;
  std::span<const std::string_view> lines;
};

void ShowHelp(Toolkit& tk, const Theme& theme, const HelpText& help);

}  // namespace quirno
