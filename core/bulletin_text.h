// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#pragma once

#include "core/program.h"

namespace quirno {

void CmdBulletinText(Program& p);

}  // namespace quirno
