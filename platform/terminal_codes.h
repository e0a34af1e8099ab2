// The codes a terminal acts on instead of showing their code page 437 glyph,
// and the look-alike each is shown as where it cannot go as itself: the one
// table the editor, the design fields, the character map, import and every
// exporter read.
#pragma once

#include <array>
#include <cstdint>

namespace quirno {

struct TerminalCode {
  std::uint8_t code;
  // A board's caller terminal (ANSI.SYS, the ANSI-BBS terminals) acts on it,
  // or the board stops at it: never text in a bulletin. The editor, the
  // design fields, the character map and import refuse it.
  bool callers;
  // A modern VT-style terminal (xterm, PuTTY, the Linux console) acts on it.
  // Every code a caller's terminal acts on is here too; the others are PC
  // glyphs a board shows, so a bulletin may hold them, and only the files
  // for boards and terminals (.ANS, .PCB, .PIP, .MSG, ...) replace them.
  bool modern;
  // What those files send instead: the glyph nearest in shape that no
  // terminal acts on, no two codes sharing one, so that distinct glyphs stay
  // distinct. The preview, the picture and the web page show the true glyph.
  std::uint8_t sent;
  // What the glyph becomes as text when it comes from outside (a paste, a
  // UTF-8 file) and a caller's terminal acts on its code: a look-alike the
  // editor takes, or 0 where the PC set has no safe form of it.
  std::uint8_t typed;
};

inline constexpr std::array<TerminalCode, 17> kTerminalCodes{{
    {0, true, true, ' ', 0},     // NUL: dropped, the row shifts; blank as a blank
    {5, false, true, '&', 0},    // ENQ asks for an answerback; club as ampersand (the spade, 6, is its own)
    {7, true, true, 249, 249},   // BEL rings; bullet as small bullet
    {8, true, true, 219, 0},     // BS moves back; inverse bullet as full block
    {9, true, true, 'o', 0},     // HT tabs; circle as small letter o
    {10, true, true, 178, 0},    // LF moves down; inverse circle as dark shade
    {11, false, true, 229, 0},   // VT moves down; male sign as sigma, a circle with a stroke
    {12, true, true, 237, 0},    // FF clears the screen; female sign as phi
    {13, true, true, 'd', 14},   // CR returns; note as d (a head left of its stem), as text two notes
    {14, false, true, 227, 0},   // SO switches the character set; two notes as pi
    {15, false, true, '*', 0},   // SI switches it back; sun as asterisk
    {17, false, true, 174, 0},   // XON restarts the caller's keyboard; triangle left as left guillemet
    {19, false, true, 186, 0},   // XOFF stops it; double exclamation mark as double vertical line
    {24, false, true, '^', 0},   // CAN cancels a sequence; arrow up as circumflex
    {26, true, true, '>', 16},   // SUB cancels a sequence, ends a DOS file; arrow right as >, as text right pointer
    {27, true, true, '<', 17},   // ESC opens a sequence; arrow left as less-than, as text left pointer
    {127, false, true, 239, 0},  // DEL: dropped, the row shifts; house as intersection
}};

constexpr const TerminalCode* TerminalCodeOf(std::uint8_t code) {
  for (const TerminalCode& t : kTerminalCodes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// A board's caller terminal acts on `code`: never text in a bulletin.
constexpr bool CallersTerminalActsOn(std::uint8_t code) {
  const TerminalCode* t = TerminalCodeOf(code);
  return t != nullptr && t->callers;
}

// A modern terminal acts on `code`.
constexpr bool ModernTerminalActsOn(std::uint8_t code) {
  const TerminalCode* t = TerminalCodeOf(code);
  return t != nullptr && t->modern;
}

// The glyph a file for boards and terminals sends for `ch`: itself, or its look-alike.
constexpr std::uint8_t LookAlikeOf(std::uint8_t ch) {
  const TerminalCode* t = TerminalCodeOf(ch);
  return t != nullptr && t->modern ? t->sent : ch;
}

}  // namespace quirno
