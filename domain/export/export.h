// Every export format of a bulletin, in one table: its file extension, its
// entry in Edit > Export Bulletin, its name on the command line and its encoder.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/export/exported.h"
#include "domain/program_config.h"

namespace quirno {

enum class ExportFormat { kAnsiArt, kPcBoard, kPipeCodes, kSynchronet, kAvatar, kPlainAscii, kWebPage, kPicture };

struct ExportFormatRow {
  ExportFormat format;
  std::string_view extension;    // ".ANS"
  std::string_view menuLabel;    // "(A)NSI art": the hot letter in parentheses
  char hotLetter;                // 'A'
  std::string_view commandName;  // "ans", for --format
  std::string_view board;        // whose codes the file holds, for the notices; empty for a view
  Exported (*encode)(const ExportSource&);
};

// In the order the menu lists them, which is the enumerators' order.
std::span<const ExportFormatRow> ExportFormats();
// The format's row; std::out_of_range for a value that has none.
const ExportFormatRow& ExportFormatOf(ExportFormat format);

// ".ANS", ".PCB", ".PIP", ".MSG", ".AVT", ".ASC", ".HTM", ".PNG".
std::string_view ExportExtension(ExportFormat format);

// The format a command-line name names, in any case ("ans", "PNG"); nothing
// for any other name.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The export of the form as its display file is written: the caller's view
// (ANSI art, web page, picture) with the configuration's sample values, or the
// display file in another board's codes. date: CCYYMMDD, for the SAUCE record.
Exported ExportBulletin(ExportFormat format, const BulletinForm& form, const ProgramConfig& config,
                        std::string_view date);

// Today as CCYYMMDD in local time: the date an export's SAUCE record carries.
std::string Today();

// One line for each code the board lacks, naming the file:
// "NEWS.MSG: Synchronet has no @MEMO2@ (left out)", or for a word Wildcat!
// itself shows nothing for, "NEWS.MSG: @MORE@ left out: Wildcat! shows nothing for it".
std::vector<std::string> ExportNotices(std::string_view file, ExportFormat format, const Exported& exported);

}  // namespace quirno
