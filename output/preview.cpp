// The display file shown as the BBS shows it to a caller, with the configured
// sample values in place of the system and user codes.
#include "output/preview.h"

#include <cstdint>
#include <string>

#include "output/plain_console.h"

namespace quirno {
namespace {

constexpr int kLinesPerPage = 22;  // lines after which the more prompt comes

// Waits for a key from the keyboard; the mouse is ignored. The toolkit's poll
// waits in the console while nothing arrives.
void WaitForKey(Toolkit& tk, ScreenContext& ctx) {
  std::string key;
  do {
    tk.GetKeyOrMouse(ctx, key);
  } while (key.empty());
}

}  // namespace

bool ViewBulletin(Toolkit& tk, const ProgramConfig& config, std::string_view fileBytes) {
  Console& con = tk.console();
  ScreenContext ctx;
  ctx.SetRect(1, 1, Console::kRows, Console::kCols);
  ctx.shadowAttr = 0;
  ctx.saveHandle = 0;
  ctx.param1 = 1;
  const std::int16_t saved = tk.SaveRegion(ctx);
  if (saved == -1) return false;

  const int cursorRow = con.CursorRow(), cursorCol = con.CursorCol();
  const bool cursorVisible = con.CursorVisible();
  const bool mouseShown = tk.MouseShown();
  tk.HideMouse();

  PlainConsole out(con);
  out.SetColor(7, 0);
  out.Clear();
  con.SetCursorVisible(true);  // a caller's terminal shows its cursor at the prompts
  auto waitForKey = [&] {
    out.PlaceCursor();
    WaitForKey(tk, ctx);
  };

  int lineCounter = 0;
  bool pauseRequested = false;
  int lastForeground = 0, lastBackground = 0;
  for (std::string_view line : PreviewLines(fileBytes)) {
    for (const PreviewAction& a : ScanPreviewLine(line, config)) {
      switch (a.kind) {
        case PreviewAction::kText:
          out.Write(a.text);
          break;
        case PreviewAction::kColor:
          out.SetColor(a.foreground, a.background);
          lastForeground = a.foreground;
          lastBackground = a.background;
          break;
        case PreviewAction::kPause:
          lineCounter = kLinesPerPage + 1;
          pauseRequested = true;
          break;
      }
    }
    if (!pauseRequested) out.NewLine();
    if (++lineCounter > kLinesPerPage) {
      out.SetColor(14, 0);
      out.Write(kPausePrompt);
      waitForKey();  // every key continues: C, N and S mean nothing here
      out.ColumnOne();
      out.SetColor(lastForeground, lastBackground);
      out.Write(std::string(79, ' '));
      if (pauseRequested) out.NewLine();
      out.ColumnOne();
      lineCounter = 1;
      pauseRequested = false;
    }
  }
  out.SetColor(14, 0);
  out.Write(kReturnPrompt);
  out.NewLine();
  waitForKey();
  out.SetColor(7, 0);

  ctx.SetRect(1, 1, Console::kRows, Console::kCols);
  ctx.saveHandle = saved;
  ctx.param1 = 0;
  ctx.param2 = 0;
  if (tk.RestoreRegion(ctx) != 0) tk.ReleaseRegion(saved);
  con.SetCursorPos(cursorRow, cursorCol);
  con.SetCursorVisible(cursorVisible);
  if (mouseShown) tk.ShowMouse();
  return true;
}

}  // namespace quirno
