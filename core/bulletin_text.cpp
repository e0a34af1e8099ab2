// Placeholder until this module is built.
#include "core/bulletin_text.h"

namespace quirno {
void CmdBulletinText(Program&) {}
}  // namespace quirno
