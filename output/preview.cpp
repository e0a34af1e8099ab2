// The display file shown as the BBS shows it to a caller, with the configured
// sample values in place of the system and user codes, at the caller's speed.
#include "output/preview.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "domain/export/ansi_art.h"
#include "output/plain_console.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kLinesPerPage = 22;  // lines after which the more prompt comes
constexpr int kBitsPerByte = 10;   // a start bit, eight data bits and a stop bit
constexpr int kNoteMs = 1500;      // how long a new speed shows
constexpr int kBurstMs = 15;       // bytes due this close together are drawn at once
constexpr TextAttribute kNoteAttr = 0x1F;

std::string SpeedText(int speed) { return speed == 0 ? " unlimited " : " " + std::to_string(speed) + " bps "; }

// Holds each byte of the bulletin back until a caller's modem would have
// brought it, waiting in the console (so keys arrive meanwhile), and takes
// the keys that mean something while the bulletin draws.
class Pacer {
 public:
  Pacer(Console& con, PlainConsole& out, int& speed) : con_(con), out_(out), speed_(speed) {
    out_.SetBeforeWrite([this] {
      if (drawing_) Bytes(1);
    });
  }
  ~Pacer() { out_.SetBeforeWrite(nullptr); }
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  // A new page of the bulletin starts arriving now.
  void StartPage() {
    skipping_ = false;
    Restart();
  }
  void Drawing(bool on) { drawing_ = on; }
  // The next display line: `stream` bytes of the caller's stream (its rows'
  // .ANS encoding, colours and all) that arrive as its `counted` bytes are
  // drawn, spread evenly over them.
  void Line(long long stream, long long counted) {
    base_ += Spread();
    lineStream_ = stream;
    lineCounted_ = std::max(counted, 1LL);
    drawn_ = 0;
  }
  // The bytes of the bulletin drawn next (the characters written, a line end).
  void Bytes(int n) {
    if (speed_ == 0 || skipping_) return;
    drawn_ += n;
    if (Due() > con_.NowMs() + kBurstMs) WaitUntilDue();
  }
  // Before a prompt: whatever is still on its way arrives first.
  void CatchUp() {
    if (speed_ != 0 && !skipping_) WaitUntilDue();
  }
  // A key read at a prompt: true when it is + or -, whose step is taken.
  bool SpeedKey(std::uint8_t ascii) {
    if (ascii != '+' && ascii != '-') return false;
    Step(ascii == '+' ? 1 : -1);
    return true;
  }
  void ShowSpeed() {
    out_.ShowNote(SpeedText(speed_), kNoteAttr);
    noteEnd_ = con_.NowMs() + kNoteMs;
  }
  // Takes the note away once its moment has passed.
  void Expire() {
    if (out_.NoteShown() && con_.NowMs() >= noteEnd_) out_.HideNote();
  }
  // Waits for a key while the note shows, so that it goes in time.
  void WaitWhileNoteShows() {
    Expire();
    while (out_.NoteShown() && !con_.KeyWaiting()) {
      con_.WaitInput(static_cast<int>(noteEnd_ - con_.NowMs()));
      Expire();
    }
  }

 private:
  // The stream's bytes of the line so far: all of them once all its counted bytes are drawn.
  long long Spread() const { return std::min(drawn_, lineCounted_) * lineStream_ / lineCounted_; }
  std::uint64_t Due() const {
    const auto sent = static_cast<std::uint64_t>(base_ + Spread());
    return start_ + sent * kBitsPerByte * 1000 / static_cast<std::uint64_t>(speed_);
  }
  void Restart() {
    start_ = con_.NowMs();
    base_ = -Spread();  // what the line brought before counts no more
  }
  void Step(int by) {
    const auto* at = std::find(std::begin(kCallerSpeeds), std::end(kCallerSpeeds), speed_);
    const int i = at == std::end(kCallerSpeeds) ? 0 : static_cast<int>(at - std::begin(kCallerSpeeds));
    speed_ = kCallerSpeeds[std::clamp(i + by, 0, static_cast<int>(std::size(kCallerSpeeds)) - 1)];
    Restart();
    ShowSpeed();
  }
  // The keys of the drawing at the front of the queue; any other key stays for the next prompt.
  void TakeKeys() {
    while (con_.KeyWaiting()) {
      const std::uint8_t ascii = con_.PeekKey().ascii;
      if (ascii != '+' && ascii != '-' && ascii != ' ') return;
      con_.PopKey();
      if (ascii == ' ') {
        skipping_ = true;
      } else {
        Step(ascii == '+' ? 1 : -1);
      }
    }
  }
  void WaitUntilDue() {
    for (;;) {
      Expire();
      if (speed_ == 0 || skipping_) return;
      const std::uint64_t now = con_.NowMs(), due = Due();
      if (now >= due) return;
      std::uint64_t until = due;
      if (out_.NoteShown()) until = std::min(until, noteEnd_);
      con_.WaitInput(static_cast<int>(until > now ? until - now : 0));
      TakeKeys();
    }
  }

