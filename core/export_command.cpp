// Edit > Export Bulletin: one format of the format table, or all of them.
#include "core/export_command.h"

#include <string>
#include <vector>

#include "core/bulletin_commands.h"
#include "core/messages.h"
#include "domain/bulletin_writer.h"
#include "domain/export/export.h"
#include "domain/record_bytes.h"
#include "toolkit/choice_list.h"

namespace quirno {
namespace {

// The formats in the table's order, then all of them at once.
std::vector<ListEntry> MenuEntries() {
  std::vector<ListEntry> entries;
  for (const ExportFormatRow& row : ExportFormats()) entries.push_back({std::string(row.menuLabel), row.hotLetter});
  entries.push_back({"All (f)ormats", 'F'});
  return entries;
}

}  // namespace

void CmdExportBulletin(Program& p) {
  if (!RequireBulletinDirectory(p)) return;
  const int chosen = ChooseFromList(p.tk, p.theme, 8, 25, "Export Bulletin", MenuEntries(), p.lastExport);
  if (chosen < 0) return;
  p.lastExport = chosen;
  const auto formats = ExportFormats();
  const bool all = static_cast<std::size_t>(chosen) == formats.size();
  const auto wanted = all ? formats : formats.subspan(static_cast<std::size_t>(chosen), 1);

  const std::string name(record::TrimRight(p.current.BulletinName()));
  const std::string directory(record::TrimRight(p.current.BulletinPath()));
  const std::string today = Today();
  std::string written;  // "NEWS.ANS .PCB ..."
  std::size_t bytes = 0;
  std::vector<std::string> notices;
  for (const ExportFormatRow& row : wanted) {
    const std::string file = name + std::string(row.extension);
    const Exported out = ExportBulletin(row.format, p.current, p.config, today);
    const FsResult r =
        out.ok() ? WriteBulletinFile(p.fs, p.current.BulletinPath(), p.current.BulletinName(), row.extension, out.bytes)
                 : FsResult::Fail(out.error);
    if (!r) {
      if (written.empty()) {
        Warn(p, {"The bulletin could not be exported:", r.error}, true);
      } else {
        Warn(p, {"The bulletin could not be exported:", r.error, written + " written, the rest not."}, true);
      }
      return;
    }
    written += written.empty() ? file : " " + std::string(row.extension);
    bytes += out.bytes.size();
    for (std::string& n : ExportNotices(file, row.format, out)) notices.push_back(std::move(n));
  }

  std::vector<std::string> lines = {
      "-: EXPORTED :-", written + " written to " + (directory.empty() ? "." : directory),
      (all ? std::to_string(wanted.size()) + " files, " : std::string()) + std::to_string(bytes) + " bytes."};
  AppendControlCodeNotices(p, lines);
  // The box holds eight lines: the notices that do not fit are counted.
  for (std::size_t i = 0; i < notices.size(); ++i) {
    if (lines.size() >= 8) break;
    if (lines.size() == 7 && notices.size() - i > 1) {
      lines.push_back("... and " + std::to_string(notices.size() - i) + " more codes the boards lack.");
      break;
    }
    lines.push_back(notices[i]);
  }
  AppendWidthNotice(p, lines);
  ShowMessage(p, SetMessage(p, lines));
}

}  // namespace quirno
