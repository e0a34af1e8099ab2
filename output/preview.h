// The bulletin as a caller of the BBS sees it, on the program's screen.
#pragma once

#include <span>
#include <string_view>

#include "domain/callers_view.h"
#include "domain/program_config.h"
#include "toolkit/toolkit.h"

namespace quirno {

// The callers' speeds that + and - step through, in bits per second; 0 is as
// fast as the screen draws.
inline constexpr int kCallerSpeeds[] = {0, 300, 1200, 2400, 9600, 14400, 28800, 33600};

// Shows a display file's bytes with the configuration's sample values, pausing
// like the BBS, and puts the screen, the cursor and the mouse pointer back as
// they were. False, with nothing drawn, when the screen could not be saved.
//
// `speed` (bits per second, one of kCallerSpeeds; null: 0) paces the bytes
// after the codes are replaced, 10 bits a byte as a caller's modem brought
// them. + and - step it, while the bulletin draws and at its prompts (where
// they also go on as any key does; at the last prompt they draw the bulletin
// again); Space draws the rest of the page at once. The speed is left in `speed`.
bool ViewBulletin(Toolkit& tk, const ProgramConfig& config, std::string_view fileBytes, int* speed = nullptr);

}  // namespace quirno
