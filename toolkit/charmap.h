// The character map: the 256 codes of code page 437 in a 16 x 16 table, to
// pick one by its glyph; it remembers the last one chosen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/help_window.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

// How the place that opened the map signals a refused choice.
enum class ErrorSignal { kBell, kSoundEffect };

// Codes a display file cannot carry as characters: a caller's terminal acts on them.
bool InsertableCharacter(std::uint8_t code);

// Opens the map on the last code chosen (the toolkit keeps it, 176 light
// shade at first); Enter or a click returns the highlighted code and makes it
// the last one (a code that cannot be inserted gets the error signal and the
// map stays), F2 returns the last one chosen, Escape nothing.
std::optional<std::uint8_t> ChooseCharacter(Toolkit& tk, const Theme& theme, ErrorSignal signal);
// The map's keys, by name, and F1's help made from them.
std::vector<std::string> CharacterMapKeys();
HelpText CharacterMapHelp();

}  // namespace quirno
