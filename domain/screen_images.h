// The two configuration screens as stored screen images (80 x 25 at row 1,
// column 1): the header and footer screen and the BBS sample values screen.
#pragma once

#include <array>
#include <cstdint>

namespace quirno {

extern const std::array<std::uint8_t, 478> HeaderFooterForm;
extern const std::array<std::uint8_t, 516> BbsDataForm;

}  // namespace quirno
