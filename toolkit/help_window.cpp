#include "toolkit/help_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr std::string_view kCloseHint = "Esc or F1 closes this help.";
constexpr std::string_view kPagesHint = "PgDn, PgUp: page %d of %d.  Esc or F1 closes.";
constexpr std::size_t kMaxWidth = 74;

// Where a line's explanation starts: after the key names and the run of
// blanks that follows them ("Mouse             click ..."); 0 for none.
std::size_t TextColumn(std::string_view line) {
  const std::size_t gap = line.find("  ");
  if (gap == std::string_view::npos) return 0;
  const std::size_t text = line.find_first_not_of(' ', gap);
  return text == std::string_view::npos ? 0 : text;
}

// The line cut into rows of at most `width` at blanks, each further row
// indented to the line's explanation, so that nothing is cut off.
void WrapInto(std::string_view line, std::size_t width, std::vector<std::string>& rows) {
  std::size_t indent = TextColumn(line);
  if (indent >= width / 2) indent = 0;
  std::string rest(line);
  bool first = true;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    const std::size_t minCut = first ? std::max<std::size_t>(indent, 1) : indent + 1;
    if (cut == std::string::npos || cut < minCut) cut = width;  // one long word: cut it where it must be
    rows.push_back(rest.substr(0, cut));
    std::size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string::npos) next = rest.size();
    rest = std::string(indent, ' ') + rest.substr(next);
    first = false;
  }
  rows.push_back(rest);
}

// The width of the text inside the window.
std::size_t WidthOf(const HelpText& help) {
  std::size_t width = std::max(help.title.size() + 4, kCloseHint.size());
  for (std::string_view line : help.lines) width = std::max(width, line.size());
  return std::min(width, kMaxWidth);
}

}  // namespace

std::vector<std::string> HelpRows(const HelpText& help) {
  const std::size_t width = WidthOf(help);
  std::vector<std::string> rows;
  for (std::string_view line : help.lines) WrapInto(line, width, rows);
  // A help longer than the window goes in pages, whose hint needs the room.
  if (rows.size() > kHelpRows && width < kPagesHint.size()) {
    rows.clear();
    for (std::string_view line : help.lines) WrapInto(line, kPagesHint.size(), rows);
  }
  return rows;
}

void ShowHelp(Toolkit& tk, const Theme& theme, const HelpText& help) {
  const std::vector<std::string> rows = HelpRows(help);
  const std::size_t width = rows.size() > kHelpRows ? std::max(WidthOf(help), kPagesHint.size()) : WidthOf(help);
  const std::size_t n = std::min(rows.size(), kHelpRows);
  const int boxWidth = static_cast<int>(width) + 4;
  const int boxHeight = static_cast<int>(n) + 4;
  const int left = text::HalfToEven(Console::kCols - boxWidth) + 1;
  const int top = std::max(1, text::HalfToEven(Console::kRows - 1 - boxHeight) + 1);
  const Rect box{top, left, top + boxHeight - 1, left + boxWidth - 1};

  const bool mouseShown = tk.MouseShown();
  const int cursorRow = tk.console().CursorRow(), cursorCol = tk.console().CursorCol();
  const bool cursorVisible = tk.console().CursorVisible();
  tk.HideMouse();
  tk.console().SetCursorVisible(false);
  ScreenSave kept(tk, box, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(box, {.style = 2, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  tk.PrintAt(" " + std::string(help.title) + " ", top, left + 2, theme.accent);
  // Longer help goes in pages, each row whole.
  const int pages = static_cast<int>((rows.size() + n - 1) / std::max<std::size_t>(n, 1));
  int page = 0;
  for (;;) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>(page) * n + i;
      std::string row = at < rows.size() ? rows[at] : std::string();
      row.resize(width, ' ');
      tk.PrintAt(row, top + 1 + static_cast<int>(i), left + 2, theme.normal);
    }
    std::string hint(kCloseHint);
    if (pages > 1) {
      hint = std::string(kPagesHint);
      hint.replace(hint.find("%d"), 2, std::to_string(page + 1));
      hint.replace(hint.find("%d"), 2, std::to_string(pages));
    }
    hint.resize(width, ' ');
    tk.PrintAt(hint, box.bottom - 1, left + 2, theme.accent);
    const InputEvent e = tk.NextKey();
    if (e.IsKeyOf(Scan::Escape) || e.Is(Scan::F1)) break;
    if (e.Is(Scan::PgDn) || e.Is(Scan::Down)) page = std::min(page + 1, pages - 1);
    if (e.Is(Scan::PgUp) || e.Is(Scan::Up)) page = std::max(page - 1, 0);
  }
  kept.Restore();
  tk.console().SetCursorPos(cursorRow, cursorCol);
  tk.console().SetCursorVisible(cursorVisible);
  if (mouseShown) tk.ShowMouse();
}

bool SharedKey(Toolkit& tk, const Theme& theme, const InputEvent& e, const HelpText& help) {
  if (!e.Is(Scan::F1)) return false;
  ShowHelp(tk, theme, help);
  return true;
}

}  // namespace quirno
