// The body editor with a 50-line body: bytes sent to the terminal per typed
// character and per cursor move, in one colour and in the callers' colours,
// and per full redraw of a colourful body; the time to process one
// keystroke; a paste of 40 lines into an empty body: its bytes and time; and
// the memory the undo history of 1000 steps takes.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bulletin_text.h"
#include "entry/tedit.h"
#include "entry/text_buffer.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "platform/terminal_writer.h"
#include "platform/terminfo.h"
#include "toolkit/theme.h"

namespace quirno {
namespace {

constexpr int kLines = 50;

std::vector<std::string> FullBody() {
  std::vector<std::string> body(kLines + 1);
  for (int i = 1; i <= kLines; ++i) {
    std::string line = "Line " + std::to_string(i) + " of the bulletin body, with words to wrap";
    while (line.size() < 70) line += " more";
    body[static_cast<std::size_t>(i)] = line;
  }
  return body;
}

// Every line with colour codes and a code word, as a colourful bulletin has them.
std::vector<std::string> ColourfulBody() {
  std::vector<std::string> body(kLines + 1);
  for (int i = 1; i <= kLines; ++i) {
    const char* codes[] = {"@1F@", "@4E@", "@2A@", "@07@", "@5B@", "@3F@"};
    std::string line = std::string(codes[i % 6]) + "Line " + std::to_string(i) + " " + codes[(i + 1) % 6] +
                       "of the bulletin, " + codes[(i + 2) % 6] + "@USER@ with words";
    while (line.size() < 70) line += " more";
    body[static_cast<std::size_t>(i)] = line;
  }
  return body;
}

// The painter Edit > Bulletin Text gives the editor: body colour 7 on 0, the built-in sample values.
const LinePainter& Painter() {
  static const LinePainter painter = [] {
    BulletinForm form = MakeNewForm(ProgramConfig::Defaults());
    return BodyPainter(form, ProgramConfig::Defaults());
  }();
  return painter;
}

bool gLive = false;  // the figures below: in the callers' colours, or one colour

// The editor as Edit > Bulletin Text opens it.
EditorOptions BenchOptions() {
  const Theme theme;
  return {.window = {1, 1, 24, 80},
          .title = "File : BENCH   ",
          .wrapWidth = 78,
          .lineOutput = true,
          .look = {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 1},
          .exitKeys = {keys::kEscape},
          .painter = &Painter(),
          .liveColors = gLive};
}

// The toolkit started as the program starts it.
void Start(Toolkit& tk) {
  ScreenContext ctx;
  tk.InitScreenContext(ctx);
}

// Sends a frame through the terminal writer at every wait for input, as the
// terminal console does, and keeps the size of each.
class MeasuringConsole : public HeadlessConsole {
 public:
  explicit MeasuringConsole(const TermCaps& caps) : writer_(caps), repaint_(caps) {}
  bool WaitInput(int timeout_ms) override {
    const CursorState cursor{CursorRow(), CursorCol(), CursorVisible(), CursorStart(), CursorEnd()};
    std::string out;
    writer_.Frame(Cells(), cursor, false, out);
    frames.push_back(out.size());
    out.clear();
    repaint_.Invalidate();
    repaint_.Frame(Cells(), cursor, false, out);
    repaints.push_back(out.size());
    return HeadlessConsole::WaitInput(timeout_ms);
  }
  std::vector<std::size_t> frames;    // frames[k]: bytes sent after key k (frames[0]: the first screen)
  std::vector<std::size_t> repaints;  // what repainting the whole screen there would send

