// Internal to the file system (platform/file_system.h): what its source files share; nothing else includes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "platform/text.h"

namespace quirno {

class DirectoryListings;

namespace file_system_internal {

// Names and messages.
using text::Upper;

inline std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// "NEWS.FRM" out of "C:\BBS\NEWS.FRM": what an error message calls the file.
inline std::string ShortName(std::string_view dosName) {
  const auto cut = dosName.find_last_of("\\/:");
  std::string_view n = cut == std::string_view::npos ? dosName : dosName.substr(cut + 1);
  return std::string(n.empty() ? dosName : n);
}

inline std::string Reason(int err) {
  std::string r = std::error_code(err, std::generic_category()).message();
  if (!r.empty() && r[0] >= 'A' && r[0] <= 'Z') r[0] = static_cast<char>(r[0] - 'A' + 'a');
  return r;
}

inline FsResult Failure(std::string_view dosName, int err) {
  return FsResult::Fail(ShortName(dosName) + ": " + Reason(err));
}
inline FsResult Failure(std::string_view dosName, std::string_view reason) {
  return FsResult::Fail(ShortName(dosName) + ": " + std::string(reason));
}

// Why SplitPath refused a name: a zero byte in it, or a drive that does not exist.
FsResult Unsplittable(std::string_view dosName);

// Lookups in any case (dos_names.cpp).
enum class Want { kRegular, kDirectory, kAnyPreferRegular };

struct Found {
  std::string name;
  struct stat st;
};

// The entry of `dir` that `name` names without regard to case: the exact
// spelling first, then the other spellings in name order.
std::optional<Found> FindIn(DirectoryListings& listings, const std::string& dir, std::string_view name, Want want,
                            int* error = nullptr);

// A listing's entry for a file of `st` (dos_names.cpp).
DirEntry MakeDirEntry(std::string name, const struct stat& st);

// Writing (durable_write.cpp).
constexpr std::size_t kCopyBuffer = 1 << 16;

// Writes all bytes at `at`, or stops half-way with ENOSPC when told to.
bool WriteAllAt(int fd, std::string_view data, off_t at, bool failHalfWay);

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// Quirno's own files (temp_files.cpp).
std::string TempDirectory();

// Names of Quirno's own files, each carrying the process id, so the start-up
// clean-up can tell a dead process's leftovers from a running one's:
//   .quirno-<pid>-<8 hex>.tmp   a save's new file, beside the file it replaces
//   .quirno-<pid>-<8 hex>.undo  the old bytes of a save in place
//   quirno-<pid>-<6 letters>    the preview's sample in the temporary directory
// A leading point keeps the first two out of every DOS listing.
enum class OwnKind { kTemporary, kUndo, kSample };
constexpr const char* kTempExt = ".tmp";
constexpr const char* kUndoExt = ".undo";

struct OwnName {
  pid_t pid;
  OwnKind kind;
};

std::optional<OwnName> ParseOwnName(std::string_view n);

// A file of our own naming, remembered for the signal path before it exists
// and removed when it goes out of scope unless Release says it is gone already
// or Keep says it must stay.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { Discard(); }

  // 0, or the reason the file could not be made.
  int Create(const std::string& dir, const char* ext, mode_t mode);
  int fd() const { return fd_; }
  int slot() const { return slot_; }
  const std::string& path() const { return path_; }
  int Close();
  void Discard();
  void Release();
  void Keep();

 private:
  int fd_ = -1;
  int slot_ = -1;
  std::string path_;
};

// Undo files (written in durable_write.cpp, read back in stale_files.cpp).

// The undo file of a save in place: this header, then from kUndoData on the
// old bytes that the save overwrites or cuts off, then the new bytes it writes.
//
// Why a kill never leaves a mix: the old and new bytes are written and synced
// first, then the header, synced again, so a header is only ever found with
// its bytes complete. The file is touched only after that. At any moment
// after a kill the file holds the old record, or the new one, or a mix with a
// complete undo file beside it; the next start (or the fatal-signal path,
// which cannot run for SIGKILL) puts the old bytes back and cuts the file to
// its old length, which may be done again after any later interruption. It
// does so only while every byte of the file is the old one's or the new
// one's and its length lies between theirs: anything else was written by a
// later save, which the old bytes must not undo. An undo file without its
// header belongs to a save that never touched the file and is simply removed.
constexpr char kUndoMagic[8] = {'Q', 'U', 'I', 'R', 'N', 'O', 'U', '2'};
constexpr off_t kUndoData = 8192;
struct UndoHeader {
  char magic[8];
  std::uint64_t dataOffset, length, size, dev, ino;
  std::uint64_t newOffset, newLength, newSize;  // the new bytes in the undo file; the file's length after the save
  std::uint32_t pathLength;
  std::uint64_t check;  // over the header (this field 0) and the path
};
static_assert(sizeof(UndoHeader) + 4096 <= kUndoData, "the header and the path fit before the data");

inline std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

}  // namespace file_system_internal
}  // namespace quirno
