// The table of export formats; each encoder lives in its format's file.
#include "domain/export/export.h"

#include <cstddef>
#include <ctime>
#include <iterator>
#include <stdexcept>
#include <string>

#include "domain/bulletin_writer.h"
#include "domain/export/ansi_art.h"
#include "domain/export/board_codes.h"
#include "domain/export/picture.h"
#include "domain/export/plain_views.h"
#include "domain/export/web_page.h"
#include "platform/text.h"

namespace quirno {
namespace {

// In the order of enum class ExportFormat, which is the menu's.
constexpr ExportFormatRow kFormats[] = {
    {ExportFormat::kAnsiArt, ".ANS", "(A)NSI art", 'A', "ans", "", AnsiArtExport},
    {ExportFormat::kPcBoard, ".PCB", "(P)CBoard", 'P', "pcb", "PCBoard", PcBoardExport},
    {ExportFormat::kPipeCodes, ".PIP", "(M)ystic pipe codes", 'M', "pip", "Mystic", MysticExport},
    {ExportFormat::kSynchronet, ".MSG", "(S)ynchronet", 'S', "msg", "Synchronet", SynchronetExport},
    {ExportFormat::kAvatar, ".AVT", "A(v)atar/0", 'V', "avt", "", AvatarExport},
    {ExportFormat::kPlainAscii, ".ASC", "Plain AS(C)II", 'C', "asc", "", PlainAsciiExport},
    {ExportFormat::kWebPage, ".HTM", "(W)eb page", 'W', "htm", "", WebPageExport},
    {ExportFormat::kPicture, ".PNG", "(I)mage", 'I', "png", "", PictureExport},
};

// A format's row is the one at its value: a row out of place does not compile.
constexpr bool RowsInEnumOrder() {
  // Only rows that exist are checked: an enumerator added at the end without a row still compiles,
  // and ExportFormatOf throws for it at run time.
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    if (kFormats[i].format != static_cast<ExportFormat>(i)) return false;
  }
  return true;
}
static_assert(RowsInEnumOrder(), "kFormats lists the formats in the order of enum class ExportFormat");

}  // namespace

// The span views a table of static lifetime, so callers may keep it; its order is the menu's.
std::span<const ExportFormatRow> ExportFormats() { return kFormats; }

const ExportFormatRow& ExportFormatOf(ExportFormat format) {
  // The cast to an unsigned type lets the single upper-bound test below cover negative values too,
  // since they become huge.
  const auto i = static_cast<std::size_t>(format);
  // A value without its row is a fault of the program, never of a file or a user: it stops here.
  if (i >= std::size(kFormats)) throw std::out_of_range("no row in kFormats for ExportFormat " + std::to_string(i));
  return kFormats[i];
}

std::string_view ExportExtension(ExportFormat format) { return ExportFormatOf(format).extension; }

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  for (const ExportFormatRow& row : kFormats) {
    // Case does not matter, so "PCB" finds the "pcb" row; an unknown name gives nullopt, left to
    // the caller to report.
    if (text::SameIgnoringCase(name, row.commandName)) return row.format;
  }
  return std::nullopt;
}

Exported ExportBulletin(ExportFormat format, const BulletinForm& form, const ProgramConfig& config,
                        std::string_view date) {
  // Held in a local so that the text outlives the encoder call, which reads it through the source.
  const std::string displayFile = BulletinText(form);
  return ExportFormatOf(format).encode({form, config, displayFile, date});
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills this local struct, where localtime would share one static buffer between
  // callers.
  localtime_r(&now, &local);
  // Four digits of year, two of month, two of day and the closing zero make exactly 9; a longer
  // format needs a larger buffer.
  char text[9];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

std::vector<std::string> ExportNotices(std::string_view file, ExportFormat format, const Exported& exported) {
  // Empty for formats that have no board, such as ANSI art: an encoder that fills leftOut or
  // standIns needs a board name in its row, or those sentences lose their subject.
  const std::string board(ExportFormatOf(format).board);
  std::vector<std::string> lines;
  for (const std::string& code : exported.leftOut) {
    lines.push_back(std::string(file) + ": " + board + " has no " + code + " (left out)");
  }
  for (const std::string& code : exported.nothingOnWildcat) {
    lines.push_back(std::string(file) + ": " + code + " left out: Wildcat! shows nothing for it");
  }
  for (const std::string& note : exported.notes) lines.push_back(std::string(file) + ": " + note);
  // A blinking 15 on 15 for PCBoard ends as "PCBoard has no @FF@ (written as @X7F, not blinking)".
  for (const Exported::StandIn& s : exported.standIns) {
    lines.push_back(std::string(file) + ": " + board + " has no " + s.code + " (written as " + s.instead + ")");
  }
  return lines;
}

}  // namespace quirno
