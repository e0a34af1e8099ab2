// A Wildcat! display file in another board's codes: PCBoard @X codes (.PCB),
// Mystic's pipe codes (.PIP), Synchronet's Ctrl-A colours with the Wildcat!
// @-codes it reads (.MSG).
#pragma once

#include <string_view>

#include "domain/export/exported.h"

namespace quirno {

enum class BoardCodes { kPcBoard, kPipe, kSynchronet };

// The display file line for line, CR LF ends kept: each colour code becomes the
// target's, the clear-screen, pause and abort codes and the system and user codes
// become the target's equivalents, and a code the target lacks is left out and
// listed. The target's board fills in the system and user codes itself. A
// glyph that a terminal acts on is written as its look-alike.
// `samples` measure the columns: a line that fills its last row to column 80
// ends by wrapping, without its CR LF, and a Synchronet code whose value could
// reach column 80 is written to wrap there as on Wildcat!, not to be cut.
Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target, const ProgramConfig& samples);
// With the built-in sample values.
Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target);

// The Wildcat! code word a board's own code stands for ("@USER@" of PCBoard,
// "|UN" of Mystic, "@ALIAS@" of Synchronet give "USER"): the table of the
// exports read backwards, with a few synonyms the exports never write. Empty
// when the code has no Wildcat! meaning.
std::string_view WildcatCodeOf(std::string_view boardCode, BoardCodes board);

// The encoders of the format table.
Exported PcBoardExport(const ExportSource& source);
Exported MysticExport(const ExportSource& source);
Exported SynchronetExport(const ExportSource& source);

}  // namespace quirno
