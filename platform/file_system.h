// The file system as the program sees it: DOS-style names and paths mapped
// onto the host, names matched without regard to case, whole-record reads and
// writes that never leave a half-written file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirno {

// The outcome of a file operation; `error` names the file and the reason,
// e.g. "NEWS.FRM: permission denied".
struct FsResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
  static FsResult Ok() { return {}; }
  static FsResult Fail(std::string e) { return {false, std::move(e)}; }
};

struct DirEntry {
  std::string name;  // as stored on disk
  bool isDirectory = false;
  std::uint8_t attributes = 0;  // DOS attribute bits: 0x01 read-only, 0x10 directory, 0x20 archive
  std::uint32_t size = 0;
  std::uint16_t dosTime = 0, dosDate = 0;  // packed as DOS packs them
};

class FileSystem {
 public:
  // `currentDir` is the host directory that stands for the program's current
  // directory; `root` the host directory that "\" and "C:\" name.
  explicit FileSystem(std::string currentDir = ".", std::string root = "/");

  // Maps a DOS path (either separator; "\x" from the root; "C:" the drive of
  // the current directory, which is the root; other drive letters do not
  // exist) to a host path. nullopt for a drive that does not exist.
  std::optional<std::string> HostPath(std::string_view dosPath) const;

  // Entries of the directory named by the pattern's directory part whose
  // names match its last part (DOS wildcards * and ?, without regard to case).
  std::vector<DirEntry> List(std::string_view dosPattern) const;

  // The host path of an existing regular file named without regard to case,
  // found only in the directory the name names.
  std::optional<std::string> FindFile(std::string_view dosName) const;
  bool IsDirectory(std::string_view dosPath) const;

  // Reads the first out.size() bytes of a file; missing bytes become zero.
  FsResult ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const;
  // Writes the record over the start of the file (created if missing), keeping
  // any bytes after it and the file's permissions; the old file stays whole
  // until the new one is complete.
  FsResult WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record);
  // Replaces a whole file with the content, as atomically as WriteRecord.
  FsResult WriteFile(std::string_view dosName, std::string_view content);
  FsResult Delete(std::string_view dosName);

  // A private temporary file (created exclusively, mode 0600, in the system's
  // temporary directory) holding the content; its host path goes to `hostPath`.
  FsResult WriteTemporary(std::string_view content, std::string& hostPath);
  FsResult ReadHost(const std::string& hostPath, std::string& content) const;
  FsResult DeleteHost(const std::string& hostPath);

  const std::string& CurrentDir() const { return current_; }

  // Tests make writes fail part-way, as a full disk does: when this returns
  // true for a host path, the write stops after half its bytes with ENOSPC.
  std::function<bool(const std::string& hostPath)> failWrites;

 private:
  std::string current_;
  std::string root_;
};

}  // namespace quirno
