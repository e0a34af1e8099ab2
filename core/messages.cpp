// Placeholder until this module is built.
#include "core/messages.h"

namespace quirno {
void ShowMessage(Program&, int) {}
bool AskYesNo(Program&, int) { return false; }
void SetMessage(Program& p, std::initializer_list<std::string_view> lines) { int i = 1; for (auto l : lines) p.messageLines[static_cast<std::size_t>(i++)] = std::string(l); }
void Warn(Program& p, std::initializer_list<std::string_view> lines, bool beep) { if (beep) p.tk.Beep(); (void)lines; }
}  // namespace quirno
