#include "core/file_commands.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/form_files.h"
#include "domain/form_list.h"
#include "domain/record_bytes.h"
#include "platform/text.h"
#include "toolkit/help_window.h"
#include "toolkit/mscbar.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

// The picker's window; the list runs on rows 6..14, each name with its
// bulletin's description, the scroll bar on column 78.
constexpr int kTop = 5, kLeft = 9, kBottom = 15, kRight = 78;
constexpr Rect kPickerWindow{kTop, kLeft, kBottom, kRight};
constexpr int kListColumn = 11, kListWidth = 15, kVisibleRows = 9;
constexpr int kDescriptionColumn = kListColumn + kListWidth + 1;  // 50 columns, up to 76
constexpr int kWheelStep = 3;                                     // entries a notch of the mouse wheel moves

bool SameName(std::string_view a, std::string_view b) { return !a.empty() && text::SameIgnoringCase(a, b); }

// A name the list may show but that no command may use (empty, or leading blank or code 0).
bool IsEmptyEntry(std::string_view name) { return name.empty() || name.front() == '\0' || name.front() == ' '; }

int FindEntry(const Program& p, std::string_view name) {
  if (name.empty()) return 0;
  for (int i = 1; i <= FileCount(p); ++i) {
    if (SameName(EntryName(p, i), name)) return i;
  }
  return 0;
}

void WarnUnusable(Program& p, const std::string& name) {
  Warn(p, {"This file name cannot be used by Quirno:", name + ": not a plain .FRM file name"}, true);
}

// What a key does in the list: moves by `by` entries (Home and End as far as
// the list goes), chooses the highlighted file, or leaves.
struct PickerStep {
  enum Kind { kMove, kChoose, kLeave } kind = kMove;
  int by = 0;
};
constexpr int kAll = 1 << 20;
constexpr KeyRow<PickerStep> kPickerKeys[] = {
    {keys::Ext(Scan::Up), {.by = -1}, "Up, Down          the previous or the next file"},
    {keys::Ext(Scan::Down), {.by = 1}, ""},
    {keys::Ext(Scan::PgUp),
     {.by = -(kVisibleRows - 1)},
     "PgUp, PgDn        a page up or down;  Home, End: the first or the last"},
    {keys::Ext(Scan::PgDn), {.by = kVisibleRows - 1}, ""},
    {keys::Ext(Scan::Home), {.by = -kAll}, ""},
    {keys::Ext(Scan::End), {.by = kAll}, ""},
    {keys::kEnter, {PickerStep::kChoose}, "Enter             choose the highlighted file"},
    {keys::Ext(Scan::Enter), {PickerStep::kChoose}, ""},  // with Alt
    {keys::kEscape, {PickerStep::kLeave}, "Escape            leave without choosing"},
    {keys::Ext(Scan::WheelUp), {.by = -kWheelStep}, ""},
    {keys::Ext(Scan::WheelDown), {.by = kWheelStep}, ""},
};
constexpr std::string_view kPickerNotes[] = {
    "Mouse             click a file to highlight it, click it again to choose it;",
    "                  drag the scroll bar; the right button leaves",
};
const KeyHelp kPickerHelp{"File list keys", std::span(kPickerKeys), kPickerNotes};

// The file picker's window while it is open.
class Picker {
 public:
  explicit Picker(Program& p) : p_(p), tk_(p.tk), count_(FileCount(p)) {}

  // Runs the list; true when an entry was chosen, false when cancelled.
  bool Run() {
    tk_.DrawBox(kPickerWindow, {.style = 1, .border = p_.theme.accent, .fill = p_.theme.normal, .shadow = 1});
    DrawList();
    DrawBar();
    for (;;) {
      const InputEvent e = tk_.NextEvent(/*wheel=*/true);
      int next = selection_;
      if (e.kind == InputEvent::Kind::kLeftButton) {
        if (e.col == kRight && e.row > kTop && e.row < kBottom) {
          next = TrackScrollBar(tk_, kPickerWindow, BarSide::Right, count_, selection_);
        } else if (e.row > kTop && e.row < kBottom && e.col > kLeft && e.col < kRight) {
          const int entry = first_ + (e.row - kTop) - 1;
          tk_.WaitMouseRelease();  // the release must not reach the next screen
          if (entry == selection_) return true;
          next = entry;
        }
      } else if (e.kind == InputEvent::Kind::kRightButton) {
        tk_.WaitMouseRelease();
        return false;
      } else if (SharedKey(tk_, p_.theme, e, kPickerHelp)) {
        continue;
      } else if (const KeyRow<PickerStep>* row = FindKey(std::span(kPickerKeys), e.key)) {
        if (row->action.kind == PickerStep::kChoose) return true;
        if (row->action.kind == PickerStep::kLeave) return false;
        next = std::clamp(selection_ + row->action.by, 1, std::max(count_, 1));
      } else {
        tk_.Beep();
      }
      MoveTo(next);
    }
  }

