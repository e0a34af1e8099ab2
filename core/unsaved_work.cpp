#include "core/unsaved_work.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/file_commands.h"
#include "core/file_info.h"
#include "core/messages.h"
#include "domain/form_files.h"
#include "domain/record_bytes.h"
#include "platform/text.h"

namespace quirno {
namespace {

constexpr std::string_view kKeptExtension = ".SAV";
constexpr std::size_t kWidestLine = 72;

bool EndsWithNoCase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && text::SameIgnoringCase(s.substr(s.size() - end.size()), end);
}

std::string TrimmedName(const BulletinForm& f) {
  return std::string(text::StripBlanks(record::TrimRight(f.BulletinName())));
}

// The form file a save would write: its own, or the one File Info would make.
std::string FormFileShown(const OpenBulletin& b) {
  return b.file.empty() ? TrimmedName(b.form) + std::string(kFormExtension) : b.file;
}

// NAME.SAV beside NAME.FRM; "" when the bulletin has no usable name.
std::string KeptFileOf(const OpenBulletin& b) {
  if (!b.file.empty()) {
    if (!EndsWithNoCase(b.file, kFormExtension)) return {};
    return b.file.substr(0, b.file.size() - kFormExtension.size()) + std::string(kKeptExtension);
  }
  if (!IsValidFileName(b.form.BulletinName())) return {};
  return TrimmedName(b.form) + std::string(kKeptExtension);
}

// A DOS date and time as "2024-05-01 14:32".
std::string DateTimeText(std::uint16_t date, std::uint16_t time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63);
  return text;
}

// The failure as one line of a warning box.
std::string Reason(const std::string& error) {
  return error.size() <= kWidestLine ? error : "..." + error.substr(error.size() - (kWidestLine - 3));
}

// Opens the kept changes; false (with a warning) when they cannot be read.
bool OpenKept(Program& p, const std::string& kept, const std::string& formFile, bool formExists) {
  BulletinForm form;
  const FsResult r = p.fs.ReadRecord(kept, form.Bytes());
  if (!r) {
    Warn(p, {"The unsaved changes could not be read:", Reason(r.error)}, true);
    return false;
  }
  form.SetLineCount(static_cast<std::int16_t>(std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines)));
  BulletinForm onDisk;
  // Without its file, the whole form counts as changed.
  if (formExists && !p.fs.ReadRecord(formFile, onDisk.Bytes())) onDisk = BulletinForm{};
  p.current = form;
  p.formFile = formFile;
  p.onDisk = onDisk;
  p.editor.history.Clear();
  LoadFileList(p);
  p.menu = 2;
  p.item = 1;
  // The changes are only in memory until they are saved: a crash meanwhile
  // finds them here again.
  p.keptWork = kept;
  p.keptWorkForm = formFile;
  return true;
}

