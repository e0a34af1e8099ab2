// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#include "core/bulletin_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/body_look.h"
#include "domain/record_bytes.h"
#include "entry/tedit.h"
#include "entry/text_buffer.h"
#include "platform/keys.h"
#include "toolkit/key_text.h"  // the editor's exit keys, until it reads keys from its rows

namespace quirno {
namespace {

// Lines 1..count into the body; lines above the count keep their old bytes,
// the count alone says what the body is.
void StoreBody(BulletinForm& form, const std::vector<std::string>& lines, int count) {
  count = std::clamp(count, 0, BulletinForm::kMaxLines);
  for (int i = 1; i <= count; ++i) form.SetBodyLine(i, lines[static_cast<std::size_t>(i)]);
  form.SetLineCount(static_cast<std::int16_t>(count));
}

// The editor's colour state: foreground in bits 0-3, background 0-15 in bits 4-7.
std::uint8_t StateOf(ColorPair c) { return static_cast<std::uint8_t>((c.foreground & 15) | (c.background & 15) << 4); }
ColorPair PairOf(std::uint8_t state) { return {state & 15, state >> 4}; }
// A colour as the writer codes it: outside 0-15 it writes the digit 0.
int Coded(int v) { return v >= 0 && v <= 15 ? v : 0; }
constexpr TextAttribute kCallersScreen = 0x07;  // a caller's cleared screen

}  // namespace

LinePainter BodyPainter(const BulletinForm& form, const ProgramConfig& config) {
  LinePainter painter;
  painter.start = StateOf({Coded(form.BodyTextColor()), Coded(form.BodyTextBackground())});
  painter.empty = kCallersScreen;
  painter.warning = kMistakeAttr;
  painter.paint = [config](std::string_view text, std::uint8_t start) {
    const TypedLine typed = LookOfTypedLine(text, PairOf(start), config);
    LineLook look;
    look.cells.reserve(typed.cells.size());
    for (const TypedCell& c : typed.cells) {
      switch (c.kind) {
        case TypedCell::kShown:
        case TypedCell::kColorCode:
          // Blinking backgrounds are shown steady.
          look.cells.push_back(Toolkit::MakeAttribute(c.color.foreground, c.color.background & 7));
          break;
        case TypedCell::kCodeWord:
          look.cells.push_back(kCodeWordAttr);
          break;
        case TypedCell::kMistake:
          look.cells.push_back(kMistakeAttr);
          break;
        case TypedCell::kTrailing:
          look.cells.push_back(kCallersScreen);
          break;
      }
    }
    look.end = StateOf(typed.end);
    look.shownWidth = typed.shownWidth != typed.typedWidth ? typed.shownWidth : -1;
    look.tooWide = typed.shownWidth > kCallerColumns;
    return look;
  };
  return painter;
}

std::vector<CodeEntry> CodeWordEntries(const ProgramConfig& config) {
  std::vector<CodeEntry> entries;
  for (std::size_t i = 0; i < kSampleFields.size(); ++i) {
    std::string value(record::TrimRight(config.SampleValue(static_cast<int>(i))));
    entries.push_back({std::string(kSampleFields[i].code), value.empty() ? "(no sample value)" : value});
  }
  for (const ControlCode& c : kControlCodes) entries.push_back({std::string(c.word), std::string(c.effect)});
  return entries;
}

void CmdBulletinText(Program& p) {
  BulletinForm& form = p.current;
  const std::string title = "File : " + std::string(form.BulletinName());

  // A count outside 0..50 can only come from a damaged file; take what fits.
  const int oldCount = std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines);
  std::vector<std::string> lines(BulletinForm::kMaxLines + 1);
  for (int i = 1; i <= oldCount; ++i) lines[static_cast<std::size_t>(i)] = record::TrimRight(form.BodyLine(i));

  // A hang-up while the editor is open keeps the text as it stands in the editor.
  const TextBuffer* live = nullptr;
  const HeldBulletin held(p, [&live](OpenBulletin& b) {
    if (live == nullptr) return;
    std::vector<std::string> shown(BulletinForm::kMaxLines + 1);
    const int count = live->Copy(shown);
    StoreBody(b.form, shown, count);
  });
  const LinePainter painter = BodyPainter(form, p.config);
  const EditorResult edit =
      EditText(p.tk,
               {.window = {1, 1, 24, 80},
                .title = title,
                .wrapWidth = 78,
                .lineOutput = true,
                .look = {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1},
                .exitKeys = {KeyText(Scan::F10), "\x1b"},
                .help = &kBodyEditorHelp,
                .live = &live,
                .painter = &painter,
                .liveColors = p.liveColors,
                .codes = CodeWordEntries(p.config),
                .memory = &p.editor},
               lines);
  if (!edit.opened) {
    // The editor could not save the screen under its window and did not open.
    Warn(p, {"There is not enough memory to edit the bulletin text.", "The bulletin has not been changed."}, true);
    return;
  }
  p.liveColors = edit.liveColors;

  const int newCount = std::clamp(edit.lineCount, 0, BulletinForm::kMaxLines);
  bool changed = newCount != form.LineCount();
  for (int i = 1; i <= newCount && !changed; ++i) {
    changed = record::TrimRight(lines[static_cast<std::size_t>(i)]) != record::TrimRight(form.BodyLine(i));
  }
  StoreBody(form, lines, newCount);

  bool save = edit.exitKey == KeyText(Scan::F10);
  if (!save && changed) {
    SetMessage(p, {kWarningTitle, "You have made changes to the body of the bulletin.  If you do",
                   "not save them their information will be lost.  The information",
                   "will remain in the computer, but will not be saved on disk.",
                   "Should the changes you have made be saved to disk?"});
    save = AskYesNo(p, 5);
  }
  if (save) SaveCurrentForm(p);
  p.console.SetCursorVisible(false);
}

}  // namespace quirno
