// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#include "core/bulletin_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/messages.h"
#include "domain/record_bytes.h"
#include "entry/tedit.h"
#include "platform/keys.h"

namespace quirno {

void CmdBulletinText(Program& p) {
  BulletinForm& form = p.current;
  const std::string title = "File : " + std::string(form.BulletinName());

  // A count outside 0..50 can only come from a damaged file; take what fits.
  const int oldCount = std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines);
  std::vector<std::string> lines(BulletinForm::kMaxLines + 1);
  for (int i = 1; i <= oldCount; ++i)
    lines[static_cast<std::size_t>(i)] = record::TrimRight(form.BodyLine(i));

  const EditorResult edit =
      EditText(p.tk,
               {.window = {1, 1, 24, 80},
                .title = title,
                .wrapWidth = 78,
                .lineOutput = true,
                .look = {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1},
                .exitKeys = {KeyText(Scan::F10), "\x1b"},
                .help = &kBodyEditorHelp,
                .memory = &p.editor},
               lines);
  if (!edit.opened) {
    // The editor could not save the screen under its window and did not open.
    Warn(p, {"There is not enough memory to edit the bulletin text.", "The bulletin has not been changed."},
         true);
    return;
  }

  const int newCount = std::clamp(edit.lineCount, 0, BulletinForm::kMaxLines);
  bool changed = newCount != form.LineCount();
  for (int i = 1; i <= newCount && !changed; ++i) {
    changed = record::TrimRight(lines[static_cast<std::size_t>(i)]) != record::TrimRight(form.BodyLine(i));
  }
  // Lines above the new count keep their old bytes; the count alone says what the body is.
  for (int i = 1; i <= newCount; ++i) form.SetBodyLine(i, lines[static_cast<std::size_t>(i)]);
  form.SetLineCount(static_cast<std::int16_t>(newCount));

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
