// File > Import File.
#include "core/import_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/file_info.h"
#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/bulletin_import.h"
#include "domain/form_files.h"
#include "domain/record_bytes.h"
#include "domain/screen_import.h"
#include "entry/input.h"
#include "platform/text.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kFileRow = 6, kNameRow = 7, kFieldColumn = 26;
constexpr int kFileWidth = 50, kNameWidth = 8;
constexpr std::string_view kImportable[] = {"*.ANS", "*.PCB", "*.PIP", "*.MSG", "*.AVT",
                                            "*.ASC", "*.BBS", "*.TXT", "*.DIZ"};

// The first file of the current directory that import reads, by name.
std::string FirstImportable(const Program& p) {
  std::vector<std::string> names;
  for (const std::string_view pattern : kImportable) {
    for (const DirEntry& e : p.fs.List(pattern)) {
      if (!e.isDirectory) names.push_back(e.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names.empty() || names.front().size() > static_cast<std::size_t>(kFileWidth) ? std::string() : names.front();
}

std::string Padded(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// What the import says, in the eight lines of the message box.
void Report(Program& p, const std::string& file, const std::string& source, const ScreenImport& in) {
  std::vector<std::string> lines = {"-: IMPORTED :-", file + " made of " + source,
                                    in.ownLayout ? "Quirno's own layout: header, footer and switches came back."
                                                 : "Its screen became the body, in the style of Quirno.Cfg."};
  std::vector<std::string> said = in.losses;
  said.insert(said.end(), in.notes.begin(), in.notes.end());
  for (std::size_t i = 0; i < said.size(); ++i) {
    if (lines.size() == 7 && said.size() - i > 1) {
      lines.push_back("... and " + std::to_string(said.size() - i) + " more (quirno import names them all).");
      break;
    }
    lines.push_back(said[i].substr(0, 72));
  }
  ShowMessage(p, SetMessage(p, lines));
}

}  // namespace

void CmdImportFile(Program& p) {
  if (!ConfirmReplace(p)) return;  // the same question as Open and Create New File
  p.tk.HideMouse();
  ScreenSave kept(p.tk, kWholeScreen, 0, ScreenSave::Fallback::kCopyGrid);
  p.tk.DrawBox({5, 3, 12, 77}, {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1});
  p.tk.PrintAt("Import from file    :", kFileRow, 4, p.theme.normal);
  p.tk.PrintAt("File/Bulletin Name  :", kNameRow, 4, p.theme.normal);
  p.tk.PrintAt("ESC)ape to EXIT without making any changes.", 10, 26, p.theme.accent);
  p.tk.PrintAt("F10 to IMPORT the file as a new bulletin.", 11, 26, p.theme.accent);

  std::string source = Padded(FirstImportable(p), kFileWidth);
  std::string name = Padded(DefaultBulletinName(text::StripBlanks(source)), kNameWidth);
  p.tk.PrintAt(source, kFileRow, kFieldColumn, p.theme.normal);
  p.tk.PrintAt(name, kNameRow, kFieldColumn, p.theme.normal);
  int index = 0;
  for (;;) {
    const FieldOptions options{.row = index == 0 ? kFileRow : kNameRow,
                               .col = kFieldColumn,
                               .width = index == 0 ? kFileWidth : kNameWidth,
                               .letterCase = index == 0 ? LetterCase::AsTyped : LetterCase::Upper,
                               .help = &kTextFieldHelp};
    auto [exit, value] = EditField(p.tk, options, index == 0 ? source : name);
    if (index == 0) {
      // A new file suggests its own name, unless a name was typed for the old one.
      if (value != source && text::StripBlanks(name) == DefaultBulletinName(text::StripBlanks(source))) {
        name = Padded(DefaultBulletinName(text::StripBlanks(value)), kNameWidth);
        p.tk.PrintAt(name, kNameRow, kFieldColumn, p.theme.normal);
      }
      source = value;
    } else {
      name = value;
    }
    if (exit == Exit::Escape) return;
    if (exit != Exit::F10) {
      index = 1 - index;
      continue;
    }

    const std::string file(text::StripBlanks(source));
    const std::string bulletin = text::Upper(text::StripBlanks(name));
    if (file.empty()) {
      Warn(p, {"Name the file to import."}, true);
      index = 0;
      continue;
    }
    if (!IsValidFileName(bulletin)) {
      Warn(p, {"The file name that you have", "selected is not a valid name."}, false);
      index = 1;
      continue;
    }
    std::string bytes;
    if (const FsResult r = ReadWholeFile(p.fs, file, kMaxImportBytes, bytes); !r) {
      Warn(p, {"The file could not be imported:", FailureLine(file, r.error)}, true);
      index = 0;
      continue;
    }
    const ScreenImport in = ImportScreen(bytes, DetectDialect(file, bytes), p.config);
    if (!in.error.empty()) {
      Warn(p, {"The file could not be imported:", FailureLine(file, in.error)}, true);
      index = 0;
      continue;
    }
    const std::string target = bulletin + ".FRM";
    if (FileExists(p.tk, p.fs, target) != 0) {
      SetMessage(p, {kWarningTitle, target + " already exists.  Would you like to overwrite it?"});
      if (!AskYesNo(p, 2)) {
        index = 1;
        continue;
      }
    }
    BulletinForm form = in.form;
    form.SetBulletinName(bulletin);
    form.SetBulletinPath(DirectoryOf(file));
    form.SetBulletinDescription(std::string(text::TrimBlanksAndZeros(in.form.BulletinDescription())));
    if (const FsResult r = p.fs.WriteRecord(target, form.Bytes()); !r) {
      Warn(p, {"The bulletin could not be saved:", FailureLine(target, r.error)}, true);
      continue;
    }
    p.current = form;
    p.onDisk = form;
    p.formFile = target;
    p.editor.history.Clear();
    LoadFileList(p);
    kept.Restore();
    p.menu = 2;
    p.item = 1;
    Report(p, target, file, in);
    return;
  }
}

}  // namespace quirno
