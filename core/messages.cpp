#include "core/messages.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "platform/text.h"
#include "toolkit/misc.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr TextAttribute kBoxAttr = 0x74;   // red on light grey: frame, fill and title line
constexpr TextAttribute kLineAttr = 0x70;  // black on light grey: the other lines
constexpr TextAttribute kMessageShadow = 0x08;
constexpr TextAttribute kQuestionShadow = 0x09;
// The box is width + 1 columns wide and centred in 80; longer lines are cut so
// that it stays on the screen with its shadow.
constexpr std::size_t kMaxLineLength = 72;

// The answers, a letter in either case; the question that can be cancelled takes Escape too.
constexpr KeyRow<Answer> kQuestionKeys[] = {
    {keys::Char('Y'), Answer::kYes, ""}, {keys::Char('y'), Answer::kYes, ""},  {keys::Char('N'), Answer::kNo, ""},
    {keys::Char('n'), Answer::kNo, ""},  {keys::kEscape, Answer::kCancel, ""},
};
constexpr std::span<const KeyRow<Answer>> kYesNoKeys = std::span(kQuestionKeys).first(4);

// Draws lines 1..m in a centred box, runs `wait`, and puts the screen back.
template <typename Wait>
void ShowBox(Program& p, int m, TextAttribute shadow, Wait&& wait) {
  std::array<std::string, 9> lines;
  std::size_t longest = 0;
  for (int i = 1; i <= m; ++i) {
    auto& line = lines[static_cast<std::size_t>(i)];
    line = p.messageLines[static_cast<std::size_t>(i)].substr(0, kMaxLineLength);
    longest = std::max(longest, line.size());
  }
  const int width = static_cast<int>(longest) + 6;
  const int left = text::HalfToEven(80 - width);
  const int top = text::HalfToEven(19 - m);

  const Rect box{top, left, top + m + 1, left + width};
  p.tk.HideMouse();
  ScreenSave kept(p.tk, box, shadow, ScreenSave::Fallback::kCopyGrid);
  p.tk.DrawBox(box, {.style = 1, .border = kBoxAttr, .fill = kBoxAttr, .shadow = shadow});
  for (int i = 1; i <= m; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int pad = text::HalfToEven(width - static_cast<int>(line.size()) - 6);
    p.tk.PrintAt(std::string(static_cast<std::size_t>(std::max(pad, 0)), ' ') + line, top + i, left + 4,
                 i == 1 ? kBoxAttr : kLineAttr);
  }

  wait();
}

}  // namespace

void ShowMessage(Program& p, int n) {
  const int m = std::clamp(n, 0, 8);
  ShowBox(p, m, kMessageShadow, [&] { p.tk.NextKey(); });  // mouse buttons do not close it
}

bool AskYesNo(Program& p, int n) {
  const int m = std::clamp(n, 0, 7) + 1;
  p.messageLines[static_cast<std::size_t>(m)] = std::string(kYesNoPrompt);
  Answer answer = Answer::kNo;
  ShowBox(p, m, kQuestionShadow, [&] { answer = WaitForRow(p.tk, kYesNoKeys).action; });
  return answer == Answer::kYes;
}

Answer AskQuestion(Program& p, int n) {
  const int m = std::clamp(n, 0, 8);
  Answer answer = Answer::kCancel;
  ShowBox(p, m, kQuestionShadow, [&] { answer = WaitForRow(p.tk, std::span(kQuestionKeys)).action; });
  return answer;
}

namespace {
template <typename Lines>
int FillMessage(Program& p, const Lines& lines) {
  int i = 0;
  for (std::string_view line : lines) {
    if (i == 8) break;
    p.messageLines[static_cast<std::size_t>(++i)] = std::string(line);
  }
  return i;
}
}  // namespace

int SetMessage(Program& p, std::initializer_list<std::string_view> lines) { return FillMessage(p, lines); }
int SetMessage(Program& p, std::span<const std::string> lines) { return FillMessage(p, lines); }

void Warn(Program& p, std::initializer_list<std::string_view> lines, bool beep) {
  if (beep) p.tk.Beep();
  p.messageLines[1] = std::string(kWarningTitle);
  int i = 1;
  for (std::string_view line : lines) {
    if (i == 8) break;
    p.messageLines[static_cast<std::size_t>(++i)] = std::string(line);
  }
  ShowMessage(p, i);
}

std::string FailureLine(std::string_view file, std::string_view error) {
  if (error.empty()) return std::string(file) + ": failed";
  if (text::Upper(error).find(text::Upper(file)) != std::string::npos) return std::string(error);
  return std::string(file) + ": " + std::string(error);
}

void WarnNoBulletin(Program& p) {
  Warn(p, {"You must first select a file to EDIT.", "Please select: FILE - OPEN NEW FILE."}, true);
}

}  // namespace quirno
