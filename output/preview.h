// The bulletin as a caller of the BBS sees it, on the program's screen.
#pragma once

#include <string_view>

#include "domain/callers_view.h"
#include "domain/program_config.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Shows a display file's bytes with the configuration's sample values, pausing
// like the BBS, and puts the screen, the cursor and the mouse pointer back as
// they were. False, with nothing drawn, when the screen could not be saved.
bool ViewBulletin(Toolkit& tk, const ProgramConfig& config, std::string_view fileBytes);

}  // namespace quirno
