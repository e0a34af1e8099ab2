// A Wildcat! display file in another board's codes: PCBoard @X codes (.PCB),
// the pipe codes of Mystic, Renegade and ENiGMA (.PIP), Synchronet's Ctrl-A codes (.MSG).
#pragma once

#include <string_view>

#include "domain/export/exported.h"

namespace quirno {

enum class BoardCodes { kPcBoard, kPipe, kSynchronet };

// The display file line for line, CR LF ends kept: each colour code becomes the
// target's, the clear-screen, pause and abort codes and the system and user codes
// become the target's equivalents, and a code the target lacks is left out and
// listed. The target's board fills in the system and user codes itself.
Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target);

}  // namespace quirno
