// The message box and its yes/no twin.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/program.h"

namespace quirno {

inline constexpr std::string_view kWarningTitle = "-: WARNING :-";
inline constexpr std::string_view kYesNoPrompt = "Please respond with Y)es or N)o.";

// Shows messageLines 1..n in a centred box and waits for a key.
void ShowMessage(Program& p, int n);
// Adds "Please respond with Y)es or N)o." as line n + 1, shows the box, and
// returns true for Y, false for N.
bool AskYesNo(Program& p, int n);
enum class Answer { kYes, kNo, kCancel };
// Shows messageLines 1..n, whose question names its own keys ("(Y/N)"), and
// waits for Y, N or Escape (kCancel).
Answer AskQuestion(Program& p, int n);
// Fills the message lines from 1 on (at most 8); returns how many were filled.
int SetMessage(Program& p, std::initializer_list<std::string_view> lines);
int SetMessage(Program& p, std::span<const std::string> lines);
// Shows a warning: the beep (if asked), "-: WARNING :-" and the lines (at most 7).
void Warn(Program& p, std::initializer_list<std::string_view> lines, bool beep);

// The reason of a failed file operation as one line of a warning box that
// names the file once (the box cuts it to fit the screen).
std::string FailureLine(std::string_view file, std::string_view error);

// The open-bulletin warning: beep, then "You must first select a file to EDIT."
void WarnNoBulletin(Program& p);

}  // namespace quirno
