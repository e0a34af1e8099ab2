// Placeholder until this module is built.
#include "entry/input.h"

namespace quirno {
void EditField(Toolkit&, std::int16_t, int, std::string&, int, int, int, int& exitCode, int, int, int, int) { exitCode = 7; }
FixedPoint EditNumber(Toolkit&, std::int16_t, int, int, FixedPoint, FixedPoint, FixedPoint& value, int, int, int& exitCode, int, int, int, int) { exitCode = 7; return value; }
std::int16_t BitIsSet(std::int16_t w, int b) { const int m = 1 << (b > 15 ? 15 : b); return (w & m) == m ? -1 : 0; }
std::int16_t SetBit(std::int16_t w, int b) { return static_cast<std::int16_t>(w | (1 << (b > 15 ? 15 : b))); }
std::int16_t ClearBit(std::int16_t w, int b) { return static_cast<std::int16_t>(w & ~(1 << (b > 15 ? 15 : b))); }
}  // namespace quirno
