// The caller's view as a picture (.PNG): 8 x 16 pixels a cell in the VGA palette.
#pragma once

#include "domain/callers_view.h"
#include "domain/export/exported.h"

namespace quirno {

// 640 pixels wide, 16 per row high; blinking cells drawn with their text shown.
Exported Picture(const CallersView& view);

// The format table's encoder.
Exported PictureExport(const ExportSource& source);

}  // namespace quirno
