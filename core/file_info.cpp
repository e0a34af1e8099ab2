// Placeholder until this module is built.
#include "core/file_info.h"

namespace quirno {
bool IsValidFileName(std::string_view) { return false; }
void FileInfoDialog(Program&) {}
void CmdCreateNewFile(Program&) {}
}  // namespace quirno
