// The header and footer design screen, Header/Footer Configure, and the BBS
// sample values screen.
#pragma once

#include "core/program.h"

namespace quirno {

void HeaderFooterScreen(Program& p);
void CmdHeaderFooterConfigure(Program& p);
void BbsDataScreen(Program& p);

}  // namespace quirno
