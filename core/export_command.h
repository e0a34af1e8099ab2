// Edit > Export Bulletin: the bulletin for other boards, the web or as a picture.
#pragma once

#include "core/program.h"

namespace quirno {

void CmdExportBulletin(Program& p);

}  // namespace quirno
