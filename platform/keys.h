// PC key codes: what the keyboard reports for each key, as data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/console.h"

namespace quirno {

// The PC keyboard's scan codes: what an extended key (character code 0)
// reports, and the key of every typed character. The program's one name for each key.
enum class Scan : std::uint8_t {
  Escape = 1,
  Backspace = 14,
  Tab = 15,
  Enter = 28,
  F1 = 59,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Home = 71,
  Up = 72,
  PgUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PgDn = 81,
  Ins = 82,
  Del = 83,
  ShiftF1 = 84,
  ShiftF2 = 85,
  CtrlF1 = 94,
  AltF1 = 104,
  CtrlLeft = 115,
  CtrlRight = 116,
  CtrlEnd = 117,
  CtrlPgDn = 118,
  CtrlHome = 119,
  CtrlPgUp = 132,
  F11 = 133,
  F12 = 134,
  CtrlUp = 141,
  CtrlDown = 145,
  CtrlIns = 146,
  CtrlDel = 147,
  AltUp = 152,
  AltDown = 160,
  // Letter keys, as Alt with a letter reports them.
  W = 17,
  E = 18,
  R = 19,
  U = 22,
  I = 23,
  D = 32,
  L = 38,
  C = 46,
  B = 48,
  // What today's terminals add, as codes the PC keyboard never sends (console.h
  // says how each arrives). All come with character code 0 except Typed.
  Unmappable = 0xF7,                // a typed character that code page 437 lacks (the place's error signal)
  Typed = 0xF8,                     // a typed character without a key of its own; the character code is its CP437 code
  WheelUp = Console::kWheelUpScan,  // one notch of the mouse wheel away from the user
  Paste = Console::kPasteScan,      // a paste: Console::TakePaste gives its text
  WheelDown = Console::kWheelDownScan,  // one notch towards the user
};

constexpr std::uint8_t Code(Scan s) { return static_cast<std::uint8_t>(s); }
// True when a scan code read from the keyboard or the context is this key's.
constexpr bool IsKey(int scanCode, Scan s) { return scanCode == Code(s); }

}  // namespace quirno

namespace quirno::keys {

// Scan code of the key that types this ASCII character on a US keyboard (0 if none).
constexpr std::uint8_t ScanOfChar(std::uint8_t c) {
  constexpr const char* kRows[] = {
      "1234567890-=",  // scans 2-13
      "qwertyuiop[]",  // 16-27
      "asdfghjkl;'`",  // 30-41
      "\\zxcvbnm,./",  // 43-53
  };
  constexpr const char* kShifted[] = {
      "!@#$%^&*()_+",
      "QWERTYUIOP{}",
      "ASDFGHJKL:\"~",
      "|ZXCVBNM<>?",
  };
  constexpr std::uint8_t kFirst[] = {2, 16, 30, 43};
  if (c == ' ') return 57;
  if (c == 13) return Code(Scan::Enter);
  if (c == 27) return Code(Scan::Escape);
  if (c == 8 || c == 127) return Code(Scan::Backspace);
  if (c == 9) return Code(Scan::Tab);
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (kRows[r][i] == c || kShifted[r][i] == c) return static_cast<std::uint8_t>(kFirst[r] + i);
    }
  }
  if (c >= 1 && c <= 26) return ScanOfChar(static_cast<std::uint8_t>('a' + c - 1));  // Ctrl+letter
  return 0;
}

constexpr KeyPress Ext(Scan scan, std::uint8_t shiftBits = 0) { return {Code(scan), 0, shiftBits}; }
// An extended key by its raw scan code, as the keyboard reports keys without a name here.
constexpr KeyPress Ext(std::uint8_t scan, std::uint8_t shiftBits = 0) { return {scan, 0, shiftBits}; }
// A typed character: its scan code (0 for characters without a key, as Alt+keypad gives).
constexpr KeyPress Char(std::uint8_t c) { return {ScanOfChar(c), c, 0}; }
// A character typed on the terminal, as the terminal console delivers it:
// printable ASCII with its key's scan code, every other code page 437 code
// (128-255, and the PC's symbols 1-31 and 127) with Scan::Typed.
constexpr KeyPress Typed(std::uint8_t c) {
  if (c >= 32 && c < 127) return Char(c);
  return {Code(Scan::Typed), c, 0};
}
constexpr KeyPress Ctrl(char letter) {
  const std::uint8_t l = static_cast<std::uint8_t>(letter | 0x20);
  return {ScanOfChar(l), static_cast<std::uint8_t>(l - 'a' + 1), shift::kCtrl};
}
constexpr KeyPress Alt(char c) {
  std::uint8_t l = static_cast<std::uint8_t>(c);
  if (l >= 'A' && l <= 'Z') l = static_cast<std::uint8_t>(l | 0x20);
  return {ScanOfChar(l), 0, shift::kAlt};
}

constexpr KeyPress kEnter{Code(Scan::Enter), 13, 0};
constexpr KeyPress kEscape{Code(Scan::Escape), 27, 0};
constexpr KeyPress kBackspace{Code(Scan::Backspace), 8, 0};
constexpr KeyPress kTab{Code(Scan::Tab), 9, 0};

}  // namespace quirno::keys
