// Toolkit start-up: display facts, the mouse, and the colour scheme.
#include "toolkit/toolkit.h"

namespace quirno {

void Toolkit::InitScreenContext(ScreenContext& ctx) {
  started_ = true;
  error_ = screen_error::kNone;

  // The console is always an 80 x 25 text screen, in colour or monochrome.
  ctx.screenColumns = Console::kCols;
  ctx.screenRows = Console::kRows;
  ctx.mouseButtons = static_cast<std::int16_t>(ResetMouse());

  const bool mono = console_.Monochrome();
  const bool colourCursor = !mono;
  auto pick = [mono](int colour, int monochrome) { return static_cast<std::int16_t>(mono ? monochrome : colour); };

  ctx.escapeAscii = 27;
  ctx.escapeScan = 1;
  ctx.cursorStart = colourCursor ? 6 : 12;
  ctx.cursorEnd = colourCursor ? 7 : 13;
  ctx.insertCursorStart = colourCursor ? 4 : 5;
  ctx.insertCursorEnd = colourCursor ? 7 : 13;
  ctx.mode = 0;
  ctx.boxStyle = 1;
  ctx.borderAttr = pick(0x34, 7);
  ctx.shadowAttr = pick(8, 8);
  ctx.shadowPosition = 0;
  ctx.textAttr = pick(0x30, 7);
  ctx.highlightAttr = pick(0x4F, 0x70);
  ctx.hotKeyAttr = pick(0x31, 15);
  ctx.titleAttr = pick(0x1F, 15);
  ctx.wrapWidth = 0;
  ctx.tabWidth = 8;
  ctx.disabledAttr = pick(0x38, 7);
  ctx.disabledHighlightAttr = pick(0x47, 0x70);
  ctx.barAttr = pick(0x30, 7);
  ctx.barHighlightAttr = pick(0x4F, 0x70);
  ctx.barHotKeyAttr = pick(0x34, 15);
  ctx.helpRow = 25;
  ctx.helpAttr = pick(0x30, 7);
  ctx.numberFill = 176;
  ctx.errorSound = 11;
  ctx.shadowWidth = 2;
  ctx.shadowHeight = 1;
  ctx.clickOutsideExits = 0;

  // The pointer's range is the whole screen. A terminal cannot confine its
  // pointer; the console keeps positions on the grid by itself.
  if (mouse_present_) ctx.SetRect(1, 1, ctx.screenRows, ctx.screenColumns);
  defaults_ = ctx;
}

int Toolkit::ResetMouse() {
  if (mouse_found_) return mouse_buttons_;
  mouse_shown_ = false;
  mouse_found_ = true;
  if (!console_.HasMouse()) {
    mouse_present_ = false;
    mouse_buttons_ = 0;
    return 0;
  }
  mouse_present_ = true;
  mouse_buttons_ = 2;
  return mouse_buttons_;
}

void Toolkit::HideMouse() {
  if (mouse_present_) mouse_shown_ = false;
}

void Toolkit::ShowMouse() {
  if (mouse_present_) mouse_shown_ = true;
}

}  // namespace quirno
