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

void Toolkit::AwaitInput() {
  TakeRedrawKeys();
  if (!console_.KeyWaiting()) {
    const bool held = mouse_present_ && (console_.Mouse().buttons & (kLeft | kRight));
    console_.WaitInput(held ? kHeldWaitMs : kIdleWaitMs);
    TakeRedrawKeys();
  }
}

KeyPress Toolkit::Reported(KeyPress raw, std::uint8_t state) {
  KeyPress k;
  k.scan = (raw.scan == 0 && raw.ascii == 0) ? 70 : raw.scan;
  // 224 is the prefix of the PC's grey keys, except as a typed character (α).
  k.ascii = raw.ascii == 224 && !IsKey(raw.scan, Scan::Typed) ? 0 : raw.ascii;
  k.shift = static_cast<std::uint8_t>(raw.shift | state);
  return k;
}

std::optional<KeyPress> Toolkit::TakeKey() {
  KeyPress k = Reported(console_.PopKey(), console_.ShiftState());
  // A wheel notch means something only where a list or text can scroll; elsewhere it is no key.
  const bool wheel = k.ascii == 0 && (IsKey(k.scan, Scan::WheelUp) || IsKey(k.scan, Scan::WheelDown));
  if (wheel && !accept_wheel_) return std::nullopt;
  k.shift &= 0x0F;
  if (k.scan == 224 && k.ascii == 13) k.scan = Code(Scan::Enter);  // keypad Enter
  return k;
}

namespace {

// The button held, the left one first, or nothing.
std::optional<InputEvent> ButtonEvent(MouseState m) {
  if (!(m.buttons & (kLeft | kRight))) return std::nullopt;
  InputEvent e;
  e.kind = (m.buttons & kLeft) ? InputEvent::Kind::kLeftButton : InputEvent::Kind::kRightButton;
  e.row = m.row;
  e.col = m.col;
  return e;
}

}  // namespace

std::optional<InputEvent> Toolkit::Poll() {
  AwaitInput();
  if (console_.KeyWaiting()) {
    const std::optional<KeyPress> k = TakeKey();
    if (!k) return std::nullopt;
    InputEvent e;
    e.key = *k;
    return e;
  }
  if (!mouse_present_) return std::nullopt;
  return ButtonEvent(console_.Mouse());
}

std::optional<InputEvent> Toolkit::PeekInput() {
  AwaitInput();
  if (console_.KeyWaiting()) {
    InputEvent e;
    e.key = Reported(console_.PeekKey(), console_.ShiftState());
    return e;
  }
  if (!mouse_present_) return std::nullopt;
  return ButtonEvent(console_.Mouse());
}

InputEvent Toolkit::NextEvent(bool wheel) {
  const WheelAccepted accept(*this, wheel);
  std::optional<InputEvent> e;
  ShowMouse();
  do {
    e = Poll();  // waits in the console when there is nothing
  } while (!e);
  HideMouse();
  return *e;
}

InputEvent Toolkit::NextKey(bool wheel) {
  const WheelAccepted accept(*this, wheel);
  std::optional<InputEvent> e;
  do {
    e = Poll();
  } while (!e || e->kind != InputEvent::Kind::kKey);
  return *e;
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
