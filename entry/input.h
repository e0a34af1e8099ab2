// Single-field editors for dialogs and configuration screens, and bit helpers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "toolkit/help_window.h"
#include "toolkit/toolkit.h"

namespace quirno {

// How a field edit ended. The values are the field input's exit codes.
enum class Exit : int {
  None = 0,
  Up = 1,
  PgUp = 2,
  Down = 3,
  PgDn = 4,
  Enter = 5,
  Escape = 7,
  F1 = 8,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
};

// The keys that may end a field edit: bit 0 Up, 1 PgUp, 2 Down, 3 PgDn, 4 Enter, 5 Escape, 6-15 F1-F10.
class ExitKeys {
 public:
  constexpr ExitKeys(std::initializer_list<Exit> exits) {
    for (Exit e : exits) mask_ = static_cast<std::uint16_t>(mask_ | (1u << Bit(e)));
  }
  static constexpr ExitKeys FromMask(std::uint16_t mask) {
    ExitKeys k{};
    k.mask_ = mask;
    return k;
  }
  constexpr std::int16_t Mask() const { return static_cast<std::int16_t>(mask_); }

 private:
  static constexpr int Bit(Exit e) {
    const int code = static_cast<int>(e);
    return code <= 5 ? code - 1 : code - 2;  // exit code 6 does not exist
  }
  std::uint16_t mask_ = 0;
};

// Up, Down, Enter, Escape and F10: what every dialog passes (mask 0x8035).
inline constexpr ExitKeys kDialogExits{Exit::Up, Exit::Down, Exit::Enter, Exit::Escape, Exit::F10};

// Fields are edited in one colour and redrawn in another once left.
struct FieldColors {
  int editFg = 0, editBg = 4;      // black on red
  int normalFg = 0, normalBg = 3;  // black on cyan
};

enum class LetterCase { AsTyped = 0, Upper = 1, Lower = 2 };

struct FieldOptions {
  int row = 1, col = 1, width = 1;
  LetterCase letterCase = LetterCase::AsTyped;
  ExitKeys exits = kDialogExits;
  FieldColors colors{};
  const HelpText* help = nullptr;  // F1 shows it and the edit goes on
};

struct FieldResult {
  Exit exit = Exit::None;
  std::string text;  // exactly `width` characters
};

// The keys of a text field and of a number field, for the dialogs' help.
extern const HelpText kTextFieldHelp;
extern const HelpText kNumberFieldHelp;
// The names of the fields' keys (their rows), for the tests that hold the rows, the help and the README together.
std::vector<std::string> TextFieldKeys();
std::vector<std::string> NumberFieldKeys();

// Edits `value` at the options' place until one of the exit keys.
FieldResult EditField(Toolkit& tk, const FieldOptions& options, std::string value);

// A number with four decimal places, counted in ten-thousandths.
using FixedPoint = std::int64_t;
inline constexpr FixedPoint kFixedOne = 10000;

struct NumberOptions {
  int row = 1, col = 1, width = 1;
  int decimals = 0;
  FixedPoint minimum = 0, maximum = 0;  // checked on Enter only
  ExitKeys exits = kDialogExits;
  FieldColors colors{};
  const HelpText* help = nullptr;
};

struct NumberResult {
  Exit exit = Exit::None;
  FixedPoint value = 0;
};

// Edits a number shown right-aligned in a digit mask.
NumberResult EditNumber(Toolkit& tk, const NumberOptions& options, FixedPoint value);

std::int16_t BitIsSet(std::int16_t word, int bit);
std::int16_t SetBit(std::int16_t word, int bit);
std::int16_t ClearBit(std::int16_t word, int bit);

}  // namespace quirno
