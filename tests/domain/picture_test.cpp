// The picture, decoded again with libpng: 640 x 16n pixels, and in every cell
// a background pixel and a foreground pixel in the cell's VGA colours.
#include "domain/export/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/export/vga_font.h"
#include "domain/export/vga_palette.h"
#include "domain/export_test_forms.h"

namespace quirno {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<png_byte> rgb;
  vga::Rgb At(int x, int y) const {
    const std::size_t i =
        3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Decoded Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << "not a PNG: " << image.message;
    return d;
  }
  image.format = PNG_FORMAT_RGB;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) ADD_FAILURE() << image.message;
  return d;
}

class PictureOf : public ::testing::TestWithParam<test::ExportForm> {};

TEST_P(PictureOf, EveryCellInItsVgaColours) {
  const CallersView view = ComputeCallersView(BulletinText(GetParam().form), ProgramConfig::Defaults());
  const Exported png = Picture(view);
  ASSERT_TRUE(png.ok()) << png.error;
  const Decoded d = Decode(png.bytes);
  ASSERT_EQ(d.width, 640);
  ASSERT_EQ(d.height, 16 * view.rows);
  int wrong = 0;
  for (int row = 1; row <= view.rows && wrong < 5; ++row) {
    for (int col = 1; col <= 80 && wrong < 5; ++col) {
      const std::uint8_t attr = view.BoardAttr(row, col);  // blinking cells in their "on" phase
      const std::uint8_t* glyph = vga::kGlyphs[view.At(row, col).ch];
      bool seenFg = false, seenBg = false;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool ink = (glyph[y] >> (7 - x)) & 1;
          if (ink ? seenFg : seenBg) continue;
          const vga::Rgb want = vga::kPalette[ink ? attr & 15 : (attr >> 4) & 7];
          const vga::Rgb got = d.At((col - 1) * 8 + x, (row - 1) * 16 + y);
          (ink ? seenFg : seenBg) = true;
          if (!(got == want)) {
            ++wrong;
            ADD_FAILURE() << "row " << row << ", column " << col << (ink ? " foreground" : " background");
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PictureOf, ::testing::ValuesIn(test::ExportForms()),
                         [](const auto& info) { return info.param.name; });

TEST(VgaFont, HasEveryCodePage437Glyph) {
  auto ink = [](int code) {
    int n = 0;
    for (int y = 0; y < 16; ++y) n += __builtin_popcount(vga::kGlyphs[code][y]);
    return n;
  };
  EXPECT_EQ(ink(' '), 0);
  EXPECT_EQ(ink(0), 0);
  EXPECT_EQ(ink(255), 0);       // no-break space
  EXPECT_EQ(ink(219), 8 * 16);  // full block
  EXPECT_EQ(ink(223), 8 * 8);   // upper half block
  for (int code = 1; code < 255; ++code) {
    if (code == ' ') continue;
    EXPECT_GT(ink(code), 0) << "code " << code;
  }
  EXPECT_EQ(vga::kGlyphs[196][7], 0xFF);                      // the horizontal line runs through the whole cell
  EXPECT_EQ(vga::kPalette[6], (vga::Rgb{0xAA, 0x55, 0x00}));  // brown
}

}  // namespace
}  // namespace quirno
