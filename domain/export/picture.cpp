// The caller's view drawn with the built-in glyphs and written as a PNG with libpng.
#include "domain/export/picture.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "domain/export/vga_font.h"
#include "domain/export/vga_palette.h"

namespace quirno {
namespace {

constexpr int kWidth = CallerCursor::kCols * vga::kGlyphWidth;

// libpng reports failures by calling back; the message is kept and control
// returns to the setjmp in Encode.
struct Sink {
  std::string bytes;
  std::string error;
  std::jmp_buf jump;
};

void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  sink->error = message ? message : "unknown error";
  std::longjmp(sink->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->bytes.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    full = true;
  }
  if (full) png_error(png, "out of memory");  // outside the handler: it jumps away
}

void OnFlush(png_structp) {}

// Four bits a pixel, two pixels a byte, the palette index of each.
std::vector<png_byte> Pixels(const CallersView& view) {
  const std::size_t stride = kWidth / 2;
  std::vector<png_byte> pixels(stride * static_cast<std::size_t>(view.rows) * vga::kGlyphHeight, 0);
  for (int row = 1; row <= view.rows; ++row) {
    for (int col = 1; col <= CallerCursor::kCols; ++col) {
      const ColorPair colors = view.ColorsAt(row, col);
      const int fg = colors.Foreground(), bg = colors.Background();
      const std::uint8_t* glyph = vga::kGlyphs[view.At(row, col).ch];
      for (int y = 0; y < vga::kGlyphHeight; ++y) {
        png_byte* line = pixels.data() + stride * static_cast<std::size_t>((row - 1) * vga::kGlyphHeight + y);
        for (int x = 0; x < vga::kGlyphWidth; ++x) {
          const int index = (glyph[y] & (0x80 >> x)) ? fg : bg;
          const int px = (col - 1) * vga::kGlyphWidth + x;
          line[px / 2] = static_cast<png_byte>(line[px / 2] | (px % 2 ? index : index << 4));
        }
      }
    }
  }
  return pixels;
}

// Only plain data lives between setjmp and the libpng calls, so the jump back
// skips no destructor.
bool Encode(Sink& sink, int height, png_byte* pixels, const PictureSettings& settings) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  if (!png) {
    sink.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink.error = "out of memory";
    return false;
  }
  if (setjmp(sink.jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = png_color{vga::kPalette[static_cast<std::size_t>(i)].r, vga::kPalette[static_cast<std::size_t>(i)].g,
                           vga::kPalette[static_cast<std::size_t>(i)].b};
  }
  png_set_write_fn(png, &sink, OnWrite, OnFlush);
  png_set_IHDR(png, info, kWidth, static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_compression_level(png, settings.level);
  png_set_compression_strategy(png, settings.strategy);
  png_set_compression_mem_level(png, settings.memLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * (kWidth / 2));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Exported Picture(const CallersView& view, const PictureSettings& settings) {
  Exported result;
  if (view.rows <= 0) {
    result.error = "PNG: the bulletin has no rows";
    return result;
  }
  std::vector<png_byte> pixels = Pixels(view);
  Sink sink;
  if (!Encode(sink, view.rows * vga::kGlyphHeight, pixels.data(), settings)) {
    result.error = "PNG: " + sink.error;
    return result;
  }
  result.bytes = std::move(sink.bytes);
  return result;
}

Exported PictureExport(const ExportSource& source) {
  return Picture(ComputeCallersView(source.displayFile, source.config));
}

}  // namespace quirno
