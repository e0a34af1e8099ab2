// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quirno::codepage {

// The glyph a PC screen shows for a character code: 0 is a blank, 1-31 and 127
// are the PC's symbols (smileys, card suits, arrows), 255 a no-break space.
char32_t ToUnicode(std::uint8_t code);

// The code that shows this character; nothing when the PC set has no such glyph.
// ASCII maps to itself, control characters included.
std::optional<std::uint8_t> FromUnicode(char32_t ch);

// The codes a caller's terminal acts on instead of showing them (NUL, BEL, BS,
// TAB, LF, FF, CR, SUB, ESC): never text in a bulletin.
bool ActsOnTerminal(std::uint8_t code);

// The code a character from outside (a file, a paste) becomes as text: its
// own code, or for the PC's glyphs of the codes a terminal acts on a look-alike
// (• ∙, ♪ ♫, → ►, ← ◄). Nothing when the PC set has no safe form of it.
std::optional<std::uint8_t> TextCodeOf(char32_t ch);

// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

// The UTF-8 bytes of a character code's glyph.
std::string Utf8Of(std::uint8_t code);

}  // namespace quirno::codepage
