#include "core/export_command.h"

#include <ctime>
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

// In the order the list shows them; the index is the ExportFormat.
const std::vector<ListEntry> kFormats = {
    {"(A)NSI art", 'A'}, {"(P)CBoard", 'P'}, {"(R)enegade/Mystic pipe codes", 'R'},
    {"(S)ynchronet", 'S'}, {"(W)eb page", 'W'}, {"(I)mage", 'I'},
};

// The codes the target lacks, a few to a line so the box stays on the screen.
std::vector<std::string> LeftOutLines(const std::vector<std::string>& codes) {
  std::vector<std::string> lines;
  std::string line = "Left out, the target has no such code:";
  for (const std::string& c : codes) {
    if (line.size() + 1 + c.size() > 70) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + c;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[9];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

void CmdExportBulletin(Program& p) {
  if (!RequireBulletinDirectory(p)) return;
  const int chosen = ChooseFromList(p.tk, p.theme, 8, 25, "Export Bulletin", kFormats, p.lastExport);
  if (chosen < 0) return;
  p.lastExport = chosen;
  const auto format = static_cast<ExportFormat>(chosen);
  const Exported out = ExportBulletin(format, p.current, p.config, Today());
  if (!out.ok()) {
    Warn(p, {"The bulletin could not be exported:", out.error}, true);
    return;
  }
  const std::string_view extension = ExportExtension(format);
  const FsResult r = WriteBulletinFile(p.fs, p.current.BulletinPath(), p.current.BulletinName(), extension, out.bytes);
  if (!r) {
    Warn(p, {"The bulletin could not be exported:", r.error}, true);
    return;
  }
  const std::string directory(record::TrimRight(p.current.BulletinPath()));
  const std::string file = std::string(record::TrimRight(p.current.BulletinName())) + std::string(extension);
  std::vector<std::string> lines = {"-: EXPORTED :-", file + " written to " + (directory.empty() ? "." : directory),
                                    std::to_string(out.bytes.size()) + " bytes."};
  if (!out.leftOut.empty()) {
    for (std::string& l : LeftOutLines(out.leftOut)) {
      if (lines.size() == 8) break;
      lines.push_back(std::move(l));
    }
  }
  AppendWidthNotice(p, lines);
  int n = 0;
  for (const std::string& l : lines) p.messageLines[static_cast<std::size_t>(++n)] = l;
  ShowMessage(p, n);
}

}  // namespace quirno
