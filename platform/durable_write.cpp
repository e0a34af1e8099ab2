// Record reads and whole-file saves that leave the old bytes or the new ones, never a mix.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/directory_listings.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"
#include "platform/own_temp_files.h"

namespace quirno {
namespace file_system_internal {

bool WriteAllAt(int fd, std::string_view data, off_t at, bool failHalfWay) {
  const std::size_t limit = failHalfWay ? data.size() / 2 : data.size();
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::pwrite(fd, data.data() + done, limit - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (failHalfWay) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

}  // namespace file_system_internal

using namespace file_system_internal;
namespace {

std::string DirName(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Failure for a file named as the message should name it, not by its short name.
FsResult Named(const std::string& shown, int err) { return FsResult::Fail(shown + ": " + Reason(err)); }
FsResult Named(const std::string& shown, std::string_view reason) {
  return FsResult::Fail(shown + ": " + std::string(reason));
}

// Copies bytes [from, end) of `in` to `out` at `to`: in the kernel where it
// can, else through the buffer.
bool CopyExtent(int in, off_t from, off_t end, int out, off_t to, std::vector<char>& buf) {
  bool inKernel = true;
  while (from < end) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(end - from, off_t{1} << 30));
    ssize_t n;
    if (inKernel) {
      loff_t inAt = from, outAt = to;
      n = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        inKernel = false;
        continue;
      }
    } else {
      n = ::pread(in, buf.data(), std::min(want, buf.size()), from);
      if (n > 0 && !WriteAllAt(out, {buf.data(), static_cast<std::size_t>(n)}, to, false)) return false;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;  // the file got shorter meanwhile: the caller's length stands
    from += n;
    to += n;
  }
  return true;
}

// Copies the data of `in` between `from` and `end` to `out`, each byte moved
// by `shift`. Holes are skipped, so they stay holes once the caller sets the
// length of `out`.
bool CopyData(int in, off_t from, off_t end, int out, off_t shift, std::vector<char>& buf) {
  off_t at = from;
  while (at < end) {
    off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return true;  // nothing but a hole up to the end
      if (errno != EINVAL && errno != EOPNOTSUPP) return false;
      data = at;  // holes are not reported here: all of it is data
    }
    if (data >= end) return true;
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    if (!CopyExtent(in, data, hole, out, data + shift, buf)) return false;
    at = hole;
  }
  return true;
}

bool SyncDirectory(const std::string& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

// An advisory lock, waited for two seconds at most: Quirno holds one across
// a single read or write in place, and a stranger's lock must not hang the
// program. False when it is still held by then; a file system that keeps no
// locks counts as unlocked.
bool LockBriefly(int fd, int op) {
  for (int tries = 0; tries < 200;) {
    if (::flock(fd, op | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    ::poll(nullptr, 0, 10);
    ++tries;
  }
  return false;
}

FsResult HeldByAnother(const std::string& shown, const char* what) {
  return FsResult::Fail(shown + " is being written by another program: not " + what);
}

// An absolute name for the undo header, which the next start reads from
// wherever it runs.
std::optional<std::string> AbsolutePath(const std::string& path) {
  char* dir = ::realpath(DirName(path).c_str(), nullptr);
  if (!dir) return std::nullopt;
  const auto slash = path.rfind('/');
  std::string out = Join(dir, slash == std::string::npos ? path : path.substr(slash + 1));
  std::free(dir);
  return out;
}

// A symbolic link named `name` in any case that points nowhere (FindIn, which
// follows links, does not see it).
std::optional<std::string> FindDanglingLink(DirectoryListings& listings, const std::string& dir,
                                            std::string_view name) {
  struct stat st {};
  if (::lstat(Join(dir, name).c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return Join(dir, name);
    return std::nullopt;
  }
  for (const std::string& n : listings.Spellings(dir, name).value_or(std::vector<std::string>{})) {
    if (::lstat(Join(dir, n).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return Join(dir, n);
  }
  return std::nullopt;
}

// Where a chain of symbolic links ends: the file it names, existing or not.
std::optional<std::string> LinkEnd(std::string path, int& err) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      err = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n < 0 || n == static_cast<ssize_t>(sizeof buf)) {
      err = n < 0 ? errno : ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : Join(DirName(path), link);
  }
  err = ELOOP;
  return std::nullopt;
}

// Gives the new file the old one's extended attributes (access lists among
// them); false when one cannot be copied, so that replacing would lose it.
bool CopyAttributes(const std::string& from, int to) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  if (size == 0) return true;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size < 0) return false;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    const ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
    if (n < 0) return false;
    value.resize(static_cast<std::size_t>(n));
    const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
  }
  return true;
}

}  // namespace

FsResult FileSystem::ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  const auto f = sp->name.empty() ? std::nullopt : FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  if (!S_ISREG(f->st.st_mode)) return Failure(dosName, "not a regular file");
  const int fd = ::open(Join(sp->dir, f->name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failure(dosName, errno);
  if (!LockBriefly(fd, LOCK_SH)) {  // a save in place holds the file meanwhile
    ::close(fd);
    return HeldByAnother(ShortName(dosName), "read");
  }
  std::vector<std::uint8_t> buf(out.size(), 0);
  std::size_t done = 0;
  while (done < buf.size()) {
    const ssize_t n = ::read(fd, buf.data() + done, buf.size() - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Failure(dosName, err);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::copy(buf.begin(), buf.end(), out.begin());
  return FsResult::Ok();
}

struct FileSystem::Target {
  std::string path;
  bool exists = false;
  struct stat st {};
};

FsResult FileSystem::Resolve(std::string_view dosName, Target& t) const {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  if (!IsPlainName(sp->name)) return Failure(dosName, "invalid file name");
  std::string named = Join(sp->dir, sp->name);
  if (const auto f = FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular)) {
    if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
    if (!S_ISREG(f->st.st_mode)) return Failure(dosName, "not a regular file");
    named = Join(sp->dir, f->name);
  } else if (auto link = FindDanglingLink(*listings_, sp->dir, sp->name)) {
    named = std::move(*link);  // the file it names is created
  }
  // The bytes go to the file at the end of any links, so a link stays a link.
  int err = 0;
  auto end = LinkEnd(named, err);
  if (!end) return Failure(dosName, err);
  t.path = std::move(*end);
  t.exists = false;
  if (::stat(t.path.c_str(), &t.st) == 0) {
    if (S_ISDIR(t.st.st_mode)) return Failure(dosName, EISDIR);
    if (!S_ISREG(t.st.st_mode)) return Failure(dosName, "not a regular file");
    t.exists = true;
  } else if (errno != ENOENT) {
    return Failure(dosName, errno);
  }
  return FsResult::Ok();
}

FsResult FileSystem::Replace(const std::string& shown, const std::function<FsResult(Target&)>& resolve,
                             std::string_view head, bool keepTail) {
  Target t;
  if (FsResult r = resolve(t); !r) return r;
  // Leftovers of dead runs go first: an undo file among them may put this
  // very file back, and must not later undo this save.
  bool putBack = SettleOnce(current_);
  putBack = SettleOnce(TempDirectory()) || putBack;
  putBack = SettleOnce(DirName(t.path)) || putBack;
  if (putBack) {
    if (FsResult r = resolve(t); !r) return r;
  }
  if (t.exists) {
    // The file itself must be writable, as it would be for writing in place.
    const int probe = ::open(t.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) return Named(shown, errno);
    ::close(probe);
  }
  // As vim's backupcopy=auto: a new file renamed over the old one only when it
  // can take over everything the old one had; other names of the file,
  // another user's ownership or a directory we may not write in are kept by
  // writing in place.
  std::optional<FsResult> r;
  if (!t.exists || (t.st.st_nlink == 1 && t.st.st_uid == ::geteuid())) r = ByRename(shown, t, head, keepTail);
  if (!r) r = InPlace(shown, t, head, keepTail);
  if (*r) DropPendingUndo(t.path);
  return *r;
}

std::optional<FsResult> FileSystem::ByRename(const std::string& shown, const Target& t, std::string_view head,
                                             bool keepTail) {
  const std::string dir = DirName(t.path);
  ScratchFile temp;
  if (const int err = temp.Create(dir, kTempExt, t.exists ? 0600 : 0666)) {
    if (t.exists && (err == EACCES || err == EPERM)) return std::nullopt;
    return Named(shown, err);
  }
  const int fd = temp.fd();
  auto fail = [&](int err) { return Named(shown, err); };  // temp goes with its scope
  // Another program writing the old file keeps it until it is done, as a
  // save in place would; Quirno's readers wait for the rename.
  int held = -1;
  if (t.exists) held = ::open(t.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  FdCloser closeHeld(held);
  if (held >= 0 && !LockBriefly(held, LOCK_EX)) return HeldByAnother(shown, "written");
  if (t.exists) {
    // Only a group we belong to can be given; without it, or without the
    // old file's attributes, the new file would lose something.
    if (::fchown(fd, static_cast<uid_t>(-1), t.st.st_gid) != 0) return std::nullopt;
    if (::fchmod(fd, t.st.st_mode & 07777) != 0) return std::nullopt;
    if (!CopyAttributes(t.path, fd)) return std::nullopt;
  }
  if (!WriteAllAt(fd, head, 0, failWrites && failWrites(t.path))) return fail(errno);
  const off_t size = t.exists ? t.st.st_size : 0;
  const auto n = static_cast<off_t>(head.size());
  if (keepTail && size > n) {
    const int in = ::open(t.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) return fail(errno);
    FdCloser closeIn(in);
    std::vector<char> buf(kCopyBuffer);
    if (!CopyData(in, n, size, fd, 0, buf)) return fail(errno);
    if (::ftruncate(fd, size) != 0) return fail(errno);  // the holes at the end
  }
  Record(Step::kWrite, temp.path());
  if (!Sync(fd, temp.path())) return fail(errno);
  Record(Step::kSync, temp.path());
  if (const int err = temp.Close()) return fail(err);
  if (::rename(temp.path().c_str(), t.path.c_str()) != 0) return fail(errno);
  temp.Release();
  Record(Step::kRename, t.path);
  if (batch_ > 0) {
    if (std::find(unsyncedDirs_.begin(), unsyncedDirs_.end(), dir) == unsyncedDirs_.end()) unsyncedDirs_.push_back(dir);
  } else if (SyncDirectory(dir)) {
    Record(Step::kSyncDirectory, dir);
  }
  return FsResult::Ok();
}

FsResult FileSystem::InPlace(const std::string& shown, const Target& t, std::string_view head, bool keepTail) {
  const int fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Named(shown, errno);
  FdCloser closeFd(fd);
  // Held from before its size is taken until the new bytes are written:
  // Quirno's readers wait for the write, none of them sees a mix, and
  // another program's write is never mixed into it.
  if (!LockBriefly(fd, LOCK_EX)) return HeldByAnother(shown, "written");
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Named(shown, errno);
  if (!S_ISREG(st.st_mode)) return Named(shown, "not a regular file");
  const auto n = static_cast<off_t>(head.size());
  // The old bytes the write overwrites or, for a whole file, cuts off.
  const off_t keep = keepTail ? std::min(n, st.st_size) : st.st_size;
  const auto target = AbsolutePath(t.path);
  if (!target) return Named(shown, errno);
  if (target->size() >= 4096) return Named(shown, ENAMETOOLONG);

  // The undo file goes where the next start looks: the current directory,
  // or the temporary directory when this one is read-only.
  ScratchFile undo;
  int err = undo.Create(current_, kUndoExt, 0600);
  std::string undoDir = current_;
  if (err == EACCES || err == EPERM || err == EROFS) {
    undoDir = TempDirectory();
    err = undo.Create(undoDir, kUndoExt, 0600);
    // The failure is the temporary directory's, not the file's.
    if (err) return Named(shown, "its old contents cannot be kept in " + undoDir + ": " + Reason(err));
  }
  if (err) return Named(shown, err);
  std::vector<char> buf(kCopyBuffer);
  const int u = undo.fd();
  const off_t newAt = kUndoData + keep;
  if (!CopyData(fd, 0, keep, u, kUndoData, buf) || ::ftruncate(u, newAt) != 0 || !WriteAllAt(u, head, newAt, false))
    return Named(shown, errno);
  Record(Step::kWrite, undo.path());
  if (!Sync(u, undo.path())) return Named(shown, errno);
  Record(Step::kSync, undo.path());
  UndoHeader h;
  std::memset(&h, 0, sizeof h);  // padding too: the checksum covers it
  std::memcpy(h.magic, kUndoMagic, sizeof h.magic);
  h.dataOffset = static_cast<std::uint64_t>(kUndoData);
  h.length = static_cast<std::uint64_t>(keep);
  h.size = static_cast<std::uint64_t>(st.st_size);
  h.dev = static_cast<std::uint64_t>(st.st_dev);
  h.ino = static_cast<std::uint64_t>(st.st_ino);
  h.newOffset = static_cast<std::uint64_t>(newAt);
  h.newLength = static_cast<std::uint64_t>(n);
  h.newSize = static_cast<std::uint64_t>(keepTail ? std::max(n, st.st_size) : n);
  h.pathLength = static_cast<std::uint32_t>(target->size());
  std::string header(reinterpret_cast<const char*>(&h), sizeof h);
  header += *target;
  h.check = Checksum(header);
  header.replace(0, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
  if (!WriteAllAt(u, header, 0, false)) return Named(shown, errno);
  Record(Step::kWrite, undo.path());
  if (!Sync(u, undo.path())) return Named(shown, errno);
  Record(Step::kSync, undo.path());
  if (SyncDirectory(undoDir)) Record(Step::kSyncDirectory, undoDir);
  own_temp_files::Arm(undo.slot(), *target, kUndoData, keep, st.st_size);

  bool written = WriteAllAt(fd, head, 0, failWrites && failWrites(t.path)) && (keepTail || ::ftruncate(fd, n) == 0);
  if (written) {
    Record(Step::kWrite, t.path);
    written = Sync(fd, t.path);
  }
  if (written) {
    Record(Step::kSync, t.path);
    ::flock(fd, LOCK_UN);
    const std::string undoPath = undo.path();
    undo.Discard();
    Record(Step::kRemove, undoPath);
    return FsResult::Ok();
  }
  err = errno;
  if (own_temp_files::PutBack(u, fd, kUndoData, keep, st.st_size, buf.data(), buf.size())) return Named(shown, err);
  // The old bytes stay in the undo file; the next start puts them back unless
  // a later save here succeeds first.
  pendingUndo_.emplace_back(t.path, undo.path());
  undo.Keep();
  return Named(shown, Reason(err) + "; the old contents are put back at the next start");
}

bool FileSystem::Sync(int fd, const std::string& hostPath) const {
  if (failSyncs && failSyncs(hostPath)) {
    errno = EIO;
    return false;
  }
  return ::fsync(fd) == 0;
}

void FileSystem::EndBatch() {
  if (batch_ > 0 && --batch_ > 0) return;
  for (const std::string& dir : std::exchange(unsyncedDirs_, {})) {
    if (SyncDirectory(dir)) Record(Step::kSyncDirectory, dir);
  }
}

void FileSystem::DropPendingUndo(const std::string& target) {
  std::erase_if(pendingUndo_, [&](const std::pair<std::string, std::string>& p) {
    if (p.first != target) return false;
    ::unlink(p.second.c_str());
    return true;
  });
}

FsResult FileSystem::WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record) {
  return Replace(
      ShortName(dosName), [&](Target& t) { return Resolve(dosName, t); },
      {reinterpret_cast<const char*>(record.data()), record.size()}, true);
}

FsResult FileSystem::WriteFile(std::string_view dosName, std::string_view content) {
  return Replace(
      ShortName(dosName), [&](Target& t) { return Resolve(dosName, t); }, content, false);
}

FsResult FileSystem::WriteHostFile(const std::string& hostPath, std::string_view content) {
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return Named(hostPath, "invalid file name");
  const std::string path = hostPath[0] == '/' ? hostPath : Join(current_, hostPath);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    // A device or a pipe has no old contents to keep: the bytes go straight in.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Named(hostPath, errno);
    FdCloser closeFd(fd);
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return Named(hostPath, w < 0 ? errno : EIO);
      done += static_cast<std::size_t>(w);
    }
    return FsResult::Ok();
  }
  return Replace(
      hostPath,
      [&](Target& t) {
        const auto slash = path.rfind('/');
        const std::string name = path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return Named(hostPath, EISDIR);
        // The bytes go to the file at the end of any links, so a link stays a link.
        int err = 0;
        auto end = LinkEnd(path, err);
        if (!end) return Named(hostPath, err);
        t.path = std::move(*end);
        t.exists = false;
        if (::stat(t.path.c_str(), &t.st) == 0) {
          if (S_ISDIR(t.st.st_mode)) return Named(hostPath, EISDIR);
          if (!S_ISREG(t.st.st_mode)) return Named(hostPath, "not a regular file");
          t.exists = true;
        } else if (errno != ENOENT) {
          return Named(hostPath, errno);
        } else {
          struct stat dst {};
          if (::stat(DirName(t.path).c_str(), &dst) != 0) return Named(hostPath, errno);
          if (!S_ISDIR(dst.st_mode)) return Named(hostPath, ENOTDIR);
        }
        return FsResult::Ok();
      },
      content, false);
}

}  // namespace quirno
