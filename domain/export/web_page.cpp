// The caller's view as a self-contained web page: inline CSS, no script, nothing fetched.
#include "domain/export/web_page.h"

#include <array>
#include <cstdio>

#include "domain/export/vga_palette.h"
#include "platform/codepage.h"

namespace quirno {
namespace {

// The VGA shows blinking text for 32 frames at 70 Hz, then hides it as long.
constexpr std::string_view kStyle =
    "body{margin:0;background:#000}\n"
    ".v{display:grid;grid-template-columns:repeat(80,8px);grid-auto-rows:16px;width:640px;"
    "font:13px/16px \"Px437 IBM VGA 8x16\",\"Perfect DOS VGA 437\",\"DejaVu Sans Mono\",monospace}\n"
    ".v i{font-style:normal;overflow:hidden;white-space:pre;text-align:center}\n"
    "@keyframes k{50%{color:transparent}}\n";
constexpr std::string_view kBlink = "animation:k .914s step-end infinite";

void AppendHtml(std::string& out, std::uint8_t code) {
  switch (code) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    default:
      codepage::AppendUtf8(out, codepage::ToUnicode(code));
  }
}

std::string Hex(const vga::Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

std::string ClassName(std::uint8_t attr) {
  char text[4];
  std::snprintf(text, sizeof text, "a%02X", attr);
  return text;
}

bool Blank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

}  // namespace

std::string WebPage(const CallersView& view, std::string_view title) {
  std::array<bool, 256> used{};
  std::string grid;
  for (int row = 1; row <= view.rows; ++row) {
    for (int col = 1; col <= CallerCursor::kCols;) {
      const Cell cell = view.At(row, col);
      std::uint8_t attr = view.BoardAttr(row, col);
      int span = 1;
      if (Blank(cell.ch)) {
        attr &= 0x7F;  // a blank shows no blinking
        while (col + span <= CallerCursor::kCols && Blank(view.At(row, col + span).ch) &&
               (view.BoardAttr(row, col + span) & 0x7F) == attr) {
          ++span;
        }
      }
      used[attr] = true;
      grid += "<i class=" + ClassName(attr);
      if (span > 1) grid += " style=\"grid-column:span " + std::to_string(span) + "\"";
      grid += '>';
      if (!Blank(cell.ch)) AppendHtml(grid, cell.ch);
      grid += "</i>";
      col += span;
    }
    grid += '\n';
  }

  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  for (unsigned char c : title) AppendHtml(out, c);
  out += "</title>\n<style>\n";
  out += kStyle;
  for (int attr = 0; attr < 256; ++attr) {
    if (!used[static_cast<std::size_t>(attr)]) continue;
    out += '.' + ClassName(static_cast<std::uint8_t>(attr)) + "{color:" + Hex(vga::kPalette[attr & 15]) +
           ";background:" + Hex(vga::kPalette[(attr >> 4) & 7]);
    if (attr & 0x80) {
      out += ';';
      out += kBlink;
    }
    out += "}\n";
  }
  out += "</style>\n</head>\n<body>\n<div class=\"v\">\n";
  out += grid;
  out += "</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace quirno
