// Build step: writes the source file of the code page 437 glyphs, taken from GNU Unifont's unifont.hex.
//   make_vga_font UNIFONT_HEX OUTPUT_CPP
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "platform/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_vga_font UNIFONT_HEX OUTPUT_CPP\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read (Debian package unifont)\n";
    return 1;
  }
  // Each line: the code point in hexadecimal, a colon, the bitmap in hexadecimal
  // (32 digits for a glyph 8 pixels wide, 64 for 16).
  std::map<char32_t, std::string> wanted;
  for (int code = 0; code < 256; ++code) wanted[quirno::codepage::ToUnicode(static_cast<std::uint8_t>(code))];
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    const unsigned long codePoint = std::strtoul(line.c_str(), &end, 16);
    if (end != line.c_str() + colon) continue;
    const auto it = wanted.find(static_cast<char32_t>(codePoint));
    if (it != wanted.end()) it->second = line.substr(colon + 1);
  }

  const std::filesystem::path target(argv[2]);
  const std::filesystem::path temporary = target.string() + ".part";
  {
    std::ofstream out(temporary);
    out << "// Made by make_vga_font from GNU Unifont's unifont.hex: the code page 437 glyphs.\n"
           "#include \"domain/export/vga_font.h\"\n\n"
           "namespace quirno::vga {\n\n"
           "const std::uint8_t kGlyphs[256][kGlyphHeight] = {\n";
    for (int code = 0; code < 256; ++code) {
      const char32_t u = quirno::codepage::ToUnicode(static_cast<std::uint8_t>(code));
      std::string bits = wanted[u];
      while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
      if (bits.size() != 32) {
        std::cerr << argv[1] << ": no 8 x 16 glyph for U+" << std::hex << static_cast<unsigned>(u)
                  << " (code page 437 character " << std::dec << code << ")\n";
        return 1;
      }
      out << "    {";
      for (int row = 0; row < 16; ++row) out << (row ? "," : "") << "0x" << bits.substr(2 * row, 2);
      out << "},  // " << code << "\n";
    }
    out << "};\n\n}  // namespace quirno::vga\n";
    if (!out) {
      std::cerr << temporary << ": cannot be written\n";
      return 1;
    }
  }
  std::filesystem::rename(temporary, target);
  return 0;
}
