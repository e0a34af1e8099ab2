#include "toolkit/help_window.h"

#include <algorithm>
#include <string>

#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr std::string_view kCloseHint = "Esc or F1 closes this help.";
constexpr std::size_t kMaxWidth = 74;
constexpr std::size_t kMaxLines = 19;

}  // namespace

void ShowHelp(Toolkit& tk, const Theme& theme, const HelpText& help) {
  const std::size_t n = std::min(help.lines.size(), kMaxLines);
  std::size_t width = std::max(help.title.size() + 4, kCloseHint.size());
  for (std::size_t i = 0; i < n; ++i) width = std::max(width, help.lines[i].size());
  width = std::min(width, kMaxWidth);
  const int boxWidth = static_cast<int>(width) + 4;
  const int boxHeight = static_cast<int>(n) + 4;
  const int left = (Console::kCols - boxWidth) / 2 + 1;
  const int top = std::max(1, (Console::kRows - 1 - boxHeight) / 2 + 1);
  const Rect box{top, left, top + boxHeight - 1, left + boxWidth - 1};

  const bool mouseShown = tk.MouseShown();
  const int cursorRow = tk.console().CursorRow(), cursorCol = tk.console().CursorCol();
  const bool cursorVisible = tk.console().CursorVisible();
  tk.HideMouse();
  tk.console().SetCursorVisible(false);
  ScreenSave kept(tk, box, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(box, {.style = 2, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  tk.PrintAt(" " + std::string(help.title) + " ", top, left + 2, theme.accent);
  for (std::size_t i = 0; i < n; ++i) {
    tk.PrintAt(help.lines[i].substr(0, width), top + 1 + static_cast<int>(i), left + 2, theme.normal);
  }
  tk.PrintAt(kCloseHint, box.bottom - 1, left + 2, theme.accent);
  for (;;) {
    const InputEvent e = tk.NextKey();
    if (e.IsKeyOf(Scan::Escape) || e.Is(Scan::F1)) break;
  }
  kept.Restore();
  tk.console().SetCursorPos(cursorRow, cursorCol);
  tk.console().SetCursorVisible(cursorVisible);
  if (mouseShown) tk.ShowMouse();
}

}  // namespace quirno
