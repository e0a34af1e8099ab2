// The caller's view as one self-contained HTML5 page (.HTM): a grid of 80
// columns in the VGA palette that fills the window's width, code page 437
// shown as its Unicode glyphs in an embedded font.
#pragma once

#include <string>
#include <string_view>

#include "domain/callers_view.h"
#include "domain/export/exported.h"

namespace quirno {

// title: code page 437 text for the page's title.
std::string WebPage(const CallersView& view, std::string_view title);

// The format table's encoder: titled with the form's name and description.
Exported WebPageExport(const ExportSource& source);

}  // namespace quirno