  int selection() const { return selection_; }

 private:
  int RowOf(int entry) const { return kTop + 1 + (entry - first_); }

  void MoveTo(int next) {
    next = std::min(std::max(next, 1), count_);
    if (next == selection_) return;
    const int old = selection_;
    selection_ = next;
    if (selection_ < first_) {
      first_ = std::max(selection_, 1);
      DrawList();
    } else if (selection_ > lastDrawn_) {
      while (first_ + kVisibleRows - 1 < selection_) ++first_;
      DrawList();
    } else {
      Paint(old, p_.theme.normal);
      Paint(selection_, tk_.Highlight());
      tk_.WaitMouseRelease();
    }
    DrawBar();
  }

  void DrawList() {
    lastDrawn_ = first_ - 1;
    for (int r = 0; r < kVisibleRows; ++r) {
      const int entry = first_ + r;
      std::string text(kListWidth, ' ');
      int attr = p_.theme.normal;
      if (entry >= 1 && entry <= count_) {
        const std::string& name = p_.files[static_cast<std::size_t>(entry - 1)].shown;
        text.replace(0, name.size(), name);
        if (entry == selection_) attr = tk_.Highlight();
        lastDrawn_ = entry;
      }
      tk_.PrintAt(text, kTop + 1 + r, kListColumn, attr);
      tk_.PrintAt(
          entry >= 1 && entry <= count_ ? Description(entry) : std::string(BulletinForm::kDescriptionWidth, ' '),
          kTop + 1 + r, kDescriptionColumn, p_.theme.normal);
    }
  }

  // The description stored in the entry's form, read when its row is first
  // shown: a directory of thousands of forms opens as fast as a few.
  const std::string& Description(int entry) {
    std::string& d = descriptions_[entry];
    if (!d.empty()) return d;
    BulletinForm form;
    const std::string& name = p_.files[static_cast<std::size_t>(entry - 1)].hostName;
    d = p_.fs.ReadRecord(name, form.Bytes()) ? std::string(form.BulletinDescription()) : std::string();
    d.resize(BulletinForm::kDescriptionWidth, ' ');
    for (char& c : d) {
      if (c == '\0') c = ' ';
    }
    return d;
  }

  void Paint(int entry, int attr) {
    if (entry < first_ || entry > lastDrawn_) return;
    const int row = RowOf(entry);
    tk_.Paint({row, kListColumn, row, kListColumn + kListWidth - 1}, static_cast<TextAttribute>(attr));
  }

  // With no files there is no entry 0 to show: the bar shows entry 1 of 1.
  void DrawBar() { DrawScrollBar(tk_, kPickerWindow, BarSide::Right, count_, std::max(selection_, 1)); }

  Program& p_;
  Toolkit& tk_;
  const int count_;
  int selection_ = 1;
  int first_ = 1;
  int lastDrawn_ = 0;
  std::map<int, std::string> descriptions_;  // by entry, as shown
};

}  // namespace

int FileCount(const Program& p) { return static_cast<int>(p.files.size()); }

std::string EntryName(const Program& p, int index) {
  if (index < 1 || index > FileCount(p)) return {};
  return p.files[static_cast<std::size_t>(index - 1)].hostName;
}

void LoadFileList(Program& p) {
  FormFileList list = ListFormFiles(p.fs);
  p.files = std::move(list.entries);
  p.selection = static_cast<std::int16_t>(p.formFile.empty() ? 0 : FindEntry(p, p.formFile));
  p.filesNotListed = list.notListed;
}

std::vector<std::string> FilePickerKeys() { return KeyNames(std::span(kPickerKeys)); }
HelpText FilePickerHelp() { return kPickerHelp; }

bool PickFormFile(Program& p) {
  p.tk.HideMouse();
  if (p.filesNotListed > 0) {
    Warn(p,
         {"There are more form files than the list can hold:",
          std::to_string(p.filesNotListed) + " files are not listed."},
         true);
  }
  ScreenSave kept(p.tk, kWholeScreen);
  if (!kept.saved()) {
    Warn(p, {"There is not enough memory to show the file list."}, true);
    return false;
  }
  Picker picker(p);
  const bool chosen = picker.Run();
  p.tk.HideMouse();
  if (chosen) p.selection = static_cast<std::int16_t>(picker.selection());
  kept.Restore();
  return chosen;
}

