// Terminal input bytes -> PC key codes and mouse reports.
//
// A pure function: it takes the bytes received so far, whether the escape
// timeout has passed since the last of them, and what the last call left
// unfinished (a control string, a paste); it returns the events it found and
// how many bytes it used. Bytes it leaves unused are the start of a sequence
// that may still be completed; the caller keeps them, and asks again with
// `escapeTimedOut` once no more bytes came for a while. No byte inside a
// control sequence or string ever becomes a typed character, and the keys are
// the same however the bytes are cut into reads.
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
  enum class Wheel : std::uint8_t { kNone, kUp, kDown };
  int button = 0;              // 0 left, 1 middle, 2 right, 3 "some button" (released in the old X10 form)
  bool press = false;          // false: a release
  bool motion = false;         // the pointer moved with the button held
  bool ignored = false;        // sideways wheel or extra buttons
  Wheel wheel = Wheel::kNone;  // a notch of the wheel: no button changes
  std::uint8_t shift = 0;      // shift-state bits held with a wheel notch
  int row = 1, col = 1;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// Ctrl+C and Ctrl+Z: raw mode reads them as bytes, and the console gives them
// their terminal meaning (Escape, and suspend).
enum class Control : std::uint8_t { kInterrupt, kSuspend };

struct Event {
  std::variant<KeyPress, MouseReport, PastedText, Control> what;
  std::size_t end = 0;  // offset just past the event's bytes
};

// What a call left unfinished for the next one. Starts empty; the caller keeps
// it with the unused bytes.
struct ParseState {
  enum class Mode : std::uint8_t {
    kNormal,
    kSkipSequence,  // an over-long control sequence: dropped up to its final byte
    kString,        // DCS, OSC, APC, PM or SOS: dropped up to ST or BEL
    kAfterString,   // a string cut off by ESC at the escape timeout: a '\' next finishes ST
    kPaste,         // between ESC [ 200 ~ and ESC [ 201 ~
  };
  Mode mode = Mode::kNormal;
  PastedText paste;       // in kPaste: the text so far
  bool paste_cr = false;  // in kPaste: the last byte was CR, so an LF next belongs to it
};

// Longest control sequence taken as one (from the byte after the introducer);
// a longer one is garbage and dropped whole.
inline constexpr std::size_t kMaxSequence = 64;
// Most code page 437 characters one paste carries; the rest are dropped and counted.
inline constexpr std::size_t kMaxPaste = 64 * 1024;

struct ParseResult {
  std::vector<Event> events;
  std::size_t used = 0;
};

ParseResult Parse(std::string_view bytes, bool escapeTimedOut, ParseState& state);
// The same from a fresh state, for bytes that hold whole sequences.
ParseResult Parse(std::string_view bytes, bool escapeTimedOut);

// The mouse after a report: buttons held (bit 0 left, 1 right, 2 middle) and
// the pointer's cell clamped to the grid. A wheel notch moves the pointer
// only; ignored reports change nothing.
MouseState ApplyMouse(MouseState state, const MouseReport& report);
// True when the report presses a button the state already holds: its release
// was lost on the way, and the old drag must end before the new press begins.
bool PressesHeldButton(MouseState state, const MouseReport& report);

}  // namespace quirno::input
