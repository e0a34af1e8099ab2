// The code page 437 glyphs whose bytes a caller's terminal acts on instead of
// showing them, and the look-alike each is written as in the files for boards
// and terminals (.ANS, .PCB, .PIP, .MSG). The preview, the picture and the web
// page show the true glyph.
#pragma once

#include <array>
#include <cstdint>

namespace quirno {

struct LookAlike {
  std::uint8_t glyph;  // the code page 437 character
  std::uint8_t shown;  // what is sent instead: a glyph no terminal acts on
};

// ANSI.SYS, the ANSI-BBS terminals (SyncTERM and its kind) and VT-style
// terminals (xterm, PuTTY, the Linux console) between them act on these: NUL
// and DEL are dropped (the row shifts), ENQ asks for an answerback, BEL rings,
// BS, HT, LF, VT, FF and CR move the cursor or clear the screen, SO and SI
// switch the character set, XON and XOFF stop the caller's keyboard, CAN and
// SUB cancel a sequence (SUB also ends a DOS file), ESC opens one.
// Each look-alike is the nearest glyph in shape that no terminal acts on, and
// no two glyphs share one, so that distinct glyphs stay distinct.
inline constexpr std::array<LookAlike, 17> kLookAlikes{{
    {0, ' '},    // blank: a blank
    {5, '&'},    // club: the spade (6) is a glyph of its own
    {7, 249},    // bullet: small bullet
    {8, 219},    // inverse bullet: full block
    {9, 'o'},    // circle: small letter o
    {10, 178},   // inverse circle: dark shade, a block with light in it
    {11, 229},   // male sign: sigma, a circle with a stroke
    {12, 237},   // female sign: phi, a circle with a stroke through
    {13, 'd'},   // note: a head left of its stem
    {14, 227},   // two notes: pi, two stems under one beam
    {15, '*'},   // sun: asterisk
    {17, 174},   // triangle left: left guillemet
    {19, 186},   // double exclamation mark: double vertical line
    {24, '^'},   // arrow up: circumflex
    {26, '>'},   // arrow right: greater-than
    {27, '<'},   // arrow left: less-than
    {127, 239},  // house: intersection
}};

// The glyph to send for `ch`: itself, or its look-alike.
constexpr std::uint8_t TerminalSafe(std::uint8_t ch) {
  for (const LookAlike& l : kLookAlikes) {
    if (l.glyph == ch) return l.shown;
  }
  return ch;
}

}  // namespace quirno
