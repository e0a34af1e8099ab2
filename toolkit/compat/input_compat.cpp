// The input poll through a context's event fields and key texts.
#include <algorithm>

#include "platform/text.h"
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

std::string WaitForKey(Toolkit& tk, std::string_view keyList) {
  const auto bar = keyList.find('|');
  const std::string_view chars = keyList.substr(0, bar);
  const std::string_view extended = bar == std::string_view::npos ? std::string_view{} : keyList.substr(bar + 1);
  if (chars.empty() && extended.empty()) {
    tk.SetLastError(screen_error::kFailed);  // nothing could ever be accepted: do not wait for ever
    return {};
  }
  const auto has = [&](char c) { return chars.find(c) != std::string_view::npos; };
  Console& console = tk.console();
  for (;;) {
    tk.TakeRedrawKeys();
    while (!console.KeyWaiting()) {
      console.WaitInput(Console::kForever);
      tk.TakeRedrawKeys();
    }
    const KeyPress k = console.PopKey();
    if (k.ascii == 0) {
      // Extended keys are compared as they are: upper-casing a scan code
      // would turn Alt+F1 (104, "h") into Up (72, "H").
      if (k.scan != 0 && extended.find(static_cast<char>(k.scan)) != std::string_view::npos) {
        return std::string{'\0', static_cast<char>(k.scan)};
      }
      continue;
    }
    char c = static_cast<char>(k.ascii);
    c = text::Upper(c);
    bool accept;
    switch (c) {
      case 13:
        accept = has('~');
        break;
      case 27:
        accept = has('`');
        break;
      case ' ':
        accept = has('\\');
        break;
      // The three stand-ins name keys that cannot be typed in the list; they do not accept themselves.
      case '~':
      case '`':
      case '\\':
        accept = false;
        break;
      default:
        accept = has(c);
        break;
    }
    if (accept) return std::string(1, c);
  }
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
