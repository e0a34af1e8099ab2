// Placeholder until this module is built.
#include "toolkit/misc.h"

namespace quirno {
std::string WaitForKey(Toolkit&, std::string_view) { return {}; }
std::int16_t DirectoryExists(Toolkit&, const FileSystem&, std::string_view) { return 0; }
std::int16_t FileExists(Toolkit&, const FileSystem&, std::string_view) { return 0; }
std::int16_t CountFiles(Toolkit&, const FileSystem&, std::string_view, std::int16_t) { return 0; }
std::int16_t ListFiles(Toolkit&, const FileSystem&, std::string_view, std::int16_t, std::span<FileEntry>) { return 0; }
void SortTable(Toolkit&, std::span<std::uint8_t>, std::size_t, int, const ScreenContext&) {}
int LastCharCode(std::string_view t) { return t.empty() ? -1 : static_cast<unsigned char>(t.back()); }
}  // namespace quirno
