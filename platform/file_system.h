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
#include <memory>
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

// What the start-up clean-up did.
struct StaleFiles {
  int removed = 0;   // leftovers of ended processes: temporary files, samples, undo files no longer needed
  int restored = 0;  // files put back to their old contents after a save in place was cut short
  std::vector<std::string> problems;  // undo files that could not be used, left where they are, with the reason
};

struct DirEntry {
  std::string name;  // as stored on disk
  bool isDirectory = false;
  std::uint8_t attributes = 0;  // dos_attr bits
  std::uint32_t size = 0;
  std::uint16_t dosTime = 0, dosDate = 0;  // packed as DOS packs them
};

class DirectoryListings;  // the names of directories looked into, kept while they stay unchanged

class FileSystem {
 public:
  // `currentDir` is the host directory that stands for the program's current
  // directory; `root` the host directory that "\" and "C:\" name.
  explicit FileSystem(std::string currentDir = ".", std::string root = "/");
  ~FileSystem();
  FileSystem(FileSystem&&) noexcept;
  FileSystem& operator=(FileSystem&&) noexcept;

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
  // List without the sizes, dates and read-only bits: names and kinds only,
  // which the directory read itself tells, so a directory of many thousand
  // names costs one read and no status of each file.
  std::vector<DirEntry> ListNames(std::string_view dosPattern, int* error = nullptr) const;

  // The host path of an existing regular file named without regard to case,
  // found only in the directory the name names (wildcards are plain characters here).
  std::optional<std::string> FindFile(std::string_view dosName) const;
  bool IsDirectory(std::string_view dosPath, int* error = nullptr) const;
  // The program's test that a path names a directory: "\", "/" and "C:\" name
  // roots; any other path ending in a separator or a colon names none; a last
  // component with wildcards matches when some match is a directory.
  bool NamesDirectory(std::string_view dosPath, int* error = nullptr) const;

