// One key value, one row per key: what a screen does with each key it takes,
// and the F1 help made from the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"

namespace quirno {

// Whether a key pressed is the key a row names (keys:: in platform/keys.h
// builds them). A row with a character (keys::Char, keys::Ctrl, keys::kEnter)
// takes that key with that character, never the same character typed on the
// terminal without a key of its own; an extended row (keys::Ext, keys::Alt)
// takes its key with the row's shift keys held, and with any others too;
// either Shift key is Shift.
constexpr bool KeyMatches(KeyPress row, KeyPress pressed) {
  if (row.ascii != 0) return pressed.ascii == row.ascii && pressed.scan == row.scan;
  constexpr std::uint8_t kShift = shift::kLeftShift | shift::kRightShift;
  const std::uint8_t held = (pressed.shift & kShift) ? (pressed.shift | kShift) : pressed.shift;
  return pressed.ascii == 0 && pressed.scan == row.scan && (held & row.shift) == row.shift;
}

// What a screen does with one key. `help` is the key's line in F1's help
// ("Enter             choose the highlighted file"); a row with an empty help
// shares the line of the row above it, so "Arrows" can name four rows.
template <typename Action>
struct KeyRow {
  KeyPress key;
  Action action;
  std::string_view help;
};

// The row that takes the key, or null.
template <typename Action, std::size_t N>
const KeyRow<Action>* FindKey(std::span<const KeyRow<Action>, N> rows, KeyPress pressed) {
  for (const KeyRow<Action>& r : rows) {
    if (KeyMatches(r.key, pressed)) return &r;
  }
  return nullptr;
}

// The key's name as the help and the README write it: "F10", "Ctrl+F",
// "Alt+W", "Shift+F2", "Enter", "PgUp", "Up", "+"; empty for a key without one.
std::string KeyName(KeyPress key);

// The help lines of the rows, in their order, then the notes (what no key
// row says: the mouse, what a screen shows).
template <typename Action, std::size_t N>
std::vector<std::string_view> HelpLines(std::span<const KeyRow<Action>, N> rows,
                                        std::span<const std::string_view> notes = {}) {
  std::vector<std::string_view> lines;
  for (const KeyRow<Action>& r : rows) {
    if (!r.help.empty()) lines.push_back(r.help);
  }
  lines.insert(lines.end(), notes.begin(), notes.end());
  return lines;
}

// The names of the rows' keys, for the tests that hold the rows, the help and the README together.
template <typename Action, std::size_t N>
std::vector<std::string> KeyNames(std::span<const KeyRow<Action>, N> rows) {
  std::vector<std::string> names;
  for (const KeyRow<Action>& r : rows) names.push_back(KeyName(r.key));
  return names;
}

}  // namespace quirno
