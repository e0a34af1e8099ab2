#include "core/file_info.h"

#include <array>
#include <string>

#include "core/file_commands.h"
#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/record_bytes.h"
#include "entry/input.h"
#include "platform/text.h"
#include "toolkit/misc.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_^$~!#%&-{}[]@'`";

constexpr int kNameRow = 6, kPathRow = 7, kDescriptionRow = 8, kFieldColumn = 26;
constexpr int kNameWidth = 8, kTextWidth = 50;

// The form file of a name that passed the check.
std::string FormFile(std::string_view name) { return std::string(text::StripBlanks(name)) + ".FRM"; }

// Two names name the same file when they agree without regard to case, since
// the file system finds names that way.
bool SameFileName(std::string_view a, std::string_view b) {
  return text::SameIgnoringCase(text::StripBlanks(a), text::StripBlanks(b));
}

void DeleteFormFile(Program& p, const std::string& file) {
  const FsResult r = p.fs.Delete(file);
  if (!r) Warn(p, {"A file could not be deleted:", FailureLine(file, r.error)}, true);
}

struct Field {
  int row;
  int width;
};
constexpr Field kFields[3] = {{kNameRow, kNameWidth}, {kPathRow, kTextWidth}, {kDescriptionRow, kTextWidth}};

std::string FieldValue(const BulletinForm& f, int index) {
  switch (index) {
    case 0:
      return std::string(f.BulletinName());
    case 1:
      return std::string(f.BulletinPath());
    default:
      return std::string(f.BulletinDescription());
  }
}

void StoreField(BulletinForm& f, int index, std::string_view value) {
  switch (index) {
    case 0:
      f.SetBulletinName(value);
      break;
    case 1:
      f.SetBulletinPath(value);
      break;
    default:
      f.SetBulletinDescription(value);
      break;
  }
}

bool PathExists(Program& p) { return DirectoryExists(p.tk, p.fs, record::TrimRight(p.current.BulletinPath())) != 0; }

// A path that names no directory yet but could: not empty, no wildcard, not
// ending in a separator or a drive's colon.
bool CouldBeMade(std::string_view path) {
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 32 || c == '*' || c == '?') return false;
  }
  return !path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':';
}

// F10 with a directory that is not there: offers to make it. True when it exists now.
bool MakeDirectory(Program& p) {
  // A never-assigned path is zero bytes: no path at all.
  const std::string path(text::TrimBlanksAndZeros(p.current.BulletinPath()));
  if (!CouldBeMade(path)) {
    Warn(p, {"The directory that you have selected", "does NOT EXIST or is invalid."}, true);
    return false;
  }
  p.tk.Beep();
  const std::string question = "Directory " + path + " does not exist. Create it? (Y/N)";
  if (question.size() <= 72) {
    SetMessage(p, {kWarningTitle, question});
  } else {
    SetMessage(p, {kWarningTitle, "Directory " + path, "does not exist. Create it? (Y/N)"});
  }
  if (AskQuestion(p, question.size() <= 72 ? 2 : 3) != Answer::kYes) {
    Warn(p, {"The directory that you have selected", "does NOT EXIST or is invalid."}, true);
    return false;
  }
  const FsResult made = p.fs.CreateDirectories(path);
  if (!made) {
    Warn(p, {"The directory could not be created:", FailureLine(path, made.error)}, true);
    return false;
  }
  return true;
}

// F10: checks the name and the directory, then writes NAME.FRM. Whatever
// happens, the edits stay in memory; once the file is written they are also
// what Escape keeps (`kept`).
bool Save(Program& p, FileInfoMode mode, std::string_view openingName, BulletinForm& kept) {
  const std::string name(p.current.BulletinName());
  if (!IsValidFileName(name)) {
    Warn(p, {"The file name that you have", "selected is not a valid name."}, false);
    return false;
  }
  if (!PathExists(p) && !MakeDirectory(p)) return false;
  const std::string file = FormFile(name);
  const FsResult written = p.fs.WriteRecord(file, p.current.Bytes());
  if (!written) {
    // The old file stays too, so nothing is lost but the chance to rename.
    Warn(p, {"The bulletin could not be saved:", FailureLine(file, written.error)}, true);
    return false;
  }
  const std::string ownFile = p.formFile;
  p.formFile = file;  // from now on the bulletin lives in this file
  p.onDisk = p.current;
  kept = p.current;
  // Without a valid old name there is no old file to keep or delete.
  if (SameFileName(name, openingName) || mode == FileInfoMode::kCreate || !IsValidFileName(openingName)) {
    return true;
  }
  // A file under the old name that the form was not opened from (a copy of a
  // form file still carries the name of its original) belongs to another
  // bulletin: it is neither ours to keep nor to delete.
  const std::string oldFile = FormFile(openingName);
  if (FileExists(p.tk, p.fs, oldFile) != 0 && !SameFileName(ownFile, oldFile)) return true;
  SetMessage(p, {"-: WARNING :-", "You have changed the name of this file!", "Would you like to keep a copy of the",
                 "old file under the old name?"});
  if (!AskYesNo(p, 4)) DeleteFormFile(p, oldFile);
  return true;
}

}  // namespace

