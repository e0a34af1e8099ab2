// The exported web page in a real browser: headless Chromium takes a screenshot
// of the .HTM, and every cell shows the caller's view's colours there.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/vga_font.h"
#include "domain/export/vga_palette.h"
#include "domain/export/web_page.h"
#include "domain/export_test_forms.h"
#include "platform/codepage.h"
#include "support/test_support.h"

namespace quirno {
namespace {

std::string Chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

struct Screenshot {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
  vga::Rgb At(int x, int y) const {
    const std::size_t i =
        3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Screenshot ReadPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Screenshot s;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return s;
  image.format = PNG_FORMAT_RGB;
  s.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) {
    s.width = static_cast<int>(image.width);
    s.height = static_cast<int>(image.height);
  }
  return s;
}

std::string Text(const vga::Rgb& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Four forms that hold every colour, blinking, both box kinds and the pause row.
std::vector<test::ExportForm> ScreenshotForms() {
  std::vector<test::ExportForm> forms;
  for (const test::ExportForm& f : test::ExportForms()) {
    if (f.name == "AllForegrounds" || f.name == "BlinkAndBrightBackgrounds" || f.name == "DoubleBoxClearAndPause" ||
        f.name == "CharacterBoxPauseOnly") {
      forms.push_back(f);
    }
  }
  return forms;
}

class WebPageInChromium : public ::testing::TestWithParam<test::ExportForm> {};

TEST_P(WebPageInChromium, EveryCellShowsTheCallersViewsColours) {
  const std::string chromium = Chromium();
  ASSERT_FALSE(chromium.empty()) << "Chromium is not installed (scripts/deps.sh test installs it)";

  const ProgramConfig config = ProgramConfig::Defaults();
  {
    const test::ExportForm& f = GetParam();
    const CallersView view = ComputeCallersView(BulletinText(f.form), config);
    test::TempDir dir;
    dir.Write("NEWS.HTM", WebPage(view, "NEWS"));
    std::filesystem::create_directory(dir.path() / "profile");
    // Headless windows below about 150 pixels show less than their height: the
    // window is never made smaller than 256, and only the grid is looked at.
    const int height = std::max(16 * view.rows, 256);
    const std::string command = "timeout 120 " + chromium +
                                " --headless --disable-gpu --no-first-run --disable-background-networking"
                                " --disable-component-update --disable-sync --hide-scrollbars"
                                " --force-color-profile=srgb" +
                                std::string(geteuid() == 0 ? " --no-sandbox" : "") +
                                " --user-data-dir=" + test::ShellQuoted((dir.path() / "profile").string()) +
                                " --screenshot=" + test::ShellQuoted((dir.path() / "shot.png").string()) +
                                " --window-size=640," + std::to_string(height) + " " +
                                test::ShellQuoted("file://" + (dir.path() / "NEWS.HTM").string()) + " >" +
                                test::ShellQuoted((dir.path() / "chromium.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << dir.Read("chromium.log");
    const Screenshot shot = ReadPng(dir.Read("shot.png"));
    ASSERT_EQ(shot.width, 640) << dir.Read("chromium.log");
    ASSERT_EQ(shot.height, height);

    // Blanks show their background everywhere, letters and digits above
    // their tops; a full block shows its foreground at its centre, whatever
    // font the browser picks.
    int wrong = 0, checked = 0;
    auto expect = [&](int row, int col, int x, int y, const vga::Rgb& want) {
      const vga::Rgb got = shot.At((col - 1) * 8 + x, (row - 1) * 16 + y);
      ++checked;
      if (!(got == want)) {
        ++wrong;
        ADD_FAILURE() << "row " << row << ", column " << col << ": want " << Text(want) << ", got " << Text(got);
      }
    };
    for (int row = 1; row <= view.rows && wrong < 5; ++row) {
      for (int col = 1; col <= 80 && wrong < 5; ++col) {
        const Cell c = view.At(row, col);
        const std::uint8_t attr = view.BoardAttr(row, col);
        const vga::Rgb fg = vga::kPalette[attr & 15], bg = vga::kPalette[(attr >> 4) & 7];
        if (c.ch == ' ' || c.ch == 0 || c.ch == 255) {
          expect(row, col, 4, 8, bg);
        } else if (std::isalnum(c.ch)) {
          expect(row, col, 1, 1, bg);
        } else if (c.ch == 219 && !(attr & 0x80)) {  // a blinking block may be in its "off" phase
          expect(row, col, 4, 8, fg);
        }
      }
    }
    EXPECT_GT(checked, 80 * view.rows / 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WebPageInChromium, ::testing::ValuesIn(ScreenshotForms()),
                         [](const auto& info) { return info.param.name; });

// Headless Chromium on a file in `dir`, its output in chromium.log; "" or the failure.
std::string RunChromium(const test::TempDir& dir, const std::string& what, int width, int height,
                        const std::string& page) {
  std::filesystem::create_directories(dir.path() / "profile");
  const std::string command = "timeout 120 " + Chromium() +
                              " --headless --disable-gpu --no-first-run --disable-background-networking"
                              " --disable-component-update --disable-sync --hide-scrollbars"
                              " --force-color-profile=srgb" +
                              std::string(geteuid() == 0 ? " --no-sandbox" : "") +
                              " --user-data-dir=" + test::ShellQuoted((dir.path() / "profile").string()) + " " + what +
                              " --window-size=" + std::to_string(width) + "," + std::to_string(height) + " " +
                              test::ShellQuoted("file://" + (dir.path() / page).string()) + " >" +
                              test::ShellQuoted((dir.path() / "chromium.log").string()) + " 2>&1";
  return std::system(command.c_str()) == 0 ? "" : command + "\n" + dir.Read("chromium.log");
}

// Every glyph pixel that is set (or clear) along with all its neighbours
// within `reach` shows the cell's foreground (or background) at its centre,
// with the grid scaled to `width`: each cell width / 80 wide, twice as high.
int CellsShownWrongly(const Screenshot& shot, const CallersView& view, int width, int reach) {
  const double cell = width / 80.0;
  const double pixel = cell / vga::kGlyphWidth;
  int wrong = 0;
  auto on = [](std::uint8_t ch, int x, int y) { return (vga::kGlyphs[ch][y] >> (7 - x) & 1) != 0; };
  for (int row = 1; row <= view.rows && wrong < 5; ++row) {
    for (int col = 1; col <= 80 && wrong < 5; ++col) {
      const Cell c = view.At(row, col);
      const std::uint8_t attr = view.BoardAttr(row, col);
      const bool blank = c.ch == ' ' || c.ch == 0 || c.ch == 255;
      for (int y = reach; y < vga::kGlyphHeight - reach && wrong < 5; ++y) {
        for (int x = reach; x < vga::kGlyphWidth - reach; ++x) {
          const bool set = !blank && on(c.ch, x, y);
          bool alike = true;
          for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) alike = alike && (!blank && on(c.ch, x + dx, y + dy)) == set;
          }
          if (!alike || (set && (attr & 0x80))) continue;  // a blinking glyph may be in its "off" phase
          const vga::Rgb want = vga::kPalette[set ? attr & 15 : (attr >> 4) & 7];
          const int sx = static_cast<int>((col - 1) * cell + (x + 0.5) * pixel);
          const int sy = static_cast<int>((row - 1) * 2 * cell + (y + 0.5) * pixel);
          if (!(shot.At(sx, sy) == want)) {
            ++wrong;
            ADD_FAILURE() << "width " << width << ", row " << row << ", column " << col << ", glyph pixel " << x << ","
                          << y << ": want " << Text(want) << ", got " << Text(shot.At(sx, sy));
            break;
          }
        }
      }
    }
  }
  return wrong;
}

// Select all and copy: the rows come out as lines, every blank kept, the
// glyphs as the caller's view shows them.
TEST(WebPageInChromium, SelectedTextCopiesAsTheRowsWithTheirBlanks) {
  ASSERT_FALSE(Chromium().empty()) << "Chromium is not installed (scripts/deps.sh installs it)";
  const BulletinForm form = test::BaseExportForm(
      {"Hello TAVIN", "  two  blanks   and three", "", "@1E@\xc9\xcd\xbb @9F@blinks@07@ \xb0\xb1\xb2 &<>"}, 3);
  const CallersView view = ComputeCallersView(BulletinText(form), ProgramConfig::Defaults());
  std::string want;
  for (int row = 1; row <= view.rows; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t ch = view.At(row, col).ch;
      codepage::AppendUtf8(want, ch == 0 || ch == 255 ? U' ' : codepage::ToUnicode(ch));
    }
    if (row < view.rows) want += '\n';
  }
  test::TempDir dir;
  const std::string page = WebPage(view, "NEWS");
  // What the clipboard would get, put on the page percent-encoded for --dump-dom.
  const std::string copy =
      "<script>document.execCommand('selectAll');const t=getSelection().toString();"
      "document.body.innerHTML='<p id=copied>'+encodeURIComponent(t)+'</p>'</script>";
  dir.Write("COPY.HTM", page.substr(0, page.rfind("</body>")) + copy + "</body></html>\n");
  ASSERT_EQ(RunChromium(dir, "--dump-dom", 1280, 800, "COPY.HTM"), "");
  const std::string dom = dir.Read("chromium.log");
  const std::size_t at = dom.find("id=\"copied\">");
  ASSERT_NE(at, std::string::npos) << dom;
  const std::string encoded = dom.substr(at + 12, dom.find('<', at) - at - 12);
  std::string copied;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      copied += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      copied += encoded[i];
    }
  }
  while (!copied.empty() && copied.back() == '\n') copied.pop_back();
  EXPECT_EQ(copied, want);
}

// A phone and a desktop: the grid fills the window's width, all 80 columns
// shown without a horizontal scroll, drawn with the embedded font's glyphs.
class WebPageWidthInChromium : public ::testing::TestWithParam<int> {};

TEST_P(WebPageWidthInChromium, TheGridFillsTheWindowsWidth) {
  ASSERT_FALSE(Chromium().empty()) << "Chromium is not installed (scripts/deps.sh installs it)";
  BulletinForm form = test::BaseExportForm({"@1E@" + std::string(20, '\xdb') + "@07@ \xb0\xb1\xb2 \xc4\xc5\xb3 Hello!",
                                            "@9F@ blinks @4E@\xc9\xcd\xbb\xc8\xcd\xbc @70@ dark on grey"},
                                           3);
  const CallersView view = ComputeCallersView(BulletinText(form), ProgramConfig::Defaults());
  {
    const int width = GetParam();
    test::TempDir dir;
    const std::string page = WebPage(view, "NEWS");
    dir.Write("NEWS.HTM", page);
    const int height = std::max(width * view.rows / 40 + 1, 256);
    ASSERT_EQ(RunChromium(dir, "--screenshot=" + test::ShellQuoted((dir.path() / "shot.png").string()), width, height,
                          "NEWS.HTM"),
              "");
    const Screenshot shot = ReadPng(dir.Read("shot.png"));
    ASSERT_EQ(shot.width, width) << dir.Read("chromium.log");
    EXPECT_EQ(CellsShownWrongly(shot, view, width, width < 640 ? 2 : 1), 0);

    // The same page with a script that paints the page below the grid green
    // when nothing is wider than the window, red when it scrolls sideways.
    const std::string probe =
        "<script>const e=document.documentElement;document.body.style.background="
        "e.scrollWidth>e.clientWidth?'#f00':'#0f0'</script>";
    dir.Write("PROBE.HTM", page.substr(0, page.rfind("</body>")) + probe + "</body></html>\n");
    ASSERT_EQ(RunChromium(dir, "--screenshot=" + test::ShellQuoted((dir.path() / "probe.png").string()), width, height,
                          "PROBE.HTM"),
              "");
    const Screenshot probed = ReadPng(dir.Read("probe.png"));
    ASSERT_EQ(probed.height, height) << dir.Read("chromium.log");
    EXPECT_EQ(Text(probed.At(0, height - 1)), Text({0, 255, 0}));
  }
}
// A phone and a desktop.
INSTANTIATE_TEST_SUITE_P(Widths, WebPageWidthInChromium, ::testing::Values(390, 1280),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

}  // namespace
}  // namespace quirno
