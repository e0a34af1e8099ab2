// Edit > Export Bulletin: the bulletin for other boards, the web or as a picture.
#pragma once

#include <string>

#include "core/program.h"

namespace quirno {

void CmdExportBulletin(Program& p);

// Today as CCYYMMDD in local time: the date an export's SAUCE record carries.
std::string Today();

}  // namespace quirno
