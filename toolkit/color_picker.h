// The colour picker: every foreground on every background, each cell a
// sample in its own colours, to pick a Wildcat! colour code by sight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/help_window.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

struct ColorChoice {
  int foreground = 7;  // 0-15
  int background = 0;  // 0-15; 8-15 blink on a caller's screen
  friend bool operator==(const ColorChoice&, const ColorChoice&) = default;
};

// A 16 x 8 grid of foregrounds across and backgrounds down, with the blinking
// backgrounds 8-F on a second page (Tab). Opens on `initial`; arrows, Home/End,
// PgUp/PgDn and the mouse move, Enter or a click chooses, Escape or the right
// button closes without a choice. What it covers is put back.
std::optional<ColorChoice> ChooseColor(Toolkit& tk, const Theme& theme, ColorChoice initial);
// The picker's keys, by name.
std::vector<std::string> ColorPickerKeys();
// Its F1 help, made from its rows.
HelpText ColorPickerHelp();

}  // namespace quirno
