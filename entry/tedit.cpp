// Placeholder until this module is built.
#include "entry/tedit.h"

namespace quirno {
void EditText(Toolkit&, ScreenContext& ctx, std::string_view, std::vector<std::string>&, const std::vector<std::string>&) { ctx.scanCode = 1; }
}  // namespace quirno
