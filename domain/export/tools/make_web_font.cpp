// Build steps for the web page's font, cut from GNU Unifont by fontTools:
//   make_web_font unicodes OUTPUT_TXT      the code points of the 256 code page 437 glyphs, for pyftsubset
//   make_web_font embed FONT_WOFF2 OUTPUT_CPP   the source file holding the font as base64, for a data URI
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "platform/codepage.h"

namespace {

// Written beside the target and renamed into place, so that an interrupted build leaves no half file.
bool WriteWhole(const std::filesystem::path& target, const std::string& text) {
  const std::filesystem::path temporary = target.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out) {
      std::cerr << temporary << ": cannot be written\n";
      return false;
    }
  }
  std::filesystem::rename(temporary, target);
  return true;
}

std::string Base64(const std::string& bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
  }
  if (i + 1 == bytes.size()) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "unicodes" && argc == 3) {
    std::set<char32_t> points;
    for (int code = 0; code < 256; ++code) points.insert(quirno::codepage::ToUnicode(static_cast<std::uint8_t>(code)));
    std::string text;
    char hex[16];
    for (const char32_t u : points) {
      std::snprintf(hex, sizeof hex, "U+%04X\n", static_cast<unsigned>(u));
      text += hex;
    }
    return WriteWhole(argv[2], text) ? 0 : 1;
  }
  if (mode == "embed" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || font.empty()) {
      std::cerr << argv[2] << ": cannot be read\n";
      return 1;
    }
    const std::string digits = Base64(font);
    std::string text =
        "// Made by make_web_font: GNU Unifont's code page 437 glyphs as WOFF2, in base64.\n"
        "#include \"domain/export/web_font.h\"\n\n"
        "namespace quirno::web {\nnamespace {\n\nconstexpr char kDigits[] =\n";
    for (std::size_t at = 0; at < digits.size(); at += 100) text += "    \"" + digits.substr(at, 100) + "\"\n";
    text +=
        ";\n\n}  // namespace\n\nconst std::string_view kUnifontWoff2Base64{kDigits, sizeof kDigits - 1};\n\n"
        "}  // namespace quirno::web\n";
    return WriteWhole(argv[3], text) ? 0 : 1;
  }
  std::cerr << "usage: make_web_font unicodes OUTPUT_TXT | make_web_font embed FONT_WOFF2 OUTPUT_CPP\n";
  return 2;
}