bool IsValidFileName(std::string_view name) {
  const std::string_view s = text::StripBlanks(name);
  if (s.empty()) return false;
  for (char c : text::Upper(s)) {
    if (c == '\0' || kNameChars.find(c) == std::string_view::npos) return false;
  }
  return true;
}

FileInfoEnd FileInfoDialog(Program& p, FileInfoMode mode) {
  p.tk.HideMouse();
  ScreenSave kept(p.tk, kWholeScreen, 0, ScreenSave::Fallback::kCopyGrid);

  BulletinForm backup = p.current;
  const std::string openingName(backup.BulletinName());
  // The dialog's edits count only once F10 has written them: a hang-up meanwhile keeps the form as Escape would.
  const HeldBulletin held(p, [&backup](OpenBulletin& b) { b.form = backup; });
  FileInfoEnd end = FileInfoEnd::kLeft;

  p.tk.DrawBox({5, 3, 12, 77}, {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1});
  p.tk.PrintAt("File/Bulletin Name  :", kNameRow, 4, p.theme.normal);
  p.tk.PrintAt("Bulletin Path       :", kPathRow, 4, p.theme.normal);
  p.tk.PrintAt("Bulletin Description:", kDescriptionRow, 4, p.theme.normal);
  for (int i = 0; i < 3; ++i) p.tk.PrintAt(FieldValue(p.current, i), kFields[i].row, kFieldColumn, p.theme.normal);
  p.tk.PrintAt("ESC)ape to EXIT without making any changes.", 10, 26, p.theme.accent);
  p.tk.PrintAt("F10 to EXIT and SAVE all changes.", 11, 26, p.theme.accent);

  int index = 0;
  for (;;) {
    const Field& field = kFields[index];
    const FieldOptions options{.row = field.row,
                               .col = kFieldColumn,
                               .width = field.width,
                               .letterCase = LetterCase::Upper,
                               .help = &kTextFieldHelp};
    auto [exit, value] = EditField(p.tk, options, FieldValue(p.current, index));
    if (index == 0 && IsValidFileName(value) && value.front() == ' ') {
      // The name becomes a file name, which must not start with a blank.
      value = std::string(text::StripBlanks(value));
      value.resize(kNameWidth, ' ');
      p.tk.PrintAt(value, field.row, kFieldColumn,
                   Toolkit::MakeAttribute(options.colors.normalFg, options.colors.normalBg));
    }
    StoreField(p.current, index, value);

    // Escape throws the edits away, so there is nothing to check; and a new
    // form left without a name was never begun.
    if (exit == Exit::Escape ||
        (exit == Exit::F10 && mode == FileInfoMode::kCreate && text::StripBlanks(p.current.BulletinName()).empty())) {
      break;
    }
    if (exit != Exit::F10) {
      if (index == 0) {
        if (!IsValidFileName(value)) {
          Warn(p, {"The file name that you have selected is", "not a valid name.  Please correct it."}, false);
          --index;
        } else if (!SameFileName(value, openingName) && FileExists(p.tk, p.fs, FormFile(value)) != 0) {
          SetMessage(p, {"-: WARNING :-", "The file name that you have selected already",
                         "exists.  Would you like to overwrite the file?"});
          if (AskYesNo(p, 3)) {
            DeleteFormFile(p, FormFile(value));
          } else {
            --index;
          }
        }
      } else if (index == 1 && exit == Exit::Enter && !PathExists(p)) {
        Warn(p,
             {"The directory you have selected does NOT EXIST or", "your directory name ends in a \\.  Try using a",
              "different directory or change the directory name."},
             true);
        --index;
      }
    }

    if (exit == Exit::F10) {
      end = Save(p, mode, openingName, backup) ? FileInfoEnd::kSaved : FileInfoEnd::kNotSaved;
      backup = p.current;
      break;
    }
    index += exit == Exit::Up ? -1 : 1;
    if (index > 2) index = 0;
    if (index < 0) index = 2;
  }

  p.current = backup;
  kept.Restore();
  return end;
}

void CmdCreateNewFile(Program& p) {
  if (!ConfirmReplace(p)) return;
  // Until the new form is named, the open bulletin waits aside as it was.
  const OpenBulletin before{p.current, p.formFile, p.onDisk};
  const std::int16_t selection = p.selection;
  EditHistory history = std::move(p.editor.history);
  FileInfoEnd end;
  {
    const HeldBulletin held(p, [&before](OpenBulletin& b) { b = before; });
    NewForm(p);
    end = FileInfoDialog(p, FileInfoMode::kCreate);
  }
  if (end == FileInfoEnd::kLeft) {
    p.current = before.form;
    p.formFile = before.file;
    p.onDisk = before.onDisk;
    p.selection = selection;
    p.editor.history = std::move(history);
  }
  LoadFileList(p);
}

}  // namespace quirno
