// The caller's view as a self-contained web page: inline CSS, no script, nothing fetched.
#include "domain/export/web_page.h"

#include <array>
#include <cstdio>

#include "domain/bulletin_form.h"
#include "domain/export/vga_palette.h"
#include "domain/export/web_font.h"
#include "domain/program_config.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace quirno {
namespace {

// The rows fill the page's width (a phone shows all 80 columns); a cell is
// half as wide as it is high, as the font's glyphs are. Where a browser has no
// container units, the cells stay 8 x 16 pixels. Each row is a block of its
// own and its cells run inline in it, so that selected text copies as the
// rows, blanks and all; a run of blanks is one cell --n columns wide.
constexpr std::string_view kStyle =
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}\n"
    "body{margin:0;background:#000}\n"
    ".w{container-type:inline-size}\n"
    ".v{width:640px;font:16px/16px q437,monospace}\n"
    ".v div{height:16px;overflow:hidden;white-space:pre}\n"
    ".v i{display:inline-block;vertical-align:top;width:calc(var(--n,1)*1.25%);height:16px;overflow:hidden;"
    "font-style:normal;text-align:center}\n"
    "@supports (width:1cqw){.v{width:auto;font-size:2.5cqw;line-height:2.5cqw}.v div,.v i{height:2.5cqw}}\n"
    // The VGA shows blinking text for 32 frames at 70 Hz, then hides it as long.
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
    grid += "<div>";
    for (int col = 1; col <= CallerCursor::kCols;) {
      const Cell cell = view.At(row, col);
      ColorPair colors = view.ColorsAt(row, col);
      int span = 1;
      if (Blank(cell.ch)) {
        colors = colors.Steady();  // a blank shows no blinking
        while (col + span <= CallerCursor::kCols && Blank(view.At(row, col + span).ch) &&
               view.ColorsAt(row, col + span).Steady() == colors) {
          ++span;
        }
      }
      used[colors.Attribute()] = true;
      grid += "<i class=" + ClassName(colors.Attribute());
      if (span > 1) grid += " style=--n:" + std::to_string(span);
      grid += '>';
      if (Blank(cell.ch)) {
        grid.append(static_cast<std::size_t>(span), ' ');  // blanks that copy as blanks
      } else {
        AppendHtml(grid, cell.ch);
      }
      grid += "</i>";
      col += span;
    }
    grid += "</div>\n";
  }

  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
  for (unsigned char c : title) AppendHtml(out, c);
  out += "</title>\n<style>\n";
  // GNU Unifont's code page 437 glyphs, so that box lines join and shades keep their dots.
  out += "@font-face{font-family:q437;src:url(data:font/woff2;base64,";
  out += web::kUnifontWoff2Base64;
  out += ") format(\"woff2\")}\n";
  out += kStyle;
  for (int attr = 0; attr < 256; ++attr) {
    if (!used[static_cast<std::size_t>(attr)]) continue;
    const ColorPair colors = ColorPair::FromAttribute(static_cast<std::uint8_t>(attr));
    out += '.' + ClassName(colors.Attribute()) + "{color:" + Hex(vga::kPalette[colors.Foreground()]) +
           ";background:" + Hex(vga::kPalette[colors.Background()]);
    if (colors.Blink()) {
      out += ';';
      out += kBlink;
    }
    out += "}\n";
  }
  out += "</style>\n</head>\n<body>\n<div class=\"w\">\n<div class=\"v\">\n";
  out += grid;
  out += "</div>\n</div>\n</body>\n</html>\n";
  return out;
}

Exported WebPageExport(const ExportSource& source) {
  std::string title(text::TrimBlanksAndZeros(source.form.BulletinName()));
  if (const std::string_view about = text::TrimBlanksAndZeros(source.form.BulletinDescription()); !about.empty()) {
    title += " - ";
    title += about;
  }
  return {WebPage(ComputeCallersView(source.displayFile, source.config), title), {}, {}, {}};
}

}  // namespace quirno
