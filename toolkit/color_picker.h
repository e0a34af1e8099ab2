// The colour picker: every foreground on every background, each cell a
// sample in its own colours, to pick a Wildcat! colour code by sight.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/color_pair.h"
#include "toolkit/help_window.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

// A 16 x 8 grid of foregrounds across and backgrounds down (a colour code's
// background 0-15, 8-15 blinking on a caller's screen), with the blinking
// backgrounds 8-F on a second page (Tab). Opens on `initial`; arrows, Home/End,
// PgUp/PgDn and the mouse move, Enter or a click chooses, Escape or the right
// button closes without a choice. What it covers is put back.
std::optional<ColorPair> ChooseColor(Toolkit& tk, const Theme& theme, ColorPair initial);
// The picker's keys, by name.
std::vector<std::string> ColorPickerKeys();
// Its F1 help, made from its rows.
HelpText ColorPickerHelp();

}  // namespace quirno
