// Edit > View Bulletin: the bulletin as a caller of the BBS sees it.
#pragma once

#include <string_view>

#include "core/program.h"

namespace quirno {

// Shows a display file's bytes with the configuration's sample values.
void ViewBulletin(Program& p, std::string_view fileBytes);
void CmdViewBulletin(Program& p);

}  // namespace quirno
