// The full-screen word-wrapping text editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Edits lines[1..N] (lines[0] unused; N = lines.size() - 1) inside the window
// of ctx until one of the exit keys (key texts) is pressed. On return ctx.count
// is the number of lines in use and ctx.scanCode tells which key ended the edit.
void EditText(Toolkit& tk, ScreenContext& ctx, std::string_view title, std::vector<std::string>& lines,
              const std::vector<std::string>& exitKeys);

}  // namespace quirno
