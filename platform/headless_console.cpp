#include "platform/headless_console.h"

#include "platform/keys.h"

namespace quirno {

void HeadlessConsole::Type(std::string_view text) {
  for (unsigned char c : text) Push(keys::Char(c));
}

void HeadlessConsole::Click(int row, int col, std::uint8_t buttons) {
  Push(MouseState{buttons, row, col});
  Push(MouseState{0, row, col});
}

std::string HeadlessConsole::RowText(int row) const { return Text(row, 1, kCols); }

std::string HeadlessConsole::Text(int row, int col, int len) const {
  std::string s;
  for (int i = 0; i < len; ++i) {
    const int idx = (row - 1) * kCols + (col - 1) + i;
    s.push_back(static_cast<char>(Get(idx / kCols + 1, idx % kCols + 1).ch));
  }
  return s;
}

bool HeadlessConsole::WaitInput(int timeout_ms) {
  Flush();
  if (next_ >= script_.size()) throw ScriptExhausted();
  const ScriptEvent ev = script_[next_++];
  if (const auto* k = std::get_if<KeyPress>(&ev)) {
    QueueKey(*k);
    return true;
  }
  if (const auto* m = std::get_if<MouseState>(&ev)) {
    SetMouse(*m);
    return true;
  }
  if (const auto* p = std::get_if<ScriptedPaste>(&ev)) {
    QueuePaste(paste_texts_[p->index]);
    return true;
  }
  if (std::holds_alternative<HangUp>(ev)) {
    endingSaid = RunEndingHook();
    throw EndedByHangUp();
  }
  SleepMs(timeout_ms < 0 ? kIdleForeverMs : timeout_ms);
  return false;
}

void HeadlessConsole::PlayNotes(const std::vector<Note>& notes) {
  sounds.push_back(notes);
  for (const Note& n : notes) SleepMs(n.ticks * 55);
}

}  // namespace quirno
