// Placeholder until this module is built.
#include "platform/terminal_console.h"

namespace quirno {
std::unique_ptr<Console> OpenTerminalConsole(std::string& error) { error = "no terminal support yet"; return nullptr; }
}  // namespace quirno
