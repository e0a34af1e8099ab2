// Single-field editors for dialogs and configuration screens, and bit helpers.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"

namespace quirno {

// Exit-mask bits: 0 Up, 1 PgUp, 2 Down, 3 PgDn, 4 Enter, 5 Esc, 6-15 F1-F10.
// Exit codes: 1 Up, 2 PgUp, 3 Down, 4 PgDn, 5 Enter, 7 Esc, 8-17 F1-F10.
inline constexpr std::int16_t kDialogExitMask = static_cast<std::int16_t>(0x8035);
namespace exit_code {
constexpr int kUp = 1, kPgUp = 2, kDown = 3, kPgDn = 4, kEnter = 5, kEscape = 7, kF10 = 17;
}

// Edits `value` in place at (row, column); on return it is exactly `width` characters.
// caseMode 1 upper-cases typed letters, 2 lower-cases them.
void EditField(Toolkit& tk, std::int16_t exitMask, int width, std::string& value, int column, int row,
               int caseMode, int& exitCode, int editFg, int editBg, int normalFg, int normalBg);

// A number with four decimal places, counted in ten-thousandths.
using FixedPoint = std::int64_t;
inline constexpr FixedPoint kFixedOne = 10000;

// Edits a number shown right-aligned in a digit mask; the range is checked on Enter only.
FixedPoint EditNumber(Toolkit& tk, std::int16_t exitMask, int width, int decimals, FixedPoint maximum,
                      FixedPoint minimum, FixedPoint& value, int row, int column, int& exitCode, int editFg,
                      int editBg, int normalFg, int normalBg);

std::int16_t BitIsSet(std::int16_t word, int bit);
std::int16_t SetBit(std::int16_t word, int bit);
std::int16_t ClearBit(std::int16_t word, int bit);

}  // namespace quirno
