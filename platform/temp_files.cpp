// Quirno's own temporary files: their names, a save's scratch file, the preview's samples.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/own_temp_files.h"

namespace quirno {
namespace file_system_internal {
namespace {

// The process id goes into the name so that ParseOwnName can later tell whose file it is: process
// 1234 gets ".quirno-1234-" for a save's files and "quirno-1234-" for samples.
std::string OwnPrefix(bool hidden) { return (hidden ? ".quirno-" : "quirno-") + std::to_string(::getpid()) + "-"; }

}  // namespace

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  // A TMPDIR set to nothing counts as unset.
  return env && *env ? env : "/tmp";
}

// Takes only names of exactly the forms made below, since the clean-up of dead processes' files
// picks what it unlinks by this answer.
std::optional<OwnName> ParseOwnName(std::string_view n) {
  const bool hidden = !n.empty() && n[0] == '.';
  if (hidden) n.remove_prefix(1);
  if (n.substr(0, 7) != "quirno-") return std::nullopt;
  n.remove_prefix(7);
  std::size_t digits = 0;
  long long pid = 0;
  // Ten digits hold the largest id accepted, 2147483647, and cannot overflow a long long; an
  // eleventh digit then fails the test for '-'.
  while (digits < n.size() && n[digits] >= '0' && n[digits] <= '9' && digits < 10) {
    pid = pid * 10 + (n[digits] - '0');
    ++digits;
  }
  // A leading zero is refused because std::to_string writes none for a process id.
  if (digits == 0 || n[0] == '0' || digits >= n.size() || n[digits] != '-' || pid > 0x7fffffff) return std::nullopt;
  n.remove_prefix(digits + 1);
  auto all = [](std::string_view s, auto pred) { return std::all_of(s.begin(), s.end(), pred); };
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto p = static_cast<pid_t>(pid);
  if (hidden && n.size() == 8 + 4 && n.substr(8) == kTempExt && all(n.substr(0, 8), hex))
    return OwnName{p, OwnKind::kTemporary};
  if (hidden && n.size() == 8 + 5 && n.substr(8) == kUndoExt && all(n.substr(0, 8), hex))
    return OwnName{p, OwnKind::kUndo};
  // Six characters are what mkostemp puts in place of the X's in WriteTemporary.
  if (!hidden && n.size() == 6 && all(n, alnum)) return OwnName{p, OwnKind::kSample};
  return std::nullopt;
}

// Returns 0 or an errno value. Only a name already taken is worth another try; any other error
// would come back the same.
int ScratchFile::Create(const std::string& dir, const char* ext, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The kernel's random bytes, a system call each: a std::random_device
    // made for every file cost a sixth of a batch's time.
    unsigned value = 0;
    // GRND_NONBLOCK fails rather than waits while the kernel's pool is not ready. The mixture used
    // then may be guessable or repeat, but O_EXCL is what keeps two files from sharing a name.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
      value = static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(attempt) * 40503u ^
              static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char tag[16];
    // Padded to eight digits, as ParseOwnName demands: 0x1f becomes "0000001f".
    std::snprintf(tag, sizeof tag, "%08x", value);
    std::string path = Join(dir, OwnPrefix(true) + tag + ext);
    // Remembered before it is created, so the file never exists without being on the list.
    const int slot = own_temp_files::Remember(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      fd_ = fd;
      slot_ = slot;
      path_ = std::move(path);
      return 0;
    }
    // Kept before Forget, which may change errno.
    const int err = errno;
    own_temp_files::Forget(slot);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// A second call finds -1, does nothing and returns 0.
int ScratchFile::Close() {
  const int r = fd_ >= 0 ? ::close(fd_) : 0;
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

void ScratchFile::Discard() {
  Close();
  // Empty after Keep or an earlier Discard: the file is no longer this object's to remove.
  if (path_.empty()) return;
  own_temp_files::Disarm(slot_);
  ::unlink(path_.c_str());
  Release();
}

// Gives up the slot and the path; the file on disk is not touched.
void ScratchFile::Release() {
  own_temp_files::Forget(slot_);
  slot_ = -1;
  path_.clear();
}

void ScratchFile::Keep() {
  Close();
  Release();
}

}  // namespace file_system_internal

using namespace file_system_internal;
namespace {

// Appends to `out`; on false, errno holds the reason and `out` may hold part of the data.
bool ReadAll(int fd, std::string& out) {
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

FsResult FileSystem::WriteTemporary(std::string_view content, std::string& hostPath) {
  std::string path = Join(TempDirectory(), OwnPrefix(false) + "XXXXXX");
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // O_EXCL and mode 0600
  if (fd < 0) return Failure("temporary file", errno);
  // Only now is the name known: mkostemp has written it into `path`.
  const int slot = own_temp_files::Remember(path);
  auto fail = [&](int err) {
    ::unlink(path.c_str());
    own_temp_files::Forget(slot);
    return Failure("temporary file", err);
  };
  if (!WriteAllAt(fd, content, 0, failWrites && failWrites(path))) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  // No second close after a failed one: on Linux the descriptor is already released.
  if (::close(fd) != 0) return fail(errno);
  samples_.emplace_back(path, slot);
  hostPath = path;
  return FsResult::Ok();
}

FsResult FileSystem::ReadHost(const std::string& hostPath, std::string& content) const {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer.
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failure(hostPath, errno);
  std::string data;
  const bool ok = ReadAll(fd, data);
  const int err = errno;
  ::close(fd);
  if (!ok) return Failure(hostPath, err);
  // Replaced only after a complete read; a failure leaves the caller's string as it was.
  content = std::move(data);
  return FsResult::Ok();
}

FsResult FileSystem::DeleteHost(const std::string& hostPath) {
  const int err = ::unlink(hostPath.c_str()) == 0 ? 0 : errno;
  // A file already gone is dropped from samples_ too, though ENOENT is still reported; after other
  // errors the entry stays.
  if (err == 0 || err == ENOENT) {
    std::erase_if(samples_, [&](const std::pair<std::string, int>& s) {
      if (s.first != hostPath) return false;
      own_temp_files::Forget(s.second);
      return true;
    });
  }
  if (err) return Failure(hostPath, err);
  return FsResult::Ok();
}

}  // namespace quirno
