// How the header and footer lines of a bulletin are laid out: the title with
// a blank on each side and the fill runs left and right of it. The writer and
// the header and footer preview share this, so the preview shows what the
// file will hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/bulletin_form.h"
#include "domain/record_bytes.h"
#include "platform/text.h"

namespace quirno {

struct TitleLine {
  std::string leftFill;
  std::string title;  // " " + text without trailing blanks + " "
  std::string rightFill;
};

inline constexpr int kHeaderLineWidth = 77;  // inside the box sides
inline constexpr int kFooterLineWidth = 79;

// The character of a fill or box code; a code outside 0-255 gives its low byte.
inline char CodeChar(std::int16_t code) { return static_cast<char>(static_cast<std::uint8_t>(code & 0xFF)); }

inline std::string PaddedTitle(std::string_view text) { return " " + std::string(record::TrimRight(text)) + " "; }

// TextPosition 0 left (4 fill characters first), 1 centred, anything else right.
inline TitleLine HeaderTitleLine(const BulletinForm& form) {
  TitleLine line;
  line.title = PaddedTitle(form.HeaderText());
  const int free = kHeaderLineWidth - static_cast<int>(line.title.size());
  int left;
  switch (form.TextPosition()) {
    case 0:
      left = 4;
      break;
    case 1:
      left = text::HalfToEven(free);
      break;
    default:
      left = free - 4;
      break;
  }
  const char f = CodeChar(form.HeaderFillChar());
  line.leftFill.assign(static_cast<std::size_t>(left), f);
  line.rightFill.assign(static_cast<std::size_t>(free - left), f);
  return line;
}

// The footer is always centred over the whole line.
inline TitleLine FooterTitleLine(const BulletinForm& form) {
  TitleLine line;
  line.title = PaddedTitle(form.FooterText());
  const int free = kFooterLineWidth - static_cast<int>(line.title.size());
  const int left = text::HalfToEven(free);
  const char g = CodeChar(form.FooterFillChar());
  line.leftFill.assign(static_cast<std::size_t>(left), g);
  line.rightFill.assign(static_cast<std::size_t>(free - left), g);
  return line;
}

}  // namespace quirno