  Console& con_;
  PlainConsole& out_;
  int& speed_;
  bool drawing_ = false, skipping_ = false;
  std::uint64_t start_ = 0, noteEnd_ = 0;
  long long base_ = 0;  // the stream's bytes of the page before this line
  long long lineStream_ = 0, lineCounted_ = 1, drawn_ = 0;
};

}  // namespace

bool ViewBulletin(Toolkit& tk, const ProgramConfig& config, std::string_view fileBytes, int* speedSetting) {
  Console& con = tk.console();
  ScreenSave saved(tk, kWholeScreen);
  if (!saved.saved()) return false;

  const int cursorRow = con.CursorRow(), cursorCol = con.CursorCol();
  const bool cursorVisible = con.CursorVisible();
  const bool mouseShown = tk.MouseShown();
  tk.HideMouse();

  int ownSpeed = 0;
  int& speed = speedSetting != nullptr ? *speedSetting : ownSpeed;
  if (std::find(std::begin(kCallerSpeeds), std::end(kCallerSpeeds), speed) == std::end(kCallerSpeeds)) speed = 0;
  PlainConsole out(con);
  Pacer pacer(con, out, speed);
  con.SetCursorVisible(true);  // a caller's terminal shows its cursor at the prompts
  // The mouse is ignored; at a page prompt a wheel notch down goes on as a key does.
  auto waitForKey = [&](bool wheel) {
    out.PlaceCursor();
    for (;;) {
      pacer.WaitWhileNoteShows();
      const InputEvent e = tk.NextKey(wheel);
      if (!e.Is(Scan::WheelUp)) return e.key.ascii;
    }
  };

  const std::vector<std::string_view> lines = PreviewLines(fileBytes);
  // What each line costs the caller's modem: the bytes of its rows as the
  // .ANS stream carries them, against the bytes the drawing counts.
  const CallersView view = ComputeCallersView(fileBytes, config);
  const std::vector<int> streamRows = AnsiArtRowBytes(view);
  std::vector<std::pair<long long, long long>> lineCost;
  for (std::size_t i = 0, row = 0; i < view.lineEnds.size(); ++i) {
    long long stream = 0, counted = 0;
    for (; row < static_cast<std::size_t>(view.lineEnds[i]) && row < streamRows.size(); ++row) {
      stream += streamRows[row];
      counted += view.rowBytes[row];
    }
    lineCost.emplace_back(stream, counted);
  }
  bool again = false;
  do {
    out.SetColor(7, 0);
    out.Clear();
    pacer.StartPage();
    if (speed != 0) pacer.ShowSpeed();
    int lineCounter = 0;
    bool pauseRequested = false, nonStop = false, stopped = false;
    ColorPair last;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (i < lineCost.size()) pacer.Line(lineCost[i].first, lineCost[i].second);
      pacer.Drawing(true);
      if (PlayDisplayLine(out.Cursor(), line, config, last)) {
        lineCounter = kLinesPerPage + 1;
        pauseRequested = true;
      }
      pacer.Drawing(false);
      pacer.Bytes(2);  // CR LF
      if (!pauseRequested) out.NewLine();
      if (++lineCounter > kLinesPerPage) {
        pacer.CatchUp();
        out.SetColor(14, 0);
        // As on the board: N goes on without pausing, S or Escape stops, any other key continues.
        if (!nonStop) {
          out.Write(kPausePrompt);
          const std::uint8_t key = waitForKey(true);
          const char answer = static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
          if (answer == 'S' || key == 27) {
            stopped = true;
            break;
          }
          nonStop = answer == 'N';
          pacer.SpeedKey(key);
        }
        out.ColumnOne();
        out.SetColor(last);
        out.Write(std::string(79, ' '));
        if (pauseRequested) out.NewLine();
        out.ColumnOne();
        lineCounter = 1;
        pauseRequested = false;
        pacer.StartPage();
      }
    }
    if (stopped) break;
    pacer.CatchUp();
    out.SetColor(14, 0);
    out.Write(kReturnPrompt);
    out.NewLine();
    again = pacer.SpeedKey(waitForKey(false));  // + and - show the bulletin again at the new speed
  } while (again);
  out.HideNote();
  out.SetColor(7, 0);

  saved.Restore();
  con.SetCursorPos(cursorRow, cursorCol);
  con.SetCursorVisible(cursorVisible);
  if (mouseShown) tk.ShowMouse();
  return true;
}

}  // namespace quirno
