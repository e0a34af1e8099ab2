// Key names for the help and the tests.
#include "toolkit/key_rows.h"

namespace quirno {
namespace {

struct ScanName {
  Scan scan;
  std::string_view name;
};
constexpr ScanName kScanNames[] = {
    {Scan::Escape, "Escape"},
    {Scan::Backspace, "Backspace"},
    {Scan::Tab, "Tab"},
    {Scan::Enter, "Enter"},
    {Scan::F1, "F1"},
    {Scan::F2, "F2"},
    {Scan::F3, "F3"},
    {Scan::F4, "F4"},
    {Scan::F5, "F5"},
    {Scan::F6, "F6"},
    {Scan::F7, "F7"},
    {Scan::F8, "F8"},
    {Scan::F9, "F9"},
    {Scan::F10, "F10"},
    {Scan::F11, "F11"},
    {Scan::F12, "F12"},
    {Scan::Home, "Home"},
    {Scan::Up, "Up"},
    {Scan::PgUp, "PgUp"},
    {Scan::Left, "Left"},
    {Scan::Right, "Right"},
    {Scan::End, "End"},
    {Scan::Down, "Down"},
    {Scan::PgDn, "PgDn"},
    {Scan::Ins, "Ins"},
    {Scan::Del, "Del"},
    {Scan::ShiftF1, "Shift+F1"},
    {Scan::ShiftF2, "Shift+F2"},
    {Scan::CtrlF1, "Ctrl+F1"},
    {Scan::AltF1, "Alt+F1"},
    {Scan::CtrlLeft, "Ctrl+Left"},
    {Scan::CtrlRight, "Ctrl+Right"},
    {Scan::CtrlEnd, "Ctrl+End"},
    {Scan::CtrlPgDn, "Ctrl+PgDn"},
    {Scan::CtrlHome, "Ctrl+Home"},
    {Scan::CtrlPgUp, "Ctrl+PgUp"},
    {Scan::CtrlUp, "Ctrl+Up"},
    {Scan::CtrlDown, "Ctrl+Down"},
    {Scan::CtrlIns, "Ctrl+Ins"},
    {Scan::CtrlDel, "Ctrl+Del"},
    {Scan::AltUp, "Alt+Up"},
    {Scan::AltDown, "Alt+Down"},
    {Scan::WheelUp, "Wheel up"},
    {Scan::WheelDown, "Wheel down"},
    {Scan::Paste, "Paste"},
};

// The character on a key, as Alt with it reports only the key.
char CharOfScan(std::uint8_t scan) {
  for (char c = 'a'; c <= 'z'; ++c) {
    if (keys::ScanOfChar(static_cast<std::uint8_t>(c)) == scan) return static_cast<char>(c - 'a' + 'A');
  }
  for (char c = '0'; c <= '9'; ++c) {
    if (keys::ScanOfChar(static_cast<std::uint8_t>(c)) == scan) return c;
  }
  return 0;
}

}  // namespace

std::string KeyName(KeyPress key) {
  if (key.ascii != 0) {
    for (const KeyPress named : {keys::kEnter, keys::kEscape, keys::kTab, keys::kBackspace}) {
      if (KeyMatches(named, key)) return KeyName(keys::Ext(named.scan));
    }
    if (key.ascii == ' ') return "Space";
    if (key.ascii >= 1 && key.ascii <= 26) return std::string("Ctrl+") + static_cast<char>('A' + key.ascii - 1);
    if (key.ascii > ' ' && key.ascii < 127) return std::string(1, static_cast<char>(key.ascii));
    return {};
  }
  std::string prefix;
  if (key.shift & shift::kCtrl) prefix += "Ctrl+";
  if (key.shift & shift::kAlt) prefix += "Alt+";
  if (key.shift & (shift::kLeftShift | shift::kRightShift)) prefix += "Shift+";
  for (const ScanName& n : kScanNames) {
    if (IsKey(key.scan, n.scan)) return prefix + std::string(n.name);
  }
  const char c = CharOfScan(key.scan);
  return c != 0 && !prefix.empty() ? prefix + c : std::string();
}

}  // namespace quirno
