// Placeholder until this module is built.
#include "core/quirno.h"

namespace quirno {
void StartUp(Program&) {}
void MainLoop(Program&) {}
void Dispatch(Program&, int, int) {}
void RunQuirno(Program& p) { StartUp(p); MainLoop(p); }
}  // namespace quirno
