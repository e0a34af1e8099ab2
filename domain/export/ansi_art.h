// The caller's view as ANSI art (.ANS): code page 437 text with the SGR colours
// every BBS terminal understands, then a SAUCE record.
#pragma once

#include <string>
#include <string_view>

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

// The format table's encoder: the form's name, the sysop and the BBS in the SAUCE record.
Exported AnsiArtExport(const ExportSource& source);

}  // namespace quirno
