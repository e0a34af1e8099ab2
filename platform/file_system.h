// The file system as the program sees it: DOS-style names and paths mapped
// onto the host, names matched without regard to case, whole-record reads and
// writes that never leave a half-written file behind.
//
// Paths: "\" and "/" both separate directories; a leading separator starts at
// `root`; "C:" is the drive of the current directory and its root is `root`
// ("C:\BBS" is root/BBS, "C:NEWS.FRM" is in the current directory); other
// drive letters do not exist. Anything else is relative to `currentDir`. Every
// component is found without regard to case; a name the program creates keeps
// the program's spelling unless a file of that name exists in another case.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// DOS attribute bits as a directory search reports them.
namespace dos_attr {
constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10, kArchive = 0x20;
}  // namespace dos_attr

struct DirEntry {
  std::string name;  // as stored on disk
  bool isDirectory = false;
  std::uint8_t attributes = 0;  // dos_attr bits
  std::uint32_t size = 0;
  std::uint16_t dosTime = 0, dosDate = 0;  // packed as DOS packs them
};

class FileSystem {
 public:
  // `currentDir` is the host directory that stands for the program's current
  // directory; `root` the host directory that "\" and "C:\" name.
  explicit FileSystem(std::string currentDir = ".", std::string root = "/");

  // The host path a DOS path names, each existing component found in any
  // case. nullopt for a drive that does not exist or a name with a zero byte.
  std::optional<std::string> HostPath(std::string_view dosPath) const;

  // Entries (regular files and directories only) of the directory named by
  // the pattern's directory part whose names match its last part, sorted by
  // name. With * or ? the last part is matched as DOS matches 8.3 names, so
  // names that DOS could not hold (longer, two points, a leading point) never
  // match a wildcard; without them it is one name in any case. `error` gets
  // the system's error number when the directory cannot be read (a missing
  // directory is no match, not an error).
  std::vector<DirEntry> List(std::string_view dosPattern, int* error = nullptr) const;

  // The host path of an existing regular file named without regard to case,
  // found only in the directory the name names (wildcards are plain characters here).
  std::optional<std::string> FindFile(std::string_view dosName) const;
  bool IsDirectory(std::string_view dosPath, int* error = nullptr) const;

  // Reads the first out.size() bytes of a file; missing bytes become zero.
  // On failure `out` is left as it was.
  FsResult ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const;
  // Writes the record over the start of the file (created if missing), keeping
  // any bytes after it and the file's permissions; the old file stays whole
  // until the new one is complete.
  FsResult WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record);
  // Replaces a whole file with the content, as atomically as WriteRecord.
  FsResult WriteFile(std::string_view dosName, std::string_view content);
  FsResult Delete(std::string_view dosName);

  // A private temporary file (created exclusively, mode 0600, in $TMPDIR or
  // /tmp) holding the content; its host path goes to `hostPath`.
  FsResult WriteTemporary(std::string_view content, std::string& hostPath);
  FsResult ReadHost(const std::string& hostPath, std::string& content) const;
  FsResult DeleteHost(const std::string& hostPath);

  const std::string& CurrentDir() const { return current_; }
  const std::string& Root() const { return root_; }

  // True for a name that names one file in the directory it is put in: not
  // empty, no separator, drive colon, wildcard or control character, not "." or "..".
  // Names taken from a record go through this before they are joined to a path.
  static bool IsPlainName(std::string_view name);
  // DOS wildcard match of one name against one pattern (8.3 fields, any case).
  static bool MatchesPattern(std::string_view name, std::string_view pattern);

  // Tests make writes fail part-way, as a full disk does: when this returns
  // true for a host path, the write stops after half its bytes with ENOSPC.
  std::function<bool(const std::string& hostPath)> failWrites;

 private:
  struct Split {
    std::string dir;   // host directory
    std::string name;  // last component as given ("" when the path ends in a separator)
  };
  std::optional<Split> SplitPath(std::string_view dosPath) const;
  FsResult Replace(std::string_view dosName, std::string_view head, bool keepTail);

  std::string current_;
  std::string root_;
};

}  // namespace quirno
