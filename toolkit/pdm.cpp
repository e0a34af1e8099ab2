// Placeholder until this module is built.
#include "toolkit/pdm.h"

namespace quirno {
void MenuSystem::PullDownMenu(Toolkit&, ScreenContext& ctx, const MenuTables&) { ctx.scanCode = 1; ctx.item = 0; }
}  // namespace quirno