  // Reads the first out.size() bytes of a file; missing bytes become zero.
  // On failure `out` is left as it was.
  FsResult ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const;
  // Writes the record over the start of the file (created if missing), keeping
  // any bytes after it, its holes, permissions, owner, other names and
  // extended attributes; a symbolic link is written through (a dangling one
  // creates its target). A new file is renamed over the old one when that
  // keeps all of these; otherwise the record is written in place after the
  // old bytes are kept in an undo file. Either way the file holds the old
  // record or the new one, never a mix, once the save has returned or the
  // process has ended on a caught signal; a save in place cut short by
  // SIGKILL or a power loss leaves its undo file, from which
  // RemoveStaleTempFiles puts the old record back at the next start.
  // Memory stays at a record and a small buffer, whatever the file's size.
  FsResult WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record);
  // Replaces a whole file with the content, chosen and made safe as WriteRecord
  // does (in place the file is cut to the content's length after it is written).
  FsResult WriteFile(std::string_view dosName, std::string_view content);
  // WriteFile for a host path taken exactly as given (relative to the
  // current directory, no case matching): a path typed at the shell. A character
  // device or a pipe there is written directly. Messages name the path as given.
  FsResult WriteHostFile(const std::string& hostPath, std::string_view content);
  FsResult Delete(std::string_view dosName);
  // Files that Quirno alone writes (NAME.SAV). The content goes to a new
  // private file beside the name, renamed over it: a symbolic link of that
  // name is replaced, never written through, and a directory, device or
  // other non-file of that name is left alone and named in the failure.
  FsResult WriteOwnFile(std::string_view dosName, std::string_view content);
  // Deletes such a file; anything but a regular file (a link among them) stays.
  FsResult DeleteOwnFile(std::string_view dosName);
  // Such a file found in any case: a regular file, not a link; nullopt else.
  std::optional<DirEntry> OwnFile(std::string_view dosName) const;
  // Makes the directory a path names, and every missing directory above it.
  // Fails for a path that NamesDirectory could never accept (empty, ending in
  // a separator or a colon, with wildcards) and on another drive.
  FsResult CreateDirectories(std::string_view dosPath);

  // A private temporary file (created exclusively, mode 0600, in $TMPDIR or
  // /tmp, named with the process id) holding the content; its host path goes
  // to `hostPath`. The signal path removes it until DeleteHost does.
  FsResult WriteTemporary(std::string_view content, std::string& hostPath);
  FsResult ReadHost(const std::string& hostPath, std::string& content) const;
  FsResult DeleteHost(const std::string& hostPath);

  // For start-up: removes the temporary files, samples and undo files that
  // Quirno processes which no longer exist left in the current directory and
  // in $TMPDIR (or /tmp), putting back first the old contents of any file
  // whose save in place was cut short and that still holds what that save
  // left (any other contents are a later save's, and the undo file is only
  // removed). Files of running processes, of other users and of any other
  // naming are left alone. Samples are looked for in $TMPDIR only.
  //
  // A save does the same, once per directory in this object's life, for the
  // directory it writes into and for the current and temporary directories
  // (where undo files are kept) before it touches its file.
  StaleFiles RemoveStaleTempFiles();
  // What those clean-ups before saves did since the last call.
  StaleFiles TakeSettled();

  // The names in a host directory, "." and ".." left out, in no particular
  // order. Kept from one call to the next while the directory is unchanged,
  // so that work on many files reads it once; a change made by anyone,
  // however soon after the last one, is seen. nullopt, with the system's error
  // number in `error`, when the directory cannot be read.
  std::optional<std::vector<std::string>> Listing(const std::string& hostDir, int* error = nullptr) const;

  // Saves from here to EndBatch leave the sync of the directories they rename
  // into to EndBatch, once each: N files in one directory cost N+1 syncs, not
  // 2N. Each file still holds its old bytes or its new ones whenever the
  // power goes; only which of them is known once EndBatch has returned.
  void BeginBatch() { ++batch_; }
  void EndBatch();

  const std::string& Root() const { return root_; }

  // How many times a directory was read, for tests of the work a command does.
  int DirectoryReads() const;
  // Tests stand in for a mount whose changes a watch may not all see (FUSE,
  // NFS): true for a host directory makes it one.
  void TreatAsUnwatched(std::function<bool(const std::string& hostDir)> unwatched);

  // True for a name that names one file in the directory it is put in: not
  // empty, no separator, drive colon, wildcard or control character, not "." or "..".
  // Names taken from a record go through this before they are joined to a path.
  static bool IsPlainName(std::string_view name);
  // DOS wildcard match of one name against one pattern (8.3 fields, any case).
  static bool MatchesPattern(std::string_view name, std::string_view pattern);

  // Tests make writes fail part-way, as a full disk does: when this returns
  // true for a host path, the write stops after half its bytes with ENOSPC.
  std::function<bool(const std::string& hostPath)> failWrites;
  // And make a file's sync fail with EIO, as a disk's write error does.
  std::function<bool(const std::string& hostPath)> failSyncs;

  // The durable steps of a save, reported as each is done, so tests can see
  // their order: bytes written to a file, a file synced, a file renamed (the
  // path it now has), a directory synced, a file removed.
  enum class Step { kWrite, kSync, kRename, kSyncDirectory, kRemove };
  std::function<void(Step, const std::string& hostPath)> recordSteps;

 private:
  struct Split {
    std::string dir;   // host directory
    std::string name;  // last component as given ("" when the path ends in a separator)
  };
  struct Target;  // the file a write goes to, found through links
  std::optional<Split> SplitPath(std::string_view dosPath) const;
  std::vector<DirEntry> Matching(std::string_view dosPattern, int* error, bool details) const;
  FsResult Resolve(std::string_view dosName, Target& t) const;
  FsResult Replace(const std::string& shown, const std::function<FsResult(Target&)>& resolve, std::string_view head,
                   bool keepTail);
  // nullopt when a new file could not take over all the old one has.
  std::optional<FsResult> ByRename(const std::string& shown, const Target& t, std::string_view head, bool keepTail);
  FsResult InPlace(const std::string& shown, const Target& t, std::string_view head, bool keepTail);
  void DropPendingUndo(const std::string& target);
  bool Sync(int fd, const std::string& hostPath) const;
  // Settles the dead processes' files of one directory, unless done already; true when a file was put back.
  bool SettleOnce(const std::string& dir);
  void Record(Step step, const std::string& hostPath) const {
    if (recordSteps) recordSteps(step, hostPath);
  }

  std::string current_;
  std::string root_;
  std::unique_ptr<DirectoryListings> listings_;
  std::vector<std::pair<std::string, int>> samples_;  // WriteTemporary's files and their own_temp_files slots
  // Undo files of saves in place whose old bytes could not be put back at
  // once, by target: a later save that succeeds makes them stale.
  std::vector<std::pair<std::string, std::string>> pendingUndo_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> settledDirs_;  // device and inode of each
  StaleFiles settled_;
  int batch_ = 0;
  std::vector<std::string> unsyncedDirs_;  // renamed into during the batch
};

}  // namespace quirno
