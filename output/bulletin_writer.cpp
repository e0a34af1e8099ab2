// Placeholder until this module is built.
#include "output/bulletin_writer.h"

namespace quirno {
std::string ColorCode(int, int) { return "@00@"; }
std::string BulletinText(const BulletinForm&) { return {}; }
std::string BulletinFileName(std::string_view, std::string_view) { return {}; }
FsResult WriteBulletin(FileSystem&, const BulletinForm&, std::string_view, std::string_view) { return FsResult::Fail("not built"); }
void CmdWriteBulletin(Program&) {}
}  // namespace quirno
