// The code picker: a list of code words with a line on each, to insert a
// code without a table at hand.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/help_window.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

struct CodeEntry {
  std::string word;  // without its at signs
  std::string note;  // a sample value, or what the code does
};

// Shows the entries as "@WORD@" and their notes in a box that scrolls; typed
// letters find the first word that starts with them (shown on the bottom
// border; Backspace takes one back), arrows, PgUp/PgDn, Home/End, the wheel
// and the scroll bar move, Enter or a click chooses, Escape or the right
// button closes. Returns the index chosen. What it covers is put back.
std::optional<std::size_t> ChooseCode(Toolkit& tk, const Theme& theme, const std::vector<CodeEntry>& entries);
// The list's keys, by name (the letters typed find a word besides them).
std::vector<std::string> CodePickerKeys();
// Its F1 help, made from its rows.
HelpText CodePickerHelp();

}  // namespace quirno
