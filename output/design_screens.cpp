// Placeholder until this module is built.
#include "output/design_screens.h"

namespace quirno {
void HeaderFooterScreen(Program&) {}
void CmdHeaderFooterConfigure(Program&) {}
void BbsDataScreen(Program&) {}
}  // namespace quirno
