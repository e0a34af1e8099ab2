// Every export format of a bulletin: its file extension and the bytes it makes of a form.
#pragma once

#include <optional>
#include <string_view>

#include "domain/bulletin_form.h"
#include "domain/export/exported.h"
#include "domain/program_config.h"

namespace quirno {

enum class ExportFormat { kAnsiArt, kPcBoard, kPipeCodes, kSynchronet, kWebPage, kPicture };

// ".ANS", ".PCB", ".PIP", ".MSG", ".HTM", ".PNG".
std::string_view ExportExtension(ExportFormat format);

// The format an extension names, without its point and in any case ("ans",
// "PNG"), as the command line names them; nothing for any other name.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The export of the form as its display file is written: the caller's view
// (ANSI art, web page, picture) with the configuration's sample values, or the
// display file in another board's codes. date: CCYYMMDD, for the SAUCE record.
Exported ExportBulletin(ExportFormat format, const BulletinForm& form, const ProgramConfig& config,
                        std::string_view date);

}  // namespace quirno
