// What dead Quirno processes left: their files removed, saves in place they cut short put back.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/directory_listings.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/own_temp_files.h"

namespace quirno {
using namespace file_system_internal;
namespace {

// Only a process that is gone for certain: one of another user answers EPERM.
bool ProcessGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

bool PreadFully(int fd, char* buf, std::size_t n, off_t at) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, buf + done, n - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

// Whether the file still holds only what the save that made the undo file
// could have left: every byte the old one's or the new one's, its length
// between theirs.
bool StillAsLeft(int undo, int fd, off_t fileSize, const UndoHeader& h) {
  const auto oldSize = static_cast<off_t>(h.size), newSize = static_cast<off_t>(h.newSize);
  const auto keep = static_cast<off_t>(h.length), n = static_cast<off_t>(h.newLength);
  if (fileSize < std::min(oldSize, newSize) || fileSize > std::max(oldSize, newSize)) return false;
  const off_t end = std::min(fileSize, std::max(keep, n));
  constexpr off_t kChunk = 1 << 14;
  std::vector<char> now(kChunk), was(kChunk), will(kChunk);
  for (off_t at = 0; at < end; at += kChunk) {
    const off_t len = std::min(kChunk, end - at);
    const off_t oldLen = std::clamp<off_t>(keep - at, 0, len), newLen = std::clamp<off_t>(n - at, 0, len);
    if (!PreadFully(fd, now.data(), static_cast<std::size_t>(len), at) ||
        !PreadFully(undo, was.data(), static_cast<std::size_t>(oldLen), static_cast<off_t>(h.dataOffset) + at) ||
        !PreadFully(undo, will.data(), static_cast<std::size_t>(newLen), static_cast<off_t>(h.newOffset) + at))
      return false;
    for (off_t i = 0; i < len; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (!(i < oldLen && now[k] == was[k]) && !(i < newLen && now[k] == will[k])) return false;
    }
  }
  return true;
}

// Puts an interrupted save's old bytes back, or removes an undo file that is
// no longer needed; what it cannot do it reports and leaves.
void ApplyUndo(const std::string& path, StaleFiles& out) {
  const int u = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (u < 0) {
    out.problems.push_back(ShortName(path) + ": " + Reason(errno));
    return;
  }
  FdCloser closeU(u);
  struct stat ust {};
  UndoHeader h{};
  std::string target;
  bool complete = ::fstat(u, &ust) == 0 && S_ISREG(ust.st_mode) && ust.st_uid == ::geteuid() &&
                  ::pread(u, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) &&
                  std::memcmp(h.magic, kUndoMagic, sizeof h.magic) == 0 &&
                  h.dataOffset == static_cast<std::uint64_t>(kUndoData) && h.pathLength > 0 && h.pathLength < 4096 &&
                  h.length <= h.size && h.newOffset == h.dataOffset + h.length && h.newLength <= h.newSize &&
                  h.size < (std::uint64_t{1} << 62) && h.newSize < (std::uint64_t{1} << 62) &&
                  static_cast<std::uint64_t>(ust.st_size) >= h.newOffset + h.newLength;
  if (complete) {
    target.resize(h.pathLength);
    const std::uint64_t check = h.check;
    h.check = 0;
    complete = ::pread(u, target.data(), target.size(), sizeof h) == static_cast<ssize_t>(target.size()) &&
               target[0] == '/' && Checksum(std::string(reinterpret_cast<const char*>(&h), sizeof h) + target) == check;
  }
  if (!complete) {
    // Its save stopped before the file was touched.
    if (::unlink(path.c_str()) == 0) ++out.removed;
    return;
  }
  const std::string kept = "; its old contents are kept in " + path;
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    if (::unlink(path.c_str()) == 0) ++out.removed;  // the file is gone: nothing to put back into
    return;
  }
  if (fd < 0) {
    out.problems.push_back(ShortName(target) + ": " + Reason(errno) + kept);
    return;
  }
  FdCloser closeFd(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != h.dev ||
      static_cast<std::uint64_t>(st.st_ino) != h.ino) {
    out.problems.push_back(ShortName(target) + ": replaced since a save into it was cut short" + kept);
    return;
  }
  if (!StillAsLeft(u, fd, st.st_size, h)) {
    // Saved again since: the old bytes would undo that save.
    if (::unlink(path.c_str()) == 0) ++out.removed;
    return;
  }
  std::vector<char> buf(kCopyBuffer);
  if (!own_temp_files::PutBack(u, fd, kUndoData, static_cast<off_t>(h.length), static_cast<off_t>(h.size), buf.data(),
                               buf.size())) {
    out.problems.push_back(ShortName(target) + ": " + Reason(errno) + kept);
    return;
  }
  if (::unlink(path.c_str()) == 0) ++out.restored;
}

// Removes (or, for an undo file, settles) what dead Quirno processes of this
// user left in one directory: saves' files and undo files anywhere, samples
// only in the temporary directory, where Quirno makes them.
//
// The read is the listing the lookups that follow use: one read of each
// directory serves the clean-up and the command.
// The temporary directory, which nothing else looks into and other programs
// keep busy, is read without a listing kept (`keep` false).
void SettleDirectory(DirectoryListings& listings, const std::string& dir, bool samples, bool keep, StaleFiles& out) {
  std::vector<std::pair<std::string, OwnName>> found;
  listings.ForEach(
      dir,
      [&](std::string_view n, unsigned char) {
        const auto own = ParseOwnName(n);
        if (!own || (own->kind == OwnKind::kSample && !samples)) return;
        found.emplace_back(std::string(n), *own);
      },
      keep);
  for (const auto& [name, own] : found) {
    if (!ProcessGone(own.pid)) continue;
    const std::string path = Join(dir, name);
    // Only our own regular files: a name like ours that someone else put
    // there is left alone.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (own.kind == OwnKind::kUndo) {
      ApplyUndo(path, out);
    } else if (::unlink(path.c_str()) == 0) {
      ++out.removed;
    }
  }
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> DirectoryId(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::pair{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

bool FileSystem::SettleOnce(const std::string& dir) {
  const auto id = DirectoryId(dir);
  if (!id || std::find(settledDirs_.begin(), settledDirs_.end(), *id) != settledDirs_.end()) return false;
  settledDirs_.push_back(*id);
  const int before = settled_.restored;
  const bool temp = id == DirectoryId(TempDirectory());
  SettleDirectory(*listings_, dir, temp, !temp || id == DirectoryId(current_), settled_);
  return settled_.restored > before;
}

StaleFiles FileSystem::TakeSettled() { return std::exchange(settled_, StaleFiles{}); }

StaleFiles FileSystem::RemoveStaleTempFiles() {
  StaleFiles out;
  const std::string tmp = TempDirectory();
  const auto here = DirectoryId(current_), temp = DirectoryId(tmp);
  SettleDirectory(*listings_, current_, here && here == temp, true, out);
  if (!here || here != temp) SettleDirectory(*listings_, tmp, true, false, out);
  for (const auto& id : {here, temp}) {
    if (id && std::find(settledDirs_.begin(), settledDirs_.end(), *id) == settledDirs_.end())
      settledDirs_.push_back(*id);
  }
  return out;
}

}  // namespace quirno
