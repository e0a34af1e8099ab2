#include "core/file_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "domain/record_bytes.h"
#include "toolkit/mscbar.h"

namespace quirno {
namespace {

constexpr std::string_view kFormPattern = "*.FRM";
constexpr std::int16_t kOrdinaryFiles = 32;

// The picker's window; the list runs on rows 6..14, the scroll bar on column 49.
constexpr int kTop = 5, kLeft = 31, kBottom = 15, kRight = 49;
constexpr int kListColumn = 33, kListWidth = 15, kVisibleRows = 9;

constexpr std::uint8_t kEnterScan = 28, kEscapeScan = 1, kUp = 72, kDown = 80, kHome = 71, kEnd = 79,
                       kPgUp = 73, kPgDn = 81;

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

bool SameName(std::string_view a, std::string_view b) { return !a.empty() && Upper(a) == Upper(b); }

// The reason of a failed file operation as one line that names the file.
std::string FailureLine(const std::string& file, const std::string& error) {
  if (error.empty()) return file + ": failed";
  return Upper(error).find(Upper(file)) == std::string::npos ? file + ": " + error : error;
}

// A name the list may show but that no command may use (empty, or leading blank or code 0).
bool IsEmptyEntry(std::string_view name) { return name.empty() || name.front() == '\0' || name.front() == ' '; }

int FindEntry(const Program& p, std::string_view name) {
  if (name.empty()) return 0;
  for (int i = 1; i <= p.fileCount; ++i) {
    if (SameName(EntryName(p, i), name)) return i;
  }
  return 0;
}

void WarnUnusable(Program& p, const std::string& name) {
  Warn(p, {"This file name cannot be used by Quirno:", name + ": not a plain .FRM file name"}, true);
}

// The file picker's window while it is open.
class Picker {
 public:
  explicit Picker(Program& p) : p_(p), ctx_(p.ctx), tk_(p.tk) {}

  // Runs the list; returns the scan code that ended it (28 or 1).
  int Run() {
    ctx_.SetRect(kTop, kLeft, kBottom, kRight);
    ctx_.shadowAttr = 1;
    tk_.DrawBox(ctx_);
    DrawList();
    DrawBar();
    for (;;) {
      tk_.ShowMouse();
      std::string key;
      do {
        tk_.GetKeyOrMouse(ctx_, key);  // waits in the console when there is nothing
      } while (key.empty() && ctx_.leftButton == 0 && ctx_.rightButton == 0);
      tk_.HideMouse();

      int next = selection_;
      if (ctx_.leftButton != 0) {
        const int row = ctx_.asciiCode, col = ctx_.scanCode;
        if (col == kRight && row > kTop && row < kBottom) {
          std::int16_t count = p_.fileCount, position = static_cast<std::int16_t>(selection_);
          ctx_.SetRect(kTop, kLeft, kBottom, kRight);
          ScrollBar(tk_, ctx_, 3, count, position);
          next = position;
        } else if (row > kTop && row < kBottom && col > kLeft && col < kRight) {
          const int entry = first_ + (row - kTop) - 1;
          tk_.WaitMouseRelease();  // the release must not reach the next screen
          if (entry == selection_) return kEnterScan;
          next = entry;
        }
      } else if (ctx_.rightButton != 0) {
        tk_.WaitMouseRelease();
        return kEscapeScan;
      } else {
        switch (ctx_.scanCode) {
          case kEnterScan:
          case kEscapeScan: return ctx_.scanCode;
          case kUp: next = selection_ - 1; break;
          case kDown: next = selection_ + 1; break;
          case kHome: next = 1; break;
          case kEnd: next = p_.fileCount; break;
          case kPgUp: next = selection_ - (kVisibleRows - 1); break;
          case kPgDn: next = selection_ + (kVisibleRows - 1); break;
          default: tk_.Beep(); break;
        }
      }
      next = std::min(std::max(next, 1), static_cast<int>(p_.fileCount));
      if (next == selection_) continue;
      const int old = selection_;
      selection_ = next;
      if (selection_ < first_) {
        first_ = std::max(selection_, 1);
        DrawList();
      } else if (selection_ > lastDrawn_) {
        while (first_ + kVisibleRows - 1 < selection_) ++first_;
        DrawList();
      } else {
        Paint(old, ctx_.textAttr);
        Paint(selection_, ctx_.highlightAttr);
        tk_.WaitMouseRelease();
      }
      DrawBar();
    }
  }

  int selection() const { return selection_; }

 private:
  int RowOf(int entry) const { return kTop + 1 + (entry - first_); }

  void DrawList() {
    lastDrawn_ = first_ - 1;
    for (int r = 0; r < kVisibleRows; ++r) {
      const int entry = first_ + r;
      std::string text(kListWidth, ' ');
      int attr = ctx_.textAttr;
      if (entry >= 1 && entry <= p_.fileCount) {
        const std::string_view name = p_.files[static_cast<std::size_t>(entry)].Name();
        for (std::size_t i = 0; i < name.size(); ++i) text[i] = name[i] == '\0' ? ' ' : name[i];
        if (entry == selection_) attr = ctx_.highlightAttr;
        lastDrawn_ = entry;
      }
      tk_.PrintAt(text, kTop + 1 + r, kListColumn, attr);
    }
  }

  void Paint(int entry, int attr) {
    if (entry < first_ || entry > lastDrawn_) return;
    const int row = RowOf(entry);
    ctx_.SetRect(row, kListColumn, row, kListColumn + kListWidth - 1);
    ctx_.param1 = static_cast<std::int16_t>(attr);
    tk_.PaintRegion(ctx_);
    ctx_.SetRect(kTop, kLeft, kBottom, kRight);
  }

