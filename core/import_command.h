// File > Import File: a screen from another program or board becomes a form.
#pragma once

#include "core/program.h"

namespace quirno {

// Asks for the file (the first importable file of the current directory
// offered) and the bulletin's name, reads the file as `quirno import` does,
// writes NAME.FRM and opens it; says what did not fit.
void CmdImportFile(Program& p);

}  // namespace quirno
