// The Edit menu's output commands (Header & Footer, View Bulletin, Write
// Bulletin) and the File menu's two configuration screens.
#pragma once

#include <string>
#include <vector>

#include "core/program.h"

namespace quirno {

void CmdHeaderFooter(Program& p);
void CmdViewBulletin(Program& p);
void CmdWriteBulletin(Program& p);
// The Write Bulletin warning when the bulletin's directory does not exist.
bool RequireBulletinDirectory(Program& p);
// The lines of the current bulletin that callers see wrap, as lines of a
// message box appended to `lines` while it holds fewer than eight.
void AppendWidthNotice(const Program& p, std::vector<std::string>& lines);
void CmdHeaderFooterConfigure(Program& p);
void CmdBbsDataConfigure(Program& p);

}  // namespace quirno
