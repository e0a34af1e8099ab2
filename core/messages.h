// The message box and its yes/no twin.
#pragma once

#include "core/program.h"

namespace quirno {

// Shows messageLines 1..n in a centred box and waits for a key.
void ShowMessage(Program& p, int n);
// Adds "Please respond with Y)es or N)o." as line n + 1, shows the box, and
// returns true for Y, false for N.
bool AskYesNo(Program& p, int n);
// Fills the message lines from 1 on.
void SetMessage(Program& p, std::initializer_list<std::string_view> lines);
// Shows a warning: the beep (if asked), "-: WARNING :-" and the lines.
void Warn(Program& p, std::initializer_list<std::string_view> lines, bool beep);

}  // namespace quirno
