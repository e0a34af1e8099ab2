// PC key codes: what the keyboard reports for each key, as data.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/console.h"

namespace quirno::keys {

// Extended keys (character code 0).
enum Scan : std::uint8_t {
  kEscapeScan = 1,
  kBackspaceScan = 14,
  kTabScan = 15,
  kEnterScan = 28,
  kF1 = 59, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
  kDown = 80, kPgDn = 81, kIns = 82, kDel = 83,
  kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104,
  kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
  kCtrlPgUp = 132, kF11 = 133, kF12 = 134,
  kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147,
};

// Scan code of the key that types this ASCII character on a US keyboard (0 if none).
constexpr std::uint8_t ScanOfChar(std::uint8_t c) {
  constexpr const char* kRows[] = {
      "1234567890-=",   // scans 2-13
      "qwertyuiop[]",   // 16-27
      "asdfghjkl;'`",   // 30-41
      "\\zxcvbnm,./",   // 43-53
  };
  constexpr const char* kShifted[] = {
      "!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?",
  };
  constexpr std::uint8_t kFirst[] = {2, 16, 30, 43};
  if (c == ' ') return 57;
  if (c == 13) return kEnterScan;
  if (c == 27) return kEscapeScan;
  if (c == 8 || c == 127) return kBackspaceScan;
  if (c == 9) return kTabScan;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (kRows[r][i] == c || kShifted[r][i] == c) return static_cast<std::uint8_t>(kFirst[r] + i);
    }
  }
  if (c >= 1 && c <= 26) return ScanOfChar(static_cast<std::uint8_t>('a' + c - 1));  // Ctrl+letter
  return 0;
}

constexpr KeyPress Ext(std::uint8_t scan, std::uint8_t shiftBits = 0) { return {scan, 0, shiftBits}; }
// A typed character: its scan code (0 for characters without a key, as Alt+keypad gives).
constexpr KeyPress Char(std::uint8_t c) { return {ScanOfChar(c), c, 0}; }
constexpr KeyPress Ctrl(char letter) {
  const std::uint8_t l = static_cast<std::uint8_t>(letter | 0x20);
  return {ScanOfChar(l), static_cast<std::uint8_t>(l - 'a' + 1), shift::kCtrl};
}
constexpr KeyPress Alt(char c) {
  std::uint8_t l = static_cast<std::uint8_t>(c);
  if (l >= 'A' && l <= 'Z') l = static_cast<std::uint8_t>(l | 0x20);
  return {ScanOfChar(l), 0, shift::kAlt};
}

constexpr KeyPress kEnter{kEnterScan, 13, 0};
constexpr KeyPress kEscape{kEscapeScan, 27, 0};
constexpr KeyPress kBackspace{kBackspaceScan, 8, 0};
constexpr KeyPress kTab{kTabScan, 9, 0};

}  // namespace quirno::keys
