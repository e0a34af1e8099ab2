// F1's help: the keys that work in the place it was pressed, in a box that
// Escape or F1 closes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/key_rows.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

struct HelpText {
  std::string_view title;
  std::span<const std::string_view> lines;
};

// F1's help made from a place's key rows: their help lines in row order
// (HelpLines), then the notes.
class KeyHelp {
 public:
  template <typename Action, std::size_t N>
  KeyHelp(std::string_view title, std::span<const KeyRow<Action>, N> rows, std::span<const std::string_view> notes = {})
      : title_(title), lines_(HelpLines(rows, notes)) {}
  HelpText Text() const { return {title_, lines_}; }
  operator HelpText() const { return Text(); }

 private:
  std::string_view title_;
  std::vector<std::string_view> lines_;
};

// The rows of text inside the help window, after long lines wrap; it shows
// at most kHelpRows of them (the box fills the 25 rows), a longer help in
// pages, and every place's help is tested to fit one page.
constexpr std::size_t kHelpRows = 21;
std::vector<std::string> HelpRows(const HelpText& help);

void ShowHelp(Toolkit& tk, const Theme& theme, const HelpText& help);

// The keys every place shares, taken before its own rows: F1 shows the place's
// help. (Ctrl+L and a resize of the terminal never reach a place: the poll and
// the console take them.) True when the event was one of them.
bool SharedKey(Toolkit& tk, const Theme& theme, const InputEvent& e, const HelpText& help);

}  // namespace quirno
