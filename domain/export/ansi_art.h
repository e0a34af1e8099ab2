// The caller's view as ANSI art (.ANS): code page 437 text with the SGR colours
// every BBS terminal understands, then a SAUCE record.
#pragma once

#include <string>
#include <string_view>

#include "domain/callers_view.h"

namespace quirno {

struct SauceFields {
  std::string_view title, author, group;  // code page 437 text; cut to 35, 20 and 20 characters
  std::string_view date;                  // CCYYMMDD
};

// "CCYYMMDD".
std::string SauceDate(int year, int month, int day);

std::string AnsiArt(const CallersView& view, const SauceFields& sauce);

}  // namespace quirno
