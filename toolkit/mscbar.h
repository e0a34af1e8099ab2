// A vertical scroll bar on the left or right border of a window.
#pragma once

#include <cstdint>

#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// side 2 = left border column, 3 = right border column. A negative position
// only draws the bar for its absolute value; 0 or positive draws it and
// follows the mouse while a button is down, leaving the new position.
void ScrollBar(Toolkit& tk, ScreenContext& ctx, int side, std::int16_t& count, std::int16_t& position);

enum class BarSide { Left = 2, Right = 3 };
// Draws the bar on the window's border for `position` of `count` (both from 1).
void DrawScrollBar(Toolkit& tk, Rect window, BarSide side, int count, int position);
// Draws the bar and follows the mouse while its left button is held; returns the new position.
int TrackScrollBar(Toolkit& tk, Rect window, BarSide side, int count, int position);

}  // namespace quirno
