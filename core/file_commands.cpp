// Placeholder until this module is built.
#include "core/file_commands.h"

namespace quirno {
void LoadFileList(Program&) {}
void PickFormFile(Program&) {}
void LoadSelectedForm(Program&) {}
void SaveCurrentForm(Program&) {}
void NewForm(Program& p) { p.current = MakeNewForm(p.config); }
void CmdSaveCurrentFile(Program&) {}
void CmdOpenFile(Program&) {}
void CmdDeleteFile(Program&) {}
}  // namespace quirno
