// Screens of other programs and boards into forms: ANSI art, PCBoard @X codes,
// pipe codes, Synchronet Ctrl-A codes, Avatar/0, plain ASCII views, Wildcat!
// display files and plain text. Each dialect is played on a grid of cells as a
// caller's terminal would show it; the grid becomes body lines with @-codes,
// or, when it is one of Quirno's own exports, the form it was made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"

namespace quirno {

enum class ImportDialect { kAnsi, kPcBoard, kPipe, kSynchronet, kAvatar, kAscii, kWildcat, kText };

// "ans", "pcb", "pip", "msg", "avt", "asc", "bbs", "text": the names of --from.
std::string_view ImportDialectName(ImportDialect dialect);
std::optional<ImportDialect> ImportDialectNamed(std::string_view name);
// "ANSI art", "PCBoard", ...: for the messages.
std::string_view ImportDialectTitle(ImportDialect dialect);

// The dialect of a file: a SAUCE record is ANSI art; then its extension
// (.ANS .PCB .PIP .MSG .AVT .ASC .BBS) decides; else its content (an escape
// sequence is ANSI, ^V^A or ^Y Avatar, ^A and a code letter Synchronet, @X and
// two hexadecimal digits PCBoard, | and two digits pipe codes); else text.
ImportDialect DetectDialect(std::string_view fileName, std::string_view bytes);

// One cell of the screen a file draws: a code page 437 glyph and its colours as
// a Wildcat! colour code holds them (background 0-15 in the high four bits,
// 8-15 blinking on the board; foreground 0-15 in the low four).
struct ImportCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const ImportCell&, const ImportCell&) = default;
};

// What a file drew: rows of cells (the cells after a row's last written one
// are blank on background 0), and the codes a board acts on that have no cell.
struct ImportGrid {
  std::vector<std::vector<ImportCell>> rows;
  // Zero-width codes that open a row ("@CLS@" where the screen was cleared).
  std::vector<std::string> rowCodes;
  bool clearsFirst = false;                            // cleared before anything was drawn
  bool stop = false, noStop = false, noPause = false;  // switches named at the start
  int blankRowsAfter = 0;                              // line ends after the last row that holds something
  // SAUCE
  std::string title, author;
  int width = 80;
  bool iceColors = false;
  // Codes with no Wildcat! meaning, each once, in order, as the notice says
  // it: "PCBoard's @OPTEXT@ has no Wildcat! code (kept as text)".
  std::vector<std::string> unknownCodes;
};

// Plays the bytes on a grid. Never fails: what is not understood is text.
ImportGrid ReadScreen(std::string_view bytes, ImportDialect dialect);

// What did not fit the form, one line each ("row 7: 23 columns of colour did
// not fit a body line"); empty when nothing was lost.
struct ScreenBody {
  std::vector<std::string> lines;  // at most 50, each at most 78 bytes, codes included
  int bodyColor = 0x07;            // the commonest colours, set before the first line
  std::vector<std::string> losses;
};

// The grid as body lines with the fewest bytes: a colour code only where the
// visible colour changes (a blank shows only its background), the body colour
// the commonest pair.
ScreenBody GridToBody(const ImportGrid& grid);

struct ScreenImport {
  BulletinForm form;
  bool ownLayout = false;           // one of Quirno's exports: header, footer and switches came back
  std::vector<std::string> notes;   // what the user should know (codes kept as text, switches the format lacks)
  std::vector<std::string> losses;  // what did not fit: each a line, the file's name to be put before it
  std::string error;                // non-empty: nothing made (binary data)
};

// The whole import of one file's bytes in the dialect: its own layout when the
// file is one of Quirno's exports in that dialect (exported again, it shows the
// same), else the body in the style of the configuration.
ScreenImport ImportScreen(std::string_view bytes, ImportDialect dialect, const ProgramConfig& config);

}  // namespace quirno
