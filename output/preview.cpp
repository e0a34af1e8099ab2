// Placeholder until this module is built.
#include "output/preview.h"

namespace quirno {
void ViewBulletin(Program&, std::string_view) {}
void CmdViewBulletin(Program&) {}
}  // namespace quirno