 private:
  TerminalWriter writer_;
  TerminalWriter repaint_;
};

struct Figure {
  const char* name;
  std::vector<KeyPress> setup;  // keys before the measured ones
  std::vector<KeyPress> keys;   // the measured keys
};

double BytesPerKey(const TermCaps& caps, const Figure& f, bool colourful = false) {
  MeasuringConsole con(caps);
  Toolkit tk(con);
  Start(tk);
  for (const KeyPress& k : f.setup) con.Push(k);
  for (const KeyPress& k : f.keys) con.Push(k);
  con.Push(keys::kEscape);
  std::vector<std::string> body = colourful ? ColourfulBody() : FullBody();
  EditText(tk, BenchOptions(), body);
  // The waits are the first screen, one after each key, and the one that reads Escape.
  const std::size_t first = f.setup.size() + 1;
  std::size_t total = 0, most = 0;
  for (std::size_t i = first; i < first + f.keys.size() && i < con.frames.size(); ++i) {
    total += con.frames[i];
    most = std::max(most, con.frames[i]);
  }
  const double perKey = static_cast<double>(total) / static_cast<double>(f.keys.size());
  std::printf("  %-44s %7.1f bytes/key (max %zu) over %zu keys\n", f.name, perKey, most, f.keys.size());
  return perKey;
}

// The whole window as the editor opens on a colourful body: every cell sent.
void FirstScreen(const TermCaps& caps) {
  MeasuringConsole con(caps);
  Toolkit tk(con);
  Start(tk);
  con.Push(keys::kEscape);
  std::vector<std::string> body = ColourfulBody();
  EditText(tk, BenchOptions(), body);
  std::printf("  %-44s %7zu bytes\n", "colourful body: the whole window, first drawn", con.frames.at(0));
}

// Seconds for `rounds` edits of the body with `keys`, entry and exit included.
double TimeEdits(const std::vector<KeyPress>& keys, int rounds) {
  double seconds = 0;
  for (int r = 0; r < rounds; ++r) {
    HeadlessConsole con;
    Toolkit tk(con);
    Start(tk);
    const EditorOptions options = BenchOptions();
    for (const KeyPress& k : keys) con.Push(k);
    con.Push(keys::kEscape);
    std::vector<std::string> body = FullBody();
    const auto start = std::chrono::steady_clock::now();
    EditText(tk, options, body);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seconds;
}

void TimePerKey(const char* name, const std::vector<KeyPress>& keys, int rounds) {
  const double entryAndExit = TimeEdits({}, rounds);
  const double seconds = TimeEdits(keys, rounds) - entryAndExit;
  const double count = static_cast<double>(keys.size()) * rounds;
  std::printf("  %-44s %7.2f us/key (%0.f keys; entry and exit %.1f us apart)\n", name, seconds * 1e6 / count, count,
              entryAndExit * 1e6 / rounds);
}

// 40 lines of 70 characters, each ended by a line end, as a terminal hands them over.
std::string PastedText() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    std::string line = "Pasted line " + std::to_string(i) + " of the bulletin, with words";
    while (line.size() < 70) line += " and more";
    line.resize(69);
    text += line + ".\r";
  }
  return text;
}

// Milliseconds the editor spends on one paste of `text` into an empty body.
double PasteMs(const std::string& text, int rounds) {
  double seconds = 0, entryAndExit = 0;
  for (int r = 0; r < rounds; ++r) {
    for (const bool paste : {false, true}) {
      HeadlessConsole c;
      Toolkit t(c);
      Start(t);
      if (paste) c.PushPaste(text);
      c.Push(keys::kEscape);
      std::vector<std::string> body(kLines + 1);
      const auto start = std::chrono::steady_clock::now();
      EditText(t, BenchOptions(), body);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      (paste ? seconds : entryAndExit) += s;
    }
  }
  return (seconds - entryAndExit) * 1e3 / rounds;
}

void Paste(const TermCaps& caps, int rounds) {
  const std::string text = PastedText();
  MeasuringConsole con(caps);
  Toolkit tk(con);
  Start(tk);
  con.PushPaste(text);
  con.Push(keys::kEscape);
  std::vector<std::string> empty(kLines + 1);
  EditText(tk, BenchOptions(), empty);
  // The waits: the first screen, then the one after the paste.
  std::printf("  %-44s %7zu bytes (a full redraw of that screen: %zu bytes)\n", "paste of 40 lines x 70, empty body",
              con.frames.at(1), con.repaints.at(1));

  std::printf("  %-44s %7.3f ms (%zu characters)\n", "paste of 40 lines x 70, time", PasteMs(text, rounds),
              text.size());
  // The most one paste carries, without a line end: the body fills and the rest is dropped.
  std::string words;
  for (std::size_t i = 0; i < 64 * 1024; ++i) words.push_back(i % 7 == 6 ? ' ' : 'w');
  std::printf("  %-44s %7.3f ms (%zu characters)\n", "paste of 64 KB of words, time", PasteMs(words, rounds / 5),
              words.size());
}

// 1000 steps of the undo history on a full body: what the history counts,
// and what the heap grew by while they were made.
void UndoMemory(const char* what, const std::vector<std::string>& body, bool paragraph) {
  EditHistory history;
  TextBuffer text(body, {.wrapWidth = 78, .insert = true}, &history);
  const std::size_t heapBefore = mallinfo2().uordblks;
  const std::string word = "word ";
  for (int step = 0; history.UndoSteps() < EditHistory::kMaxSteps; ++step) {
    if (paragraph) {
      // At the head of one paragraph of 50 lines: every step wraps all of it again.
      text.MoveTo(1, 1);
      if (step % 2 == 0) {
        for (const char c : word) {
          if (text.StartTyping()) text.Put(c);
          text.MovePastTyped();
        }
      } else {
        text.DeleteWord();
        text.Delete();
      }
    } else {
      // Words typed, lines split and joined, lines deleted and opened, all over the body.
      text.MoveTo(1 + step * 7 % 49, 1 + step * 13 % 60);
      switch (step % 5) {
        case 0:
        case 1:
          for (const char c : word) {
            if (text.StartTyping()) text.Put(c);
            text.MovePastTyped();
          }
          break;
        case 2:
          text.DeleteWord();
          break;
        case 3:
          text.DeleteLine();
          break;
        default:
          text.OpenLine();
          break;
      }
    }
    text.SettleAll();
    text.TakeEffects();
  }
  text.EndStep();
  const std::size_t heap = mallinfo2().uordblks - heapBefore;
  std::printf("  %-44s %7zu bytes counted, heap grew %zu bytes (%zu steps)\n", what, history.Bytes(), heap,
              history.UndoSteps());
}

std::vector<KeyPress> Repeat(KeyPress k, int n) { return std::vector<KeyPress>(static_cast<std::size_t>(n), k); }

std::vector<KeyPress> Text(std::string_view s) {
  std::vector<KeyPress> v;
  for (unsigned char c : s) v.push_back(keys::Char(c));
  return v;
}

template <typename... V>
std::vector<KeyPress> Join(const V&... parts) {
  std::vector<KeyPress> out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

}  // namespace
}  // namespace quirno

