// The form files of a directory as the picker lists them: sorted by name, each
// with its host name and the unique 8.3 name it is shown by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quirno {

struct FormFileEntry {
  std::string hostName;  // the file's own name, what every command uses
  std::string shown;     // at most 12 characters, unique in the list
};

struct FormFileList {
  std::vector<FormFileEntry> entries;
  std::size_t notListed = 0;  // files beyond the list's limit
  int error = 0;              // the system's error number when the directory could not be read
};

// The picker, like the program's other tables, counts with 16-bit numbers.
inline constexpr std::size_t kMaxListedForms = 32767;

// "*.FRM" in the file system's current directory.
FormFileList ListFormFiles(const FileSystem& fs, std::size_t limit = kMaxListedForms);

// True when DOS could hold the name as it is: 1-8 name characters, at most one
// point and 1-3 extension characters, no blank or other character DOS refuses.
bool FitsDosName(std::string_view name);

// Shown names for the host names in order: a name DOS could hold is shown as
// it is; any other gets an alias of its first six name characters, "~", a
// number and its last extension's first three (LONGNA~1.FRM), unique among all.
std::vector<std::string> ShownNames(const std::vector<std::string>& hostNames);

}  // namespace quirno
