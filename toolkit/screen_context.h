// The toolkit's shared record: screen facts, the rectangle operated on, box
// style and shadow, colour scheme, the last key or mouse event, menu state,
// editor settings and the multi-use parameters.
#pragma once

#include <cstdint>

namespace quirno {

using TextAttribute = std::uint8_t;

struct ScreenContext {
  // The event fields (shiftState to rightButton, mouseRaw) are filled only by
  // the poll through a context in toolkit/compat; the program reads InputEvent.
  std::int16_t shiftState = 0;
  std::int16_t scanCode = 0;   // while a mouse button is down: the mouse column
  std::int16_t asciiCode = 0;  // while a mouse button is down: the mouse row
  std::int16_t leftButton = 0;
  std::int16_t rightButton = 0;
  std::int16_t escapeAscii = 0;
  std::int16_t escapeScan = 0;
  std::int16_t cursorStart = 0, cursorEnd = 0;
  std::int16_t insertCursorStart = 0, insertCursorEnd = 0;
  std::int16_t screenRows = 0;
  std::int16_t screenColumns = 0;
  std::int16_t mouseButtons = 0;
  std::int16_t mode = 0;
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::int16_t boxStyle = 0;
  std::int16_t borderAttr = 0;
  std::int16_t shadowAttr = 0;
  std::int16_t shadowPosition = 0;
  std::int16_t textAttr = 0;
  std::int16_t highlightAttr = 0;
  std::int16_t hotKeyAttr = 0;
  std::int16_t titleAttr = 0;
  std::int16_t wrapWidth = 0;
  std::int16_t count = 0;
  std::int16_t tabWidth = 0;
  std::int16_t disabledAttr = 0;
  std::int16_t disabledHighlightAttr = 0;
  std::int16_t barAttr = 0;
  std::int16_t barHighlightAttr = 0;
  std::int16_t barHotKeyAttr = 0;
  std::int16_t helpRow = 0;
  std::int16_t helpAttr = 0;
  std::int16_t menu = 0, item = 0;
  std::int16_t saveHandle = 0;  // 0 = none: SaveRegion makes a new buffer
  std::int16_t numberFill = 0;
  std::int16_t errorSound = 0;
  std::int16_t param1 = 0, param2 = 0, param3 = 0, param4 = 0;
  std::int16_t shadowWidth = 0, shadowHeight = 0;
  std::int16_t mouseRaw = 0;
  std::int16_t clickOutsideExits = 0;
  std::int16_t fieldLength = 0;
  std::int16_t lastSaveSize = 0;

  // Sets the rectangle operated on.
  void SetRect(int t, int l, int b, int r) {
    top = static_cast<std::int16_t>(t);
    left = static_cast<std::int16_t>(l);
    bottom = static_cast<std::int16_t>(b);
    right = static_cast<std::int16_t>(r);
  }
};

// A rectangle for the mouse hit test: first row, last row, first column, last column.
struct HitZone {
  std::int16_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
};

}  // namespace quirno