bool LoadSelectedForm(Program& p) {
  const std::string name = EntryName(p, p.selection);
  if (IsEmptyEntry(name) || SameName(name, ".FRM")) {
    p.tk.Beep();
    p.menu = 1;
    return false;
  }
  if (!IsUsableFormFileName(name)) {
    WarnUnusable(p, name);
    p.menu = 1;
    return false;
  }
  if (FileExists(p.tk, p.fs, name) == 0) {
    // The file went after the list was made: say so, and keep the form as it is.
    Warn(p, {"The form file could not be read:", name + ": does not exist"}, true);
    p.menu = 1;
    return false;
  }
  BulletinForm loaded;
  const FsResult r = p.fs.ReadRecord(name, loaded.Bytes());
  if (!r) {
    Warn(p, {"The form file could not be read:", FailureLine(name, r.error)}, true);
    p.menu = 1;
    return false;
  }
  p.onDisk = loaded;
  // Every reader indexes the body by LineCount: a damaged count must not reach them.
  const std::int16_t lines = loaded.LineCount();
  if (lines < 0 || lines > BulletinForm::kMaxLines) {
    loaded.SetLineCount(static_cast<std::int16_t>(std::clamp<int>(lines, 0, BulletinForm::kMaxLines)));
  }
  p.current = loaded;
  p.formFile = name;
  p.editor.history.Clear();
  return true;
}

bool SaveCurrentForm(Program& p) {
  if (p.selection <= 0) {
    WarnNoBulletin(p);
    return false;
  }
  const std::string name = EntryName(p, p.selection);
  if (IsEmptyEntry(name)) {
    p.tk.Beep();
    return false;
  }
  if (!IsUsableFormFileName(name)) {
    WarnUnusable(p, name);
    return false;
  }
  const FsResult r = p.fs.WriteRecord(name, p.current.Bytes());
  if (!r) {
    Warn(p, {"The bulletin could not be saved:", FailureLine(name, r.error)}, true);
    return false;
  }
  if (SameName(name, p.formFile)) p.onDisk = p.current;
  return true;
}

void NewForm(Program& p) {
  p.current = MakeNewForm(p.config);
  p.formFile.clear();
  p.editor.history.Clear();
  p.selection = 0;
}

void CmdSaveCurrentFile(Program& p) {
  if (!p.current.IsOpen()) {
    WarnNoBulletin(p);
    return;
  }
  SaveCurrentForm(p);
}

void CmdOpenFile(Program& p) {
  // Form files copied into the directory while Quirno runs are listed too.
  LoadFileList(p);
  const std::int16_t before = p.selection;
  // Leaving the list changes nothing: the bulletin in memory is not reloaded over its changes.
  const bool chosen = PickFormFile(p);
  const std::int16_t picked = p.selection;
  p.selection = before;
  if (!chosen) return;
  // A pick that can be read replaces the bulletin: its unsaved changes are asked about first.
  if (IsUsableFormFileName(EntryName(p, picked)) && !ConfirmReplace(p)) return;
  p.selection = picked;
  p.menu = 2;
  p.item = 1;
  // A pick that does not load leaves the current form, so the selection goes back to its file.
  if (!LoadSelectedForm(p)) p.selection = before;
}

void CmdDeleteFile(Program& p) {
  if (p.files.empty()) LoadFileList(p);  // not read at start-up, or empty then
  const std::int16_t before = p.selection;
  const bool chosen = PickFormFile(p);
  const int picked = p.selection;
  // Picking a file to delete does not make it the current form's file.
  p.selection = before;
  if (!chosen || FileCount(p) < 1) return;

  const std::string name = EntryName(p, picked);
  if (IsEmptyEntry(name)) {
    p.tk.Beep();
    return;
  }
  SetMessage(p, {kWarningTitle, "Are you sure that you want to delete " + name});
  if (!AskYesNo(p, 2)) return;
  if (!IsUsableFormFileName(name)) {
    WarnUnusable(p, name);
    return;
  }
  const FsResult r = p.fs.Delete(name);
  if (!r) {
    Warn(p, {"The file could not be deleted:", FailureLine(name, r.error)}, true);
  } else if (SameName(name, p.formFile)) {
    // The open bulletin's own file is gone: no bulletin is open any more.
    p.current = p.blank;
    p.formFile.clear();
    p.editor.history.Clear();
    p.selection = 0;
  }
  LoadFileList(p);
}

}  // namespace quirno
