// The console for tests: scripted keys and mouse events in; the grid, the
// cursor, the bells and the sound effects out. Time is virtual.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace quirno {

// Thrown when the program waits for input after the script has run out, so a
// test can stop a component mid-dialog and look at the screen.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: script exhausted") {}
};

// Thrown after a scripted hang-up has run the ending hook, where the terminal
// console would end the program.
struct EndedByHangUp : std::runtime_error {
  EndedByHangUp() : std::runtime_error("headless console: hung up") {}
};
// A hang-up (SIGHUP) noted while the program waits: the ending hook runs.
struct HangUp {};

// One wait that ends with no input: a timed wait runs to its end, a wait
// without a limit (Console::kForever) returns after kIdleForeverMs of virtual time.
struct Idle {};
struct ScriptedPaste {
  std::size_t index;  // into the console's scripted paste texts
};
using ScriptEvent = std::variant<KeyPress, MouseState, Idle, ScriptedPaste, HangUp>;

class HeadlessConsole : public Console {
 public:
  explicit HeadlessConsole(bool mouse = true) : mouse_present_(mouse) {}

  // --- script
  void Push(KeyPress k) { script_.push_back(k); }
  void Push(MouseState m) { script_.push_back(m); }
  void Push(Idle i) { script_.push_back(i); }
  void Push(HangUp h) { script_.push_back(h); }
  // A paste: its key (Scan::Paste) is queued, and TakePaste gives the text.
  void PushPaste(std::string cp437, int dropped = 0) {
    script_.push_back(ScriptedPaste{paste_texts_.size()});
    paste_texts_.push_back(PastedText{std::move(cp437), dropped});
  }
  void Type(std::string_view text);                        // one key per character
  void Click(int row, int col, std::uint8_t buttons = 1);  // press, then release at the same cell
  std::size_t Pending() const { return script_.size() - next_; }

  // --- observations
  std::string RowText(int row) const;  // the 80 characters of a row
  std::string Text(int row, int col, int len) const;
  int bells = 0;
  std::vector<std::vector<Note>> sounds;
  int flushes = 0;
  int repaints = 0;
  std::string endingSaid;  // what the ending hook returned at a hang-up

  // --- Console
  bool WaitInput(int timeout_ms) override;
  bool HasMouse() const override { return mouse_present_; }
  int VisibleRows() const override { return visible_rows; }
  std::uint8_t KeysHeld() const override { return keys_held; }
  void Bell() override { ++bells; }
  void PlayNotes(const std::vector<Note>& notes) override;
  std::uint64_t NowMs() override { return now_ms_; }
  void SleepMs(int ms) override {
    if (ms > 0) now_ms_ += static_cast<std::uint64_t>(ms);
  }
  void Flush() override { ++flushes; }
  void Repaint() override { ++repaints; }
  void CopyToClipboard(std::string_view utf8) override { clipboard.emplace_back(utf8); }
  std::vector<std::string> clipboard;  // each text put on the clipboard, in order

  std::uint8_t keys_held = 0;
  // 24 plays a terminal of 24 rows (BottomRowsShown says which 24 the program wants).
  int visible_rows = kRows;
  static constexpr int kIdleForeverMs = 1000;

  // Tests may set the lock bits directly.
  using Console::SetShiftState;

 private:
  bool mouse_present_;
  std::vector<ScriptEvent> script_;
  std::vector<PastedText> paste_texts_;
  std::size_t next_ = 0;
  std::uint64_t now_ms_ = 0;
};

}  // namespace quirno
