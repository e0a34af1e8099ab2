// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#include "core/bulletin_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/messages.h"
#include "domain/record_bytes.h"
#include "entry/tedit.h"

namespace quirno {
namespace {

constexpr std::int16_t kF10Scan = 68;

}  // namespace

void CmdBulletinText(Program& p) {
  ScreenContext& ctx = p.ctx;
  BulletinForm& form = p.current;
  ctx.mode = 0;
  ctx.SetRect(1, 1, 24, 80);
  ctx.wrapWidth = -78;
  ctx.errorSound = 0;

  const std::string title = "File : " + std::string(form.BulletinName());
  const std::vector<std::string> exitKeys{std::string{'\0', static_cast<char>(kF10Scan)},
                                          std::string(1, '\x1b')};

  // A count outside 0..50 can only come from a damaged file; take what fits.
  const int oldCount = std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines);
  std::vector<std::string> lines(BulletinForm::kMaxLines + 1);
  for (int i = 1; i <= oldCount; ++i)
    lines[static_cast<std::size_t>(i)] = record::TrimRight(form.BodyLine(i));

  ctx.asciiCode = 0;
  EditText(p.tk, ctx, title, lines, exitKeys);
  if (ctx.asciiCode == 256) {
    // The editor could not save the screen under its window and did not open.
    ctx.SetRect(1, 1, 25, 80);
    Warn(p, {"There is not enough memory to edit the bulletin text.", "The bulletin has not been changed."},
         true);
    return;
  }

  const int newCount = std::clamp<int>(ctx.count, 0, BulletinForm::kMaxLines);
  bool changed = newCount != form.LineCount();
  for (int i = 1; i <= newCount && !changed; ++i) {
    changed = record::TrimRight(lines[static_cast<std::size_t>(i)]) != record::TrimRight(form.BodyLine(i));
  }
  // Lines above the new count keep their old bytes; the count alone says what the body is.
  for (int i = 1; i <= newCount; ++i) form.SetBodyLine(i, lines[static_cast<std::size_t>(i)]);
  form.SetLineCount(static_cast<std::int16_t>(newCount));

  bool save = ctx.scanCode == kF10Scan;
  if (!save && changed) {
    SetMessage(p, {kWarningTitle, "You have made changes to the body of the bulletin.  If you do",
                   "not save them their information will be lost.  The information",
                   "will remain in the computer, but will not be saved on disk.",
                   "Should the changes you have made be saved to disk?"});
    save = AskYesNo(p, 5);
  }
  if (save) SaveCurrentForm(p);
  ctx.SetRect(1, 1, 25, 80);
  p.console.SetCursorVisible(false);
}

}  // namespace quirno
