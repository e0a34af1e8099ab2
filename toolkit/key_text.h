// TEMPORARY: keys as text (one character, or 0 and the scan code), the form
// the field input still dispatches on. Only entry/input.cpp and
// toolkit/compat include it; it goes once the fields read InputEvent keys
// from their rows.
#pragma once

#include <string>

#include "platform/keys.h"
#include "toolkit/toolkit.h"

namespace quirno {

// The key text of an extended key: character code 0, then the scan code.
inline std::string KeyText(Scan s) { return std::string{'\0', static_cast<char>(Code(s))}; }
// The key text of a key as the poll reports it.
inline std::string KeyTextOf(KeyPress k) {
  if (k.ascii != 0) return std::string(1, static_cast<char>(k.ascii));
  return std::string{'\0', static_cast<char>(k.scan)};
}
// An event's key text; empty for a mouse button.
inline std::string KeyTextOf(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kKey ? KeyTextOf(e.key) : std::string();
}

}  // namespace quirno
