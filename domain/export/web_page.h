// The caller's view as one self-contained HTML5 page (.HTM): a grid of 80
// columns in the VGA palette, code page 437 shown as its Unicode glyphs.
#pragma once

#include <string>
#include <string_view>

#include "domain/callers_view.h"

namespace quirno {

// title: code page 437 text for the page's title.
std::string WebPage(const CallersView& view, std::string_view title);

}  // namespace quirno
