// The File Info dialog and Create New File.
#pragma once

#include <string_view>

#include "core/program.h"

namespace quirno {

bool IsValidFileName(std::string_view name);
// How the dialog ended: Escape (the edits are gone), or F10 that wrote the
// form file, or F10 that could not (the edits stay in memory).
enum class FileInfoEnd { kLeft, kSaved, kNotSaved };
// kEdit: Edit > File Info on the open bulletin. kCreate: Create New File's
// fresh form, which has no old file to rename and is not begun until named.
enum class FileInfoMode { kEdit, kCreate };
FileInfoEnd FileInfoDialog(Program& p, FileInfoMode mode = FileInfoMode::kEdit);
void CmdCreateNewFile(Program& p);

}  // namespace quirno
