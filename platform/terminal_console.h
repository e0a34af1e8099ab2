// The console on a real terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace quirno {

// Opens the controlling terminal (raw mode, mouse reporting); nullptr with a
// reason in `error` when it cannot be set up.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

}  // namespace quirno
