// Keyboard and mouse poll, and the speaker.
#include <algorithm>
#include <array>
#include <vector>

#include "toolkit/toolkit.h"

namespace quirno {
namespace {

// A poll that finds nothing waits in the console until input comes, so an idle
// program never wakes; while a button is held callers repeat a step, so they
// wait only briefly.
constexpr int kIdleWaitMs = Console::kForever;
constexpr int kHeldWaitMs = 10;

constexpr std::uint8_t kLeft = 1, kRight = 2;

const std::array<std::vector<Note>, 11> kEffects{{
    {{300, 3}, {250, 1}, {200, 3}, {300, 5}},
    {{50, 7}, {32000, 2}, {70, 4}, {110, 4}, {50, 8}},
    {{136, 10}},
    {{500, 4}, {32000, 1}, {400, 6}},
    {{680, 1}, {530, 1}, {680, 1}, {580, 1}},
    {{150, 6}},
    {{350, 6}},
    {{550, 6}},
    {{750, 6}},
    {{850, 6}},
    {{884, 1}, {702, 1}},
}};

}  // namespace

void Toolkit::TakeRedrawKeys() {
  while (console_.KeyWaiting()) {
    const KeyPress k = console_.PeekKey();
    if (k.ascii != 12 || IsKey(k.scan, Scan::Typed)) return;  // a typed ♀ is a character
    console_.PopKey();
    console_.Repaint();
  }
}

int Toolkit::ReadInputState(ScreenContext& ctx) {
  ctx.shiftState = 0;
  TakeRedrawKeys();
  if (!console_.KeyWaiting()) {
    const bool held = mouse_present_ && (console_.Mouse().buttons & (kLeft | kRight));
    console_.WaitInput(held ? kHeldWaitMs : kIdleWaitMs);
    TakeRedrawKeys();
  }
  if (console_.KeyWaiting()) {
    const KeyPress k = console_.PeekKey();
    ctx.scanCode = (k.scan == 0 && k.ascii == 0) ? 70 : k.scan;
    // 224 is the prefix of the PC's grey keys, except as a typed character (α).
    ctx.asciiCode = k.ascii == 224 && !IsKey(k.scan, Scan::Typed) ? 0 : k.ascii;
    ctx.shiftState = static_cast<std::int16_t>(k.shift | console_.ShiftState());
    ctx.leftButton = ctx.rightButton = ctx.mouseRaw = 0;
    return 2;
  }
  ctx.scanCode = ctx.asciiCode = 0;
  ctx.leftButton = ctx.rightButton = 0;
  if (!mouse_present_) return 0;
  return ReadMouseState(ctx) & (kLeft | kRight) ? 1 : 0;
}

std::int16_t Toolkit::ReadMouseState(ScreenContext& ctx) {
  if (!mouse_present_) return 0;
  const MouseState m = console_.Mouse();
  ctx.mouseRaw = m.buttons;
  ctx.leftButton = (m.buttons & kLeft) ? 1 : 0;
  ctx.rightButton = (m.buttons & kRight) ? 2 : 0;
  if (m.buttons & (kLeft | kRight)) {
    ctx.scanCode = static_cast<std::int16_t>(m.col);
    ctx.asciiCode = static_cast<std::int16_t>(m.row);
  }
  return ctx.mouseRaw;
}

void Toolkit::GetKeyOrMouse(ScreenContext& ctx, std::string& keyText, int /*passThrough*/) {
  ctx.leftButton = ctx.rightButton = ctx.shiftState = ctx.scanCode = ctx.asciiCode = 0;
  keyText.clear();
  const int state = ReadInputState(ctx);
  if (state == 2 && (ctx.scanCode > 0 || ctx.asciiCode > 0)) {
    console_.PopKey();
    // A wheel notch means something only where a list or text can scroll; elsewhere it is no key.
    const bool wheel =
        ctx.asciiCode == 0 && (IsKey(ctx.scanCode, Scan::WheelUp) || IsKey(ctx.scanCode, Scan::WheelDown));
    if (wheel && !accept_wheel_) {
      ctx.scanCode = 0;
      ctx.shiftState = 0;
      return;
    }
    if (ctx.asciiCode != 0) {
      keyText.push_back(static_cast<char>(ctx.asciiCode));
    } else {
      keyText.push_back('\0');
      keyText.push_back(static_cast<char>(ctx.scanCode));
    }
  }
  ctx.shiftState &= 0x0F;
  if (ctx.scanCode == 224 && ctx.asciiCode == 13) ctx.scanCode = Code(Scan::Enter);  // keypad Enter
}

namespace {

InputEvent EventFrom(const ScreenContext& ctx, std::string keyText) {
  InputEvent e;
  if (ctx.leftButton != 0 || ctx.rightButton != 0) {
    e.kind = ctx.leftButton != 0 ? InputEvent::Kind::kLeftButton : InputEvent::Kind::kRightButton;
    e.row = ctx.asciiCode;
    e.col = ctx.scanCode;
    return e;
  }
  e.keyText = std::move(keyText);
  e.scan = static_cast<std::uint8_t>(ctx.scanCode);
  e.ascii = static_cast<std::uint8_t>(ctx.asciiCode);
  e.shift = static_cast<std::uint8_t>(ctx.shiftState & 0x0F);
  return e;
}

}  // namespace

InputEvent Toolkit::NextEvent(bool wheel) {
  const WheelAccepted accept(*this, wheel);
  ScreenContext ctx = defaults_;
  std::string key;
  ShowMouse();
  do {
    GetKeyOrMouse(ctx, key);  // waits in the console when there is nothing
  } while (key.empty() && ctx.leftButton == 0 && ctx.rightButton == 0);
  HideMouse();
  return EventFrom(ctx, std::move(key));
}

InputEvent Toolkit::NextKey(bool wheel) {
  const WheelAccepted accept(*this, wheel);
  ScreenContext ctx = defaults_;
  std::string key;
  do {
    GetKeyOrMouse(ctx, key);
  } while (key.empty());
  ctx.leftButton = ctx.rightButton = 0;
  return EventFrom(ctx, std::move(key));
}

void Toolkit::WaitMouseRelease(std::uint8_t buttons) {
  if (!mouse_present_) return;
  // A key ends the wait as the release would (the console forgets a button
  // held when a key comes); the key stays for the caller.
  while ((console_.Mouse().buttons & buttons) && !console_.KeyWaiting()) console_.WaitInput(kHeldWaitMs);
}

int Toolkit::ZoneAt(std::span<const HitZone> zones, int row, int col) const {
  if (!mouse_present_) return -1;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const HitZone& z = zones[i];
    if (z.firstRow == 0) return 0;
    if (z.firstRow <= row && row <= z.lastRow && z.firstCol <= col && col <= z.lastCol) return static_cast<int>(i) + 1;
  }
  return 0;
}

