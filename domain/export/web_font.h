// GNU Unifont's glyphs for the 256 code page 437 characters as a WOFF2 font,
// kept in domain/export/fonts (scripts/make-fonts cuts it again from Debian's
// fonts-unifont): the web page embeds it.
#pragma once

#include <string_view>

namespace quirno::web {

// The font file in base64, ready for a data URI.
extern const std::string_view kUnifontWoff2Base64;

}  // namespace quirno::web
