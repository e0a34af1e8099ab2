// The input poll through a context's event fields and key texts.
#include <algorithm>

#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

constexpr std::uint8_t kLeft = 1, kRight = 2;

}  // namespace

int ReadInputState(Toolkit& tk, ScreenContext& ctx) {
  ctx.shiftState = 0;
  tk.AwaitInput();
  Console& console = tk.console();
  if (console.KeyWaiting()) {
    const KeyPress k = Toolkit::Reported(console.PeekKey(), console.ShiftState());
    ctx.scanCode = k.scan;
    ctx.asciiCode = k.ascii;
    ctx.shiftState = k.shift;
    ctx.leftButton = ctx.rightButton = ctx.mouseRaw = 0;
    return 2;
  }
  ctx.scanCode = ctx.asciiCode = 0;
  ctx.leftButton = ctx.rightButton = 0;
  if (!tk.MousePresent()) return 0;
  return ReadMouseState(tk, ctx) & (kLeft | kRight) ? 1 : 0;
}

std::int16_t ReadMouseState(Toolkit& tk, ScreenContext& ctx) {
  if (!tk.MousePresent()) return 0;
  const MouseState m = tk.console().Mouse();
  ctx.mouseRaw = m.buttons;
  ctx.leftButton = (m.buttons & kLeft) ? 1 : 0;
  ctx.rightButton = (m.buttons & kRight) ? 2 : 0;
  if (m.buttons & (kLeft | kRight)) {
    ctx.scanCode = static_cast<std::int16_t>(m.col);
    ctx.asciiCode = static_cast<std::int16_t>(m.row);
  }
  return ctx.mouseRaw;
}

void GetKeyOrMouse(Toolkit& tk, ScreenContext& ctx, std::string& keyText, int /*passThrough*/) {
  ctx.leftButton = ctx.rightButton = ctx.shiftState = ctx.scanCode = ctx.asciiCode = 0;
  keyText.clear();
  if (ReadInputState(tk, ctx) != 2) return;
  const std::optional<KeyPress> k = tk.TakeKey();
  if (!k) {
    ctx.scanCode = ctx.shiftState = 0;
    return;
  }
  ctx.scanCode = k->scan;
  ctx.asciiCode = k->ascii;
  ctx.shiftState = k->shift;
  keyText = KeyTextOf(*k);
}

int MouseHitTest(Toolkit& tk, std::span<const HitZone> zones, int firstIndex, const ScreenContext& ctx) {
  if (!tk.MousePresent()) return -1;
  const int lastIndex = firstIndex + static_cast<int>(zones.size()) - 1;
  const int from = std::max<int>(ctx.param1, firstIndex), to = std::min<int>(ctx.count, lastIndex);
  if (from > to) return 0;
  const int hit =
      tk.ZoneAt(zones.subspan(static_cast<std::size_t>(from - firstIndex), static_cast<std::size_t>(to - from + 1)),
                ctx.asciiCode, ctx.scanCode);
  return hit > 0 ? hit + from - 1 : hit;
}

}  // namespace quirno
