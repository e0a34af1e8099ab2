// The commands of the design screens: Edit > Header & Footer on the open
// bulletin, and the File menu's two configuration screens on Quirno.Cfg.
#pragma once

#include "core/program.h"

namespace quirno {

void CmdHeaderFooter(Program& p);
void CmdHeaderFooterConfigure(Program& p);
void CmdBbsDataConfigure(Program& p);

}  // namespace quirno
