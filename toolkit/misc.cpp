#include "toolkit/misc.h"

#include <algorithm>

#include "platform/text.h"

namespace quirno {
namespace {

constexpr std::int16_t kEmptyPath = -1;

}  // namespace

std::int16_t DirectoryExists(Toolkit& tk, const FileSystem& fs, std::string_view path) {
  if (path.empty()) {
    tk.SetLastError(kEmptyPath);
    return 0;
  }
  int err = 0;
  const bool found = fs.NamesDirectory(path, &err);
  tk.SetLastError(found ? 0 : static_cast<std::int16_t>(err));
  return found ? -1 : 0;
}

std::int16_t FileExists(Toolkit& tk, const FileSystem& fs, std::string_view pattern) {
  if (pattern.empty()) {
    tk.SetLastError(kEmptyPath);
    return 0;
  }
  int err = 0;
  const auto entries = fs.ListNames(pattern, &err);
  tk.SetLastError(static_cast<std::int16_t>(err));
  return std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) { return !e.isDirectory; }) ? -1 : 0;
}

}  // namespace quirno
