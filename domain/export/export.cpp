// Every export format of a bulletin, from the form and the configuration.
#include "domain/export/export.h"

#include <string>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/ansi_art.h"
#include "domain/export/board_codes.h"
#include "domain/export/picture.h"
#include "domain/export/web_page.h"

namespace quirno {
namespace {

// Zero bytes are what a never-assigned field holds: as insignificant as blanks.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view ExportExtension(ExportFormat format) {
  switch (format) {
    case ExportFormat::kAnsiArt:
      return ".ANS";
    case ExportFormat::kPcBoard:
      return ".PCB";
    case ExportFormat::kPipeCodes:
      return ".PIP";
    case ExportFormat::kSynchronet:
      return ".MSG";
    case ExportFormat::kWebPage:
      return ".HTM";
    case ExportFormat::kPicture:
      return ".PNG";
  }
  return {};
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  for (const ExportFormat f : {ExportFormat::kAnsiArt, ExportFormat::kPcBoard, ExportFormat::kPipeCodes,
                               ExportFormat::kSynchronet, ExportFormat::kWebPage, ExportFormat::kPicture}) {
    const std::string_view extension = ExportExtension(f).substr(1);
    if (name.size() != extension.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
      same = same && c == extension[i];
    }
    if (same) return f;
  }
  return std::nullopt;
}

Exported ExportBulletin(ExportFormat format, const BulletinForm& form, const ProgramConfig& config,
                        std::string_view date) {
  const std::string displayFile = BulletinText(form);
  switch (format) {
    case ExportFormat::kPcBoard:
      return TranslateDisplayFile(displayFile, BoardCodes::kPcBoard);
    case ExportFormat::kPipeCodes:
      return TranslateDisplayFile(displayFile, BoardCodes::kPipe);
    case ExportFormat::kSynchronet:
      return TranslateDisplayFile(displayFile, BoardCodes::kSynchronet);
    case ExportFormat::kAnsiArt: {
      const CallersView view = ComputeCallersView(displayFile, config);
      return {AnsiArt(view, {Trimmed(form.BulletinName()), Trimmed(config.Sample("SYSOP")),
                             Trimmed(config.Sample("BBS")), date}),
              {}, {}};
    }
    case ExportFormat::kWebPage: {
      std::string title(Trimmed(form.BulletinName()));
      if (const std::string_view about = Trimmed(form.BulletinDescription()); !about.empty()) {
        title += " - ";
        title += about;
      }
      return {WebPage(ComputeCallersView(displayFile, config), title), {}, {}};
    }
    case ExportFormat::kPicture:
      return Picture(ComputeCallersView(displayFile, config));
  }
  return {{}, {}, "unknown export format"};
}

}  // namespace quirno
