// Edit > View Bulletin and Write Bulletin, and the checks Export shares with them.
#pragma once

#include <string>
#include <vector>

#include "core/program.h"

namespace quirno {

void CmdViewBulletin(Program& p);
void CmdWriteBulletin(Program& p);
// The Write Bulletin warning when the bulletin's directory does not exist.
bool RequireBulletinDirectory(Program& p);
// The lines of the current bulletin that callers see wrap, as lines of a
// message box appended to `lines` while it holds fewer than eight.
void AppendWidthNotice(const Program& p, std::vector<std::string>& lines);
// A form made elsewhere may hold a code a caller's terminal acts on: the lines
// that say what is written in its place, while the box holds fewer than eight.
void AppendControlCodeNotices(const Program& p, std::vector<std::string>& lines);

}  // namespace quirno
