// Placeholder until this module is built.
#include "core/config_file.h"

namespace quirno {
void LoadConfiguration(Program& p) { p.config = ProgramConfig::Defaults(); }
bool SaveConfiguration(Program&) { return false; }
}  // namespace quirno