int main() {
  using namespace quirno;
  TermCaps caps;
  std::string error;
  if (!LoadTermCaps("xterm-256color", "", caps, error) && !LoadTermCaps("xterm", "", caps, error)) {
    std::printf("no terminfo entry for xterm: %s\n", error.c_str());
    return 0;
  }
  const KeyPress right = keys::Ext(Scan::Right), left = keys::Ext(Scan::Left);
  const KeyPress down = keys::Ext(Scan::Down), up = keys::Ext(Scan::Up);
  const KeyPress ins = keys::Ext(Scan::Ins), end = keys::Ext(Scan::End);
  const std::vector<KeyPress> middle = Join(Repeat(down, 10), Repeat(right, 20));

  std::printf("Editor, 50-line body, terminal %s\n", caps.name.c_str());
  for (const bool live : {false, true}) {
    gLive = live;
    std::printf("Bytes sent to the terminal, %s:\n", live ? "live colours" : "one colour");
    BytesPerKey(caps, {"typed character, overwrite, mid-line", middle, Text("abcdefghij")});
    BytesPerKey(caps, {"typed character, insert, mid-line", Join(middle, std::vector{ins}), Text("abcdefghij")});
    BytesPerKey(caps, {"colourful body: typed character, mid-line", middle, Text("abcdefghij")}, true);
    BytesPerKey(caps, {"colourful body: full redraw (PgDn twice)", {}, Repeat(keys::Ext(Scan::PgDn), 2)}, true);
    BytesPerKey(caps, {"colourful body: a colour code typed", middle, Text("@4E@")}, true);
    FirstScreen(caps);
  }
  gLive = true;
  std::printf("Bytes sent to the terminal:\n");
  BytesPerKey(caps, {"typed character, insert, mid-line", Join(middle, std::vector{ins}), Text("abcdefghij")});
  const double overwrite = BytesPerKey(caps, {"typed character, overwrite, mid-line", middle, Text("abcdefghij")});
  const double wrapping =
      BytesPerKey(caps, {"typed character, insert, wrapping paragraph", Join(middle, std::vector{ins}),
                         Text("insert words into a paragraph so that it wraps again and again ")});
  BytesPerKey(caps, {"cursor Right", middle, Repeat(right, 20)});
  BytesPerKey(caps, {"cursor Left", middle, Repeat(left, 20)});
  BytesPerKey(caps, {"cursor Down inside the window", {}, Repeat(down, 20)});
  BytesPerKey(caps, {"cursor Up inside the window", Repeat(down, 20), Repeat(up, 20)});
  BytesPerKey(caps, {"cursor Down scrolling the window", Repeat(down, 21), Repeat(down, 20)});
  // The goals beside their peer and limit, measured in this run.
  std::printf("Goals (live colours):\n");
  std::printf("  %-44s %7.1f bytes/key  (vim with a ruler: 29)\n", "overwrite typing", overwrite);
  std::printf("  %-44s %7.1f bytes/key  (limit: 30)\n", "insert mid-line, wrapping paragraph", wrapping);

  std::printf("Time per keystroke on the headless console:\n");
  std::vector<KeyPress> typing;
  for (int i = 0; i < 10; ++i) {
    typing = Join(typing, middle, Text("some typed text "), Repeat(up, 10), std::vector{keys::Ext(Scan::Home)});
  }
  TimePerKey("typing and moving, overwrite", typing, 50);
  TimePerKey("typing, insert, every key re-wraps", Join(std::vector{ins}, middle, Text(std::string(600, 'w'))), 20);
  TimePerKey("cursor moves", Join(Repeat(down, 49), Repeat(up, 49), Repeat(right, 60), Repeat(left, 60)), 200);
  TimePerKey("End on every line", Join(Repeat(down, 49), Repeat(end, 1)), 200);

  std::printf("A paste:\n");
  Paste(caps, 50);

  std::printf("Undo history, 1000 steps on a full 50-line body:\n");
  std::vector<std::string> lines = FullBody();
  UndoMemory("edits all over 50 lines", lines, false);
  // One paragraph of 48 lines: each step wraps all of them again. Then one
  // of 50, where each word typed pushes a word out of line 50 and each word
  // deleted pulls one back: the steps hold the text lost at the end too.
  for (const int rows : {48, 50}) {
    std::string paragraph;
    while (paragraph.size() < static_cast<std::size_t>((rows - 1) * 78 + 40)) paragraph += "wordy words ";
    std::vector<std::string> soft(kLines + 1);
    soft[1] = paragraph;
    UndoMemory(rows == 48 ? "words at the head of a 48-line paragraph" : "the same, 50 lines, line 50 overflowing",
               soft, true);
  }
  return 0;
}
