// Form files, the configuration and the bulletin directory, read without a
// screen: every answer carries the reason when it fails, for a caller that
// reports it in its own way (the command line, later the program).
#pragma once

#include <string>
#include <string_view>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "platform/file_system.h"

namespace quirno {

inline constexpr std::string_view kConfigurationFileName = "Quirno.Cfg";
inline constexpr std::string_view kFormExtension = ".FRM";

// The characters a bulletin name may hold (File Info's name check).
inline constexpr std::string_view kBulletinNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_^$~!#%&-{}[]@'`";

// 1 to 8 characters of kBulletinNameChars once leading and trailing blanks
// are removed; letters in either case.
bool IsValidBulletinName(std::string_view name);

// "NEWS" and "NEWS.FRM" (any case) both name the form file "NEWS.FRM"; a name
// that already ends in .FRM keeps its spelling.
std::string FormFileNameOf(std::string_view nameOrFile);

// A name from the directory that names a plain ".FRM" file in the current
// directory (no path, drive or wildcard characters), safe to read, write or delete.
bool IsUsableFormFileName(std::string_view name);

struct FormFileRead {
  FsResult result;
  BulletinForm form;  // zero bytes unless the read succeeded
};
// Record 1 of the form file, found without regard to case; missing bytes read
// as zero, and a damaged LineCount is brought into 0..50 so that no reader
// indexes past the body.
FormFileRead ReadFormFile(const FileSystem& fs, std::string_view fileName);

struct ConfigurationRead {
  FsResult result;
  ProgramConfig config = ProgramConfig::Defaults();
  bool fromFile = false;  // false: no Quirno.Cfg, the built-in settings
};
// "Quirno.Cfg" of the current directory, or the built-in settings when it
// does not exist. On a failed read `config` holds the built-in settings.
ConfigurationRead ReadConfiguration(const FileSystem& fs);

// Write Bulletin's directory test: true when `path` (trailing blanks already
// removed) names an existing directory. "\", "/" and "C:\" are roots; any
// other path ending in a separator or a colon names none; a wildcard in the
// last part matches any directory it fits.
bool BulletinDirectoryExists(const FileSystem& fs, std::string_view path);

// A regular file's whole content, found as every other name is (DOS path, any
// case); a file longer than `maxBytes` is refused unread.
FsResult ReadWholeFile(const FileSystem& fs, std::string_view fileName, std::size_t maxBytes, std::string& content);

}  // namespace quirno
