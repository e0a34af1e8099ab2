// Edit > View Bulletin: the display file shown as the BBS shows it to a caller,
// with the configured sample values in place of the system and user codes.
#include "output/preview.h"

#include <cstdint>
#include <string>

#include "core/messages.h"
#include "output/bulletin_writer.h"
#include "output/plain_console.h"

namespace quirno {
namespace {

constexpr char kCodeMark = '@';
constexpr int kLinesPerPage = 22;  // lines after which the more prompt comes

// "0"-"9" and "A"-"F"; anything else counts as 0, as the BBS reads it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string_view TrimTrailing(std::string_view s) {
  // Zero bytes are what a never-assigned field holds: as insignificant as blanks.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

void AddText(std::vector<PreviewAction>& out, std::string_view text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == PreviewAction::kText) {
    out.back().text.append(text);
  } else {
    out.push_back({PreviewAction::kText, std::string(text), 0, 0});
  }
}

void AddCode(std::vector<PreviewAction>& out, std::string_view code, const ProgramConfig& config) {
  if (code.size() == 2) {
    std::string_view first = code;
    while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
    const int background = first.empty() ? 0 : HexDigit(first.front());
    out.push_back({PreviewAction::kColor, {}, HexDigit(code[1]), background});
  } else if (const auto index = ProgramConfig::SampleIndex(code)) {
    AddText(out, TrimTrailing(config.SampleValue(*index)));
  } else if (code == "PAUSE") {
    out.push_back({PreviewAction::kPause, {}, 0, 0});
  }
  // CLS, NOPAUSE, STOP, NOSTOP, "@@" and unknown words show nothing.
}

// Waits for a key from the keyboard; the mouse is ignored. The toolkit's poll
// waits in the console while nothing arrives.
void WaitForKey(Toolkit& tk, ScreenContext& ctx) {
  std::string key;
  do {
    tk.GetKeyOrMouse(ctx, key);
  } while (key.empty());
}

// The reason from the file system, cut so the warning box fits the screen.
std::string Reason(const std::string& error) {
  constexpr std::size_t kMax = 72;
  if (error.size() <= kMax) return error;
  return "..." + error.substr(error.size() - (kMax - 3));
}

// Deletes the test sample when the command leaves early, whatever the reason.
class SampleFile {
 public:
  explicit SampleFile(FileSystem& fs) : fs_(fs) {}
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  ~SampleFile() {
    if (!path.empty()) fs_.DeleteHost(path);
  }
  FsResult Delete() {
    FsResult r = fs_.DeleteHost(path);
    path.clear();
    return r;
  }
  std::string path;

 private:
  FileSystem& fs_;
};

}  // namespace

std::vector<std::string_view> PreviewLines(std::string_view fileBytes) {
  const std::size_t eof = fileBytes.find('\x1a');
  if (eof != std::string_view::npos) fileBytes = fileBytes.substr(0, eof);
  std::vector<std::string_view> lines;
  do {
    const std::size_t end = fileBytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(fileBytes);
      break;
    }
    lines.push_back(fileBytes.substr(0, end));
    fileBytes.remove_prefix(end + 2);
  } while (!fileBytes.empty());
  return lines;
}

std::vector<PreviewAction> ScanPreviewLine(std::string_view line, const ProgramConfig& config) {
  std::vector<PreviewAction> out;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t mark = line.find(kCodeMark, p);
    if (mark == std::string_view::npos) {
      AddText(out, line.substr(p));
      break;
    }
    AddText(out, line.substr(p, mark - p));
    const std::size_t close = line.find(kCodeMark, mark + 1);
    if (close == std::string_view::npos) {
      // An unclosed code is still carried out, and the rest of the line then shows as text.
      AddCode(out, line.substr(mark + 1), config);
      AddText(out, line.substr(mark + 1));
      break;
    }
    AddCode(out, line.substr(mark + 1, close - mark - 1), config);
    p = close + 1;
  }
  return out;
}

bool ViewBulletin(Program& p, std::string_view fileBytes) {
  Toolkit& tk = p.tk;
  Console& con = tk.console();
  // A context of its own: the program's context and its last event stay as they were.
  ScreenContext ctx = p.ctx;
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
    for (const PreviewAction& a : ScanPreviewLine(line, p.config)) {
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

void CmdViewBulletin(Program& p) {
  // The sample goes to a private temporary file, never to a fixed name in a shared place.
  SampleFile sample(p.fs);
  FsResult r = p.fs.WriteTemporary(BulletinText(p.current), sample.path);
  if (!r) {
    Warn(p, {"Unable to write the test sample for View Bulletin.", Reason(r.error)}, true);
    return;
  }
  std::string bytes;
  r = p.fs.ReadHost(sample.path, bytes);
  if (!r) {
    Warn(p, {"Unable to read back the test sample for View Bulletin.", Reason(r.error)}, true);
    return;
  }
  const bool shown = ViewBulletin(p, bytes);
  r = sample.Delete();
  if (!shown) {
    Warn(p, {"Not enough memory to show the bulletin."}, true);
  } else if (!r) {
    Warn(p, {"Unable to delete the test sample.", Reason(r.error)}, true);
  }
}

}  // namespace quirno
