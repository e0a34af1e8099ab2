// The form-file list, the picker, and the File menu's file commands.
#pragma once

#include "core/program.h"

namespace quirno {

void LoadFileList(Program& p);
void PickFormFile(Program& p);
void LoadSelectedForm(Program& p);
void SaveCurrentForm(Program& p);
void NewForm(Program& p);

void CmdSaveCurrentFile(Program& p);
void CmdOpenFile(Program& p);
void CmdDeleteFile(Program& p);

}  // namespace quirno
