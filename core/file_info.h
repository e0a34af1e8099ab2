// The File Info dialog and Create New File.
#pragma once

#include <string_view>

#include "core/program.h"

namespace quirno {

bool IsValidFileName(std::string_view name);
void FileInfoDialog(Program& p);
void CmdCreateNewFile(Program& p);

}  // namespace quirno
