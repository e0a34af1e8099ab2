// The caller's view as text for the terminal Quirno runs in: UTF-8 glyphs and, when asked, their colours.
#pragma once

#include <string>

#include "domain/callers_view.h"

namespace quirno {

// kSixteen: the terminal's own 16 colours (SGR 30-37 and 90-97 on 40-47);
// kTrueColor: the exact VGA palette (SGR 38;2 and 48;2). Blinking cells blink (SGR 5).
enum class TerminalColors { kNone, kSixteen, kTrueColor };

// One line per row of the view, each ending in a line feed; the blanks at the
// end of a row that show only background 0 are left out. With colours, a
// line's attributes are sent where they change and SGR 0 ends every line.
std::string TerminalText(const CallersView& view, TerminalColors colors);

}  // namespace quirno
