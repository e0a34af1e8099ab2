// Placeholder until this module is built.
#include "platform/file_system.h"

namespace quirno {
FileSystem::FileSystem(std::string currentDir, std::string root) : current_(std::move(currentDir)), root_(std::move(root)) {}
std::optional<std::string> FileSystem::HostPath(std::string_view) const { return std::nullopt; }
std::vector<DirEntry> FileSystem::List(std::string_view) const { return {}; }
std::optional<std::string> FileSystem::FindFile(std::string_view) const { return std::nullopt; }
bool FileSystem::IsDirectory(std::string_view) const { return false; }
FsResult FileSystem::ReadRecord(std::string_view, std::span<std::uint8_t>) const { return FsResult::Fail("not built"); }
FsResult FileSystem::WriteRecord(std::string_view, std::span<const std::uint8_t>) { return FsResult::Fail("not built"); }
FsResult FileSystem::WriteFile(std::string_view, std::string_view) { return FsResult::Fail("not built"); }
FsResult FileSystem::Delete(std::string_view) { return FsResult::Fail("not built"); }
FsResult FileSystem::WriteTemporary(std::string_view, std::string&) { return FsResult::Fail("not built"); }
FsResult FileSystem::ReadHost(const std::string&, std::string&) const { return FsResult::Fail("not built"); }
FsResult FileSystem::DeleteHost(const std::string&) { return FsResult::Fail("not built"); }
}  // namespace quirno
