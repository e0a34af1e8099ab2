// Placeholder until this module is built.
#include "toolkit/mscbar.h"

namespace quirno {
void ScrollBar(Toolkit&, ScreenContext&, int, std::int16_t&, std::int16_t&) {}
}  // namespace quirno