int Toolkit::MouseHitTest(std::span<const HitZone> zones, int firstIndex, const ScreenContext& ctx) const {
  if (!mouse_present_) return -1;
  const int lastIndex = firstIndex + static_cast<int>(zones.size()) - 1;
  const int from = std::max<int>(ctx.param1, firstIndex), to = std::min<int>(ctx.count, lastIndex);
  if (from > to) return 0;
  const int hit =
      ZoneAt(zones.subspan(static_cast<std::size_t>(from - firstIndex), static_cast<std::size_t>(to - from + 1)),
             ctx.asciiCode, ctx.scanCode);
  return hit > 0 ? hit + from - 1 : hit;
}

void Toolkit::ReadShiftKeys(std::array<std::int16_t, 8>& flags) const {
  const std::uint8_t held = console_.KeysHeld();
  const std::uint8_t state = console_.ShiftState();
  auto flag = [](bool b) { return static_cast<std::int16_t>(b ? -1 : 0); };
  flags = {flag(held & 0x80),  flag(held & 0x40),  flag(held & 0x20),  flag(held & 0x10),
           flag(state & 0x08), flag(state & 0x04), flag(state & 0x02), flag(state & 0x01)};
}

void Toolkit::PlaySound(int effect) {
  if (effect < 1 || effect > static_cast<int>(kEffects.size())) return;
  std::vector<Note> notes;
  for (const Note& n : kEffects[static_cast<std::size_t>(effect - 1)]) {
    if (n.hz >= 19) notes.push_back(n);  // lower notes are skipped without a pause
  }
  console_.PlayNotes(notes);
}

}  // namespace quirno
