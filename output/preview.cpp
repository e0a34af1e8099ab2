// The display file shown as the BBS shows it to a caller, with the configured
// sample values in place of the system and user codes.
#include "output/preview.h"

#include <cstdint>
#include <string>

#include "output/plain_console.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kLinesPerPage = 22;  // lines after which the more prompt comes

}  // namespace

bool ViewBulletin(Toolkit& tk, const ProgramConfig& config, std::string_view fileBytes) {
  Console& con = tk.console();
  ScreenSave saved(tk, kWholeScreen);
  if (!saved.saved()) return false;

  const int cursorRow = con.CursorRow(), cursorCol = con.CursorCol();
  const bool cursorVisible = con.CursorVisible();
  const bool mouseShown = tk.MouseShown();
  tk.HideMouse();

  PlainConsole out(con);
  out.SetColor(7, 0);
  out.Clear();
  con.SetCursorVisible(true);  // a caller's terminal shows its cursor at the prompts
  // The mouse is ignored; at a page prompt a wheel notch down goes on as a key does.
  auto waitForKey = [&](bool wheel) {
    out.PlaceCursor();
    while (tk.NextKey(wheel).Is(Scan::WheelUp)) {
    }
  };

  int lineCounter = 0;
  bool pauseRequested = false;
  ColorPair last;
  for (std::string_view line : PreviewLines(fileBytes)) {
    if (PlayDisplayLine(out.Cursor(), line, config, last)) {
      lineCounter = kLinesPerPage + 1;
      pauseRequested = true;
    }
    if (!pauseRequested) out.NewLine();
    if (++lineCounter > kLinesPerPage) {
      out.SetColor(14, 0);
      out.Write(kPausePrompt);
      waitForKey(true);  // every key continues: C, N and S mean nothing here
      out.ColumnOne();
      out.SetColor(last.foreground, last.background);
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
  waitForKey(false);
  out.SetColor(7, 0);

  saved.Restore();
  con.SetCursorPos(cursorRow, cursorCol);
  con.SetCursorVisible(cursorVisible);
  if (mouseShown) tk.ShowMouse();
  return true;
}

}  // namespace quirno
