// Files back into forms: a display file laid out as Quirno writes them becomes
// the form it was written from; any other text becomes the body of a new form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"

namespace quirno {

// Larger files are neither bulletins nor bulletin text; they are refused unread.
inline constexpr std::size_t kMaxImportBytes = 16u << 20;

// The style, switches and body of the form a display file was written from,
// when the bytes are exactly what the writer makes of some form (CR LF or LF
// line ends; one trailing DOS end-of-file byte is allowed). Name, path and
// description stay zero bytes. Where two forms write the same bytes the
// answer is fixed: a box of blanks is BoxType 0, a box of zero bytes 256; a
// title that fits in more than one position is centred, else left; a footer
// title without fill characters gets the blank as FooterFillChar.
std::optional<BulletinForm> FormFromDisplayFile(std::string_view bytes);

// Foreign text made into body lines in code page 437.
struct TextBody {
  std::string error;               // non-empty: not text (the reason)
  std::vector<std::string> lines;  // at most 50, each at most 78 characters
  int linesLeftOut = 0;            // lines after line 50
  int linesCut = 0;                // lines among the first 50 longer than 78 columns
  int charactersLeftOut = 0;       // what those lines had beyond column 78
  int unmappable = 0;              // UTF-8 characters code page 437 cannot show, each now "?"
  int escapeSequences = 0;         // terminal escape sequences dropped, each whole
  int controlCharacters = 0;       // other control characters dropped (BEL, BS, FF, a lone CR or ESC...)
  bool utf8 = false;               // the text was read as UTF-8
  // A byte 26 ends a DOS text file: its line (1-based) and the bytes after it, not read.
  int endMarkLine = 0;
  std::size_t bytesAfterEndMark = 0;
};

// UTF-8 (valid, with at least one character outside ASCII, or a byte-order
// mark) or else code page 437; lines end at LF or CR LF, a byte 26 ends the
// text, tabs stop every 8 columns, trailing blanks and trailing empty lines
// do not count, @-codes stay as written. The body takes what the editor
// takes: escape sequences are dropped whole, and the other codes a terminal
// acts on (BEL, BS, FF, a lone CR or ESC, the C1 controls of UTF-8) one by
// one; the PC's glyphs of those codes in UTF-8 become look-alikes or "?".
// Zero bytes, or mostly control characters, make it binary: an error.
TextBody TextToBody(std::string_view bytes);

// A new form in the configuration's default style holding the body.
BulletinForm FormFromText(const TextBody& body, const ProgramConfig& config);

// The bulletin name a file gives by default: its base name without the
// extension, upper-cased, only the characters a bulletin name may hold, cut
// to 8. Empty when none is left.
std::string DefaultBulletinName(std::string_view filePath);

// The directory part of a file's path as a bulletin path: "." for a file in
// the current directory, a root kept with its separator ("\", "C:\"), any
// other trailing separator removed.
std::string DirectoryOf(std::string_view filePath);

}  // namespace quirno
