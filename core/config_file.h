// Reading and writing "Quirno.Cfg".
#pragma once

#include "core/program.h"

namespace quirno {

inline constexpr const char* kConfigFileName = "Quirno.Cfg";

// At start-up: the file's record 1, or the built-in defaults when it does not exist.
void LoadConfiguration(Program& p);
// Writes the configuration; a failure shows a warning and keeps memory as it is.
bool SaveConfiguration(Program& p);

}  // namespace quirno