  void DrawBar() {
    std::int16_t count = p_.fileCount;
    // A negative position only draws; with no files there is no entry 0 to show.
    std::int16_t position = static_cast<std::int16_t>(-std::max(selection_, 1));
    ctx_.SetRect(kTop, kLeft, kBottom, kRight);
    ScrollBar(tk_, ctx_, 3, count, position);
  }

  Program& p_;
  ScreenContext& ctx_;
  Toolkit& tk_;
  int selection_ = 1;
  int first_ = 1;
  int lastDrawn_ = 0;
};

}  // namespace

std::string EntryName(const Program& p, int index) {
  if (index < 1 || index > p.fileCount || static_cast<std::size_t>(index) >= p.files.size()) return {};
  return std::string(record::TrimRight(p.files[static_cast<std::size_t>(index)].Name()));
}

bool IsUsableFormFileName(std::string_view name) {
  if (name.size() <= 4 || !SameName(name.substr(name.size() - 4), ".FRM")) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

void LoadFileList(Program& p) {
  if (p.files.size() < 2) p.files.resize(2);

  const std::int16_t counted = CountFiles(p.tk, p.fs, kFormPattern, kOrdinaryFiles);
  p.files[1] = FileEntry{};
  p.fileCount = std::max<std::int16_t>(counted, 0);
  if (counted > 0) {
    p.files.assign(static_cast<std::size_t>(counted) + 1, FileEntry{});
    const std::int16_t listed =
        ListFiles(p.tk, p.fs, kFormPattern, kOrdinaryFiles, std::span(p.files).subspan(1));
    if (listed >= 0) {
      // Files may have gone between the count and the listing.
      p.fileCount = listed;
      if (listed > 0) p.files.resize(static_cast<std::size_t>(listed) + 1);
    } else if (p.tk.LastScreenError() == -3) {
      p.fileCount = counted;  // more files came: the table is full
    } else {
      p.fileCount = 0;
      p.files[1] = FileEntry{};
    }
    if (p.fileCount > 1) {
      const auto n = static_cast<std::size_t>(p.fileCount);
      std::vector<std::uint8_t> table(n * sizeof(FileEntry::bytes));
      for (std::size_t i = 0; i < n; ++i) std::ranges::copy(p.files[i + 1].bytes, table.begin() + static_cast<long>(i * 32));
      ScreenContext sort = p.ctx;
      sort.param1 = 1;
      sort.count = p.fileCount;
      sort.param2 = 13;
      sort.fieldLength = 12;
      sort.param3 = 2;
      sort.param4 = 0;
      SortTable(p.tk, table, 32, 1, sort);
      for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(table.begin() + static_cast<long>(i * 32), 32, p.files[i + 1].bytes.begin());
      }
    }
  }

  p.selection = static_cast<std::int16_t>(p.formFile.empty() ? 0 : FindEntry(p, p.formFile));
}

void PickFormFile(Program& p) {
  ScreenContext& ctx = p.ctx;
  const std::int16_t shadow = ctx.shadowAttr;
  ctx.SetRect(1, 1, 25, 80);
  ctx.param1 = 1;
  ctx.shadowAttr = 0;
  ctx.saveHandle = 0;
  p.tk.HideMouse();
  const std::int16_t handle = p.tk.SaveRegion(ctx);
  if (handle < 0) {
    ctx.shadowAttr = shadow;
    Warn(p, {"There is not enough memory to show the file list."}, true);
    ctx.scanCode = kEscapeScan;
    return;
  }

  Picker picker(p);
  const int scan = picker.Run();
  p.tk.HideMouse();
  if (scan == kEnterScan) p.selection = static_cast<std::int16_t>(picker.selection());

  ctx.SetRect(1, 1, 25, 80);
  ctx.saveHandle = handle;
  ctx.param1 = 0;
  ctx.param2 = 0;
  p.tk.RestoreRegion(ctx);
  ctx.saveHandle = 0;
  ctx.shadowAttr = shadow;
  ctx.scanCode = static_cast<std::int16_t>(scan);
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
    NewForm(p);  // the file has gone: start afresh, unnamed
    return true;
  }
  BulletinForm loaded;
  const FsResult r = p.fs.ReadRecord(name, loaded.Bytes());
  if (!r) {
    Warn(p, {"The form file could not be read:", FailureLine(name, r.error)}, true);
    p.menu = 1;
    return false;
  }
  // Every reader indexes the body by LineCount: a damaged count must not reach them.
  const std::int16_t lines = loaded.LineCount();
  if (lines < 0 || lines > BulletinForm::kMaxLines) {
    loaded.SetLineCount(static_cast<std::int16_t>(std::clamp<int>(lines, 0, BulletinForm::kMaxLines)));
  }
  p.current = loaded;
  p.formFile = name;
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
  return true;
}

void NewForm(Program& p) {
  p.current = MakeNewForm(p.config);
  p.formFile.clear();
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
  PickFormFile(p);
  p.menu = 2;
  p.item = 1;
  // A pick that does not load leaves the current form, so the selection goes back to its file.
  if (!LoadSelectedForm(p)) p.selection = before;
}

void CmdDeleteFile(Program& p) {
  const std::int16_t before = p.selection;
  PickFormFile(p);
  const int picked = p.selection;
  // Picking a file to delete does not make it the current form's file.
  p.selection = before;
  if (p.ctx.scanCode == kEscapeScan || p.fileCount < 1) return;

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
    p.selection = 0;
  }
  LoadFileList(p);
}

}  // namespace quirno
