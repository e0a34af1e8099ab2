// The caller's view of a display file: its lines, and what each code or run of
// plain text in a line asks of the caller's screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/program_config.h"

namespace quirno {

inline constexpr std::string_view kPausePrompt = "-Pause- [C]ontinue, [N]onStop, [S]top? [C]";
inline constexpr std::string_view kReturnPrompt = "Press any key to return to menu.";

// What one code or run of plain text in a display-file line asks of the screen.
struct PreviewAction {
  enum Kind { kText, kColor, kPause };
  Kind kind = kText;
  std::string text;  // kText: bytes to write as they are
  int foreground = 0, background = 0;  // kColor: 0-15 each, as coded
  friend bool operator==(const PreviewAction&, const PreviewAction&) = default;
};

// The lines of a display file: each ends at CR LF, a byte 26 ends the file,
// and there is always at least one line (an empty file reads as one empty line).
std::vector<std::string_view> PreviewLines(std::string_view fileBytes);

// One line, without its CR LF, turned into actions: plain text, colour codes
// (@XY@), sample values for the code words, "@PAUSE@"; every other code is dropped.
std::vector<PreviewAction> ScanPreviewLine(std::string_view line, const ProgramConfig& config);

}  // namespace quirno
