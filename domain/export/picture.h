// The caller's view as a picture (.PNG): 8 x 16 pixels a cell in the VGA palette.
#pragma once

#include "domain/callers_view.h"
#include "domain/export/exported.h"

namespace quirno {

// How libpng packs the rows: zlib's level and strategy and the row filters
// (PNG_FILTER_* bits). The default is libpng's own: bench/picture_bench
// measures every other level, strategy and filter, and none that costs less
// keeps the files as small.
struct PictureSettings {
  int level = 6;
  int strategy = 0;    // Z_DEFAULT_STRATEGY
  int filters = 0x08;  // PNG_FILTER_NONE
  int memLevel = 8;    // zlib's default
};

// 640 pixels wide, 16 per row high; blinking cells drawn with their text shown.
Exported Picture(const CallersView& view, const PictureSettings& settings = {});

// The format table's encoder.
Exported PictureExport(const ExportSource& source);

}  // namespace quirno
