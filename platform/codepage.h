// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirno::codepage {

// The glyph a PC screen shows for a character code: 0 is a blank, 1-31 and 127
// are the PC's symbols (smileys, card suits, arrows), 255 a no-break space.
char32_t ToUnicode(std::uint8_t code);

// The code that shows this character; nothing when the PC set has no such glyph.
// ASCII maps to itself, control characters included.
std::optional<std::uint8_t> FromUnicode(char32_t ch);

// The code a character from outside (a file, a paste) becomes as text: its
// own code, or for the PC's glyphs of the codes a caller's terminal acts on
// their `typed` look-alike in platform/terminal_codes.h (• ∙, ♪ ♫, → ►, ← ◄).
// Nothing when the PC set has no safe form of it.
std::optional<std::uint8_t> TextCodeOf(char32_t ch);

// Text from outside (an argument, a host path, a parser's or the system's
// message naming one) as a message may send it to a terminal: UTF-8
// characters kept, control characters (C0, DEL and C1, raw or in UTF-8) and
// bytes that are not UTF-8 shown as "?".
std::string TerminalSafe(std::string_view text);

// A name or path stored in code page 437 (a form's field) for a message on a
// UTF-8 terminal: each code as its PC glyph, the control codes and DEL as "?".
std::string StoredForTerminal(std::string_view cp437);

// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void AppendUtf8(std::string& out, char32_t ch);

// One UTF-8 character read from the front of some bytes. kIncomplete: the
// bytes end inside a character that may still be valid once the rest comes.
// kInvalid: not UTF-8 (a stray byte, an overlong form, a surrogate, beyond
// U+10FFFF); the caller steps over one byte.
struct Utf8Char {
  enum class Status { kOk, kIncomplete, kInvalid };
  Status status = Status::kInvalid;
  char32_t cp = 0;
  std::size_t length = 0;  // bytes used, when kOk
};
// The character that starts at `at` (ASCII included), `at` inside `bytes`.
Utf8Char DecodeUtf8(std::string_view bytes, std::size_t at = 0);

// The UTF-8 bytes of a character code's glyph.
std::string Utf8Of(std::uint8_t code);

}  // namespace quirno::codepage