// The names of the current directory that end in .SAV, sorted: also those a
// DOS listing leaves out (MY NEWS.SAV, NEWS.FRM.SAV), which forms with such
// names leave behind.
std::vector<std::string> KeptFileNames(const Program& p) {
  std::vector<std::string> names;
  const auto dir = p.fs.HostPath("");
  if (!dir) return names;
  for (std::string& n : p.fs.Listing(*dir).value_or(std::vector<std::string>{})) {
    if (n.size() > kKeptExtension.size() && EndsWithNoCase(n, kKeptExtension)) names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void DeleteKept(Program& p, const std::string& kept) {
  const FsResult r = p.fs.DeleteOwnFile(kept);
  if (!r && p.fs.OwnFile(kept)) Warn(p, {"A file could not be deleted:", Reason(r.error)}, true);
}

// Opened changes that are given up take their NAME.SAV with them.
void GiveUpKeptWork(Program& p) {
  if (p.keptWork.empty()) return;
  DeleteKept(p, p.keptWork);
  p.keptWork.clear();
  p.keptWorkForm.clear();
}

}  // namespace

OpenBulletin CurrentBulletin(const Program& p) {
  OpenBulletin b{p.current, p.formFile, p.onDisk};
  if (p.heldBulletin) p.heldBulletin(b);
  return b;
}

bool HasUnsavedChanges(const OpenBulletin& b) { return b.form.IsOpen() && (b.file.empty() || b.form != b.onDisk); }

bool HasUnsavedChanges(const Program& p) { return HasUnsavedChanges(CurrentBulletin(p)); }

bool ConfirmQuit(Program& p) {
  const OpenBulletin b = CurrentBulletin(p);
  if (!HasUnsavedChanges(b)) return true;
  SetMessage(p, {kWarningTitle, "Save changes to " + FormFileShown(b) + " before quitting? (Y/N)"});
  switch (AskQuestion(p, 2)) {
    case Answer::kYes:
      if (!SaveCurrentForm(p)) return false;
      GiveUpKeptWork(p);
      return true;
    case Answer::kNo:
      GiveUpKeptWork(p);
      return true;
    case Answer::kCancel:
      return false;
  }
  return false;
}

bool ConfirmReplace(Program& p) {
  const OpenBulletin b = CurrentBulletin(p);
  if (!HasUnsavedChanges(b)) return true;
  SetMessage(p, {kWarningTitle, "Save changes to " + FormFileShown(b) + " first? (Y/N)"});
  switch (AskQuestion(p, 2)) {
    case Answer::kYes:
      if (b.file.empty()) {
        // A new form gets its name and its file in File Info, not here.
        Warn(p, {"This bulletin has no file yet:", "save it with Edit - File Info first."}, true);
        return false;
      }
      return SaveCurrentForm(p);
    case Answer::kNo:
      return true;
    case Answer::kCancel:
      return false;
  }
  return false;
}

std::string KeepUnsavedWork(Program& p) {
  const OpenBulletin b = CurrentBulletin(p);
  if (!HasUnsavedChanges(b)) return {};
  const std::string kept = KeptFileOf(b);
  if (kept.empty()) return {};
  const auto& bytes = b.form.Bytes();
  const FsResult r =
      p.fs.WriteOwnFile(kept, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (r) return {};
  return "the unsaved changes could not be kept: " + FailureLine(kept, r.error);
}

void OfferKeptWork(Program& p) {
  if (!p.keptWork.empty()) return;
  for (const std::string& name : KeptFileNames(p)) {
    if (std::find(p.keptWorkLeft.begin(), p.keptWorkLeft.end(), name) != p.keptWorkLeft.end()) continue;
    // A file of our own making only: a link or anything else of that name is not read.
    const std::optional<DirEntry> e = p.fs.OwnFile(name);
    if (!e || e->name != name || e->size != BulletinForm::kSize) continue;
    const std::string stem = name.substr(0, name.size() - kKeptExtension.size());
    if (!IsUsableFormFileName(stem + std::string(kFormExtension))) continue;
    // The form file as the directory spells it, when it is there.
    const std::vector<DirEntry> form = p.fs.List(stem + std::string(kFormExtension));
    const bool formExists = !form.empty() && !form.front().isDirectory;
    const std::string formFile = formExists ? form.front().name : stem + std::string(kFormExtension);
    SetMessage(p, {kWarningTitle, name + " holds unsaved changes to " + formFile,
                   "from " + DateTimeText(e->dosDate, e->dosTime) + ".  Open them? (Y/N)",
                   "Y opens them, N deletes " + name + ", Escape keeps it for the next start."});
    const Answer a = AskQuestion(p, 4);
    if (a == Answer::kYes && OpenKept(p, name, formFile, formExists)) return;
    if (a == Answer::kNo) {
      DeleteKept(p, name);
    } else {
      p.keptWorkLeft.push_back(name);
    }
  }
}

void SettleKeptWork(Program& p) {
  if (p.keptWork.empty()) return;
  // Saved, or replaced by another bulletin (whose own question came first).
  const bool replaced = !text::SameIgnoringCase(p.formFile, p.keptWorkForm);
  if (!replaced && HasUnsavedChanges(p)) return;
  GiveUpKeptWork(p);
  OfferKeptWork(p);
}

HeldBulletin::HeldBulletin(Program& p, std::function<void(OpenBulletin&)> correct)
    : p_(p), before_(std::move(p.heldBulletin)) {
  p.heldBulletin = [correct = std::move(correct), outer = before_](OpenBulletin& b) {
    correct(b);
    if (outer) outer(b);
  };
}

HeldBulletin::~HeldBulletin() { p_.heldBulletin = std::move(before_); }

}  // namespace quirno
