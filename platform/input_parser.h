// Terminal input bytes -> PC key codes and mouse reports.
//
// A pure function: it takes the bytes received so far and whether the escape
// timeout has passed since the last of them, and returns the events it found
// and how many bytes it used. Bytes it leaves unused are the start of a
// sequence that may still be completed; the caller keeps them, and asks again
// with `escapeTimedOut` once no more bytes came for a while.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace quirno::input {

// One mouse report as the terminal sends it; coordinates as reported (1-based, not clamped).
struct MouseReport {
  int button = 0;        // 0 left, 1 middle, 2 right, 3 "some button" (released in the old X10 form)
  bool press = false;    // false: a release
  bool motion = false;   // the pointer moved with the button held
  bool ignored = false;  // wheel or extra buttons
  int row = 1, col = 1;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

struct Event {
  std::variant<KeyPress, MouseReport> what;
  std::size_t end = 0;  // offset just past the event's bytes
};

struct ParseResult {
  std::vector<Event> events;
  std::size_t used = 0;
};

ParseResult Parse(std::string_view bytes, bool escapeTimedOut);

// The mouse after a report: buttons held (bit 0 left, 1 right, 2 middle) and
// the pointer's cell clamped to the grid. Ignored reports change nothing.
MouseState ApplyMouse(MouseState state, const MouseReport& report);

}  // namespace quirno::input
