// The caller's view as ANSI art (.ANS): code page 437 text with the SGR colours
// every BBS terminal understands, then a SAUCE record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/callers_view.h"
#include "domain/export/exported.h"

namespace quirno {

struct SauceFields {
  std::string_view title, author, group;  // code page 437 text; cut to 35, 20 and 20 characters, controls as "?"
  std::string_view date;                  // CCYYMMDD
};

// "CCYYMMDD".
std::string SauceDate(int year, int month, int day);

std::string AnsiArt(const CallersView& view, const SauceFields& sauce);

// The bytes of each row of the art as a caller's terminal gets them (the
// screen clear counted in the first row, the SAUCE record left out): what
// paces the rows at a caller's speed.
std::vector<int> AnsiArtRowBytes(const CallersView& view);

// The format table's encoder: the form's name, the sysop and the BBS in the SAUCE record.
Exported AnsiArtExport(const ExportSource& source);

}  // namespace quirno
