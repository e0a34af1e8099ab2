// The web page: self-contained, titled, its glyphs escaped, 80 columns a row,
// blinking cells animated. (Headless Chromium checks the colours it shows.)
#include "domain/export/web_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "domain/bulletin_writer.h"
#include "domain/export/export.h"
#include "domain/export_test_forms.h"

namespace quirno {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

TEST(WebPage, NeedsNothingFromOutside) {
  for (const test::ExportForm& f : test::ExportForms()) {
    SCOPED_TRACE(f.name);
    const std::string html = Lower(ExportBulletin(ExportFormat::kWebPage, f.form, ProgramConfig::Defaults(), "").bytes);
    EXPECT_EQ(html.rfind("<!doctype html>", 0), 0u);
    // The one url( is the font's, a data URI.
    EXPECT_EQ(html.find("url("), html.find("url(data:font/woff2;base64,"));
    EXPECT_EQ(html.find("url(", html.find("url(") + 1), std::string::npos);
    for (const char* outside : {"<script", "src=", "href=", "@import", "http:", "https:", "<link"}) {
      EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
  }
}

TEST(WebPage, TitleAndGlyphsAreEscapedUnicode) {
  const std::string html =
      ExportBulletin(ExportFormat::kWebPage, test::ExportForms().front().form, ProgramConfig::Defaults(), "").bytes;
  EXPECT_NE(html.find("<title>NEWS - News &amp; notes &lt;today&gt;</title>"), std::string::npos);

  const CallersView view =
      ComputeCallersView("@1F@<&>" + test::Glyph(201) + test::Glyph(1) + "\r\n", ProgramConfig::Defaults());
  const std::string page = WebPage(view, "A\x82");
  EXPECT_NE(page.find("<title>A\u00e9</title>"), std::string::npos);
  EXPECT_NE(page.find(">&lt;</i><i class=a1F>&amp;</i><i class=a1F>&gt;</i><i class=a1F>\u2554</i>"
                      "<i class=a1F>\u263a</i>"),
            std::string::npos);
}

TEST(WebPage, EveryRowHoldsEightyColumnsAndBlinkingTextBlinks) {
  const ProgramConfig config = ProgramConfig::Defaults();
  for (const test::ExportForm& f : test::ExportForms()) {
    SCOPED_TRACE(f.name);
    const CallersView view = ComputeCallersView(BulletinText(f.form), config);
    const std::string html = WebPage(view, "t");
    const std::size_t begin = html.find("<div class=\"v\">\n") + 16, end = html.find("</div>\n</div>\n</body>");
    const std::string grid = html.substr(begin, end - begin);
    int rows = 0;
    for (std::size_t at = 0; at < grid.size();) {
      const std::size_t eol = grid.find('\n', at);
      const std::string row = grid.substr(at, eol - at);
      EXPECT_TRUE(row.starts_with("<div><i ") && row.ends_with("</i></div>")) << row;  // a block a row
      int columns = 0;
      constexpr std::string_view kCell = "<i class=a", kSpan = " style=--n:";
      for (std::size_t i = row.find(kCell); i != std::string::npos; i = row.find(kCell, i + 1)) {
        const std::size_t after = i + kCell.size() + 2;  // two hexadecimal digits of the attribute
        columns += row.compare(after, kSpan.size(), kSpan) == 0 ? std::stoi(row.substr(after + kSpan.size())) : 1;
      }
      EXPECT_EQ(columns, 80) << "row " << rows + 1;
      ++rows;
      at = eol + 1;
    }
    EXPECT_EQ(rows, view.rows);
  }
  const std::string blinking = WebPage(ComputeCallersView("@9E@x  \r\n", config), "t");
  EXPECT_NE(blinking.find(".a9E{color:#FFFF55;background:#0000AA;animation:k"), std::string::npos);
  EXPECT_NE(blinking.find(".a1E{color:#FFFF55;background:#0000AA}"), std::string::npos);  // its blanks do not blink
  EXPECT_NE(blinking.find("@keyframes k{50%{color:transparent}}"), std::string::npos);
}

// The page shows every control character as its true glyph and holds no control byte but its line ends.
TEST(WebPage, ControlCharactersKeepTheirTrueGlyphs) {
  std::string line;
  for (int c = 1; c < 32; ++c) {
    if (c != 26) line += static_cast<char>(c);
  }
  line += '\x7f';
  const std::string page = WebPage(ComputeCallersView(line + "\r\n", ProgramConfig::Defaults()), "t");
  for (const char* glyph : {"\u263a", "\u2022", "\u25d8", "\u25cb", "\u25d9", "\u2642", "\u2640", "\u266a", "\u266b",
                            "\u263c", "\u25c4", "\u203c", "\u2191", "\u2190", "\u2302"}) {
    EXPECT_NE(page.find(std::string("<i class=a07>") + glyph + "</i>"), std::string::npos) << glyph;
  }
  for (const char c : page) EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\n') << int(c);
}

}  // namespace
}  // namespace quirno
