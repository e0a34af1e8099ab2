// The program's two colours for labels and values, and for frames and hint lines.
#pragma once

#include "toolkit/screen_context.h"

namespace quirno {

struct Theme {
  TextAttribute normal = 0x30;  // black on cyan
  TextAttribute accent = 0x34;  // red on cyan
};

}  // namespace quirno
