// DOS names on the host, and record and file writes that never leave a mix.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <system_error>
#include <unordered_map>

#include "platform/own_temp_files.h"

namespace quirno {
namespace {


bool IsSeparator(char c) { return c == '\\' || c == '/'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

std::string DirName(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// "NEWS.FRM" out of "C:\BBS\NEWS.FRM": what an error message calls the file.
std::string ShortName(std::string_view dosName) {
  const auto cut = dosName.find_last_of("\\/:");
  std::string_view n = cut == std::string_view::npos ? dosName : dosName.substr(cut + 1);
  return std::string(n.empty() ? dosName : n);
}

std::string Reason(int err) {
  std::string r = std::error_code(err, std::generic_category()).message();
  if (!r.empty() && r[0] >= 'A' && r[0] <= 'Z') r[0] = static_cast<char>(r[0] - 'A' + 'a');
  return r;
}

FsResult Failure(std::string_view dosName, int err) {
  return FsResult::Fail(ShortName(dosName) + ": " + Reason(err));
}
FsResult Failure(std::string_view dosName, std::string_view reason) {
  return FsResult::Fail(ShortName(dosName) + ": " + std::string(reason));
}
// The same, for a file named as the message should name it.
FsResult Named(const std::string& shown, int err) { return FsResult::Fail(shown + ": " + Reason(err)); }
FsResult Named(const std::string& shown, std::string_view reason) {
  return FsResult::Fail(shown + ": " + std::string(reason));
}

}  // namespace

// The names of the directories that lookups look into, kept so that finding
// a name in any case costs two system calls instead of a read of the whole
// directory (which made creating N files in one directory cost N reads of it).
//
// A kept listing must never hide a change: not one that another program made
// between two commands of the long-lived full-screen program, not one made in
// the same clock tick as the listing was read. A directory's timestamps
// cannot show the latter: they move in ticks of the kernel's coarse clock (or
// whole seconds, on some file systems), so two changes in one tick leave them
// as one. So listings are kept only where the kernel reports each change: an
// inotify watch, set before the directory is read, queues every name that is
// created, renamed or removed in it, Quirno's own among them, and every
// lookup first applies what is queued; a lost queue drops every listing. The
// timestamps (change and modification time, to the nanosecond) are compared
// as well, for the changes a watch does not see (another machine's, on a
// network file system): a directory whose stamps moved while nothing was
// queued is read again. Where no watch can be had, nothing is kept and every
// lookup reads the directory.
class DirectoryListings {
 public:
  DirectoryListings() = default;
  DirectoryListings(const DirectoryListings&) = delete;
  DirectoryListings& operator=(const DirectoryListings&) = delete;
  ~DirectoryListings() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The names of `dir` that are `name` in another case, sorted; nullopt (errno
  // set) when the directory cannot be read.
  std::optional<std::vector<std::string>> Spellings(const std::string& dir, std::string_view name) {
    std::vector<std::string> out;
    if (const Listing* l = Current(dir, false)) {
      if (const auto it = l->byKey.find(Key(name)); it != l->byKey.end()) {
        for (const std::string& n : it->second) {
          if (n != name) out.push_back(n);
        }
      }
    } else if (!ReadNames(dir, nullptr, [&](std::string_view n) {
                 if (n != name && SameName(n, name)) out.emplace_back(n);
               })) {
      return std::nullopt;
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::optional<std::vector<std::string>> Names(const std::string& dir) {
    std::vector<std::string> out;
    if (const Listing* l = Current(dir, true)) {
      for (const auto& [key, names] : l->byKey) out.insert(out.end(), names.begin(), names.end());
    } else if (!ReadNames(dir, nullptr, [&](std::string_view n) { out.emplace_back(n); })) {
      return std::nullopt;
    }
    return out;
  }

 private:
  struct Id {
    dev_t dev;
    ino_t ino;
    bool operator==(const Id&) const = default;
  };
  struct IdHash {
    std::size_t operator()(const Id& id) const {
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.ino) * 1000003u ^ id.dev);
    }
  };
  struct Listing {
    struct timespec mtime {}, ctime {};
    bool queued = false;  // changes were applied since the stamps were taken
    std::unordered_map<std::string, std::vector<std::string>> byKey;  // upper case -> the spellings there
  };
  static constexpr std::size_t kMaxListings = 64;
  static constexpr std::uint32_t kWatched =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

  static std::string Key(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = Upper(c);
    return k;
  }
  static bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }

  // Every name but "." and ".."; `dirStat` gets the directory's status as
  // it was before the first name was read.
  template <typename Each>
  static bool ReadNames(const std::string& dir, struct stat* dirStat, Each each) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    if (dirStat && ::fstat(::dirfd(d), dirStat) != 0) {
      const int err = errno;
      ::closedir(d);
      errno = err;
      return false;
    }
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") each(n);
    }
    ::closedir(d);
    return true;
  }

  // The kept listing of `dir`, brought up to date or read afresh; nullptr
  // when none can be kept. A single lookup in a large directory costs less
  // as a plain search, so unless `keep` a listing is made at the second
  // search of one directory in a row.
  const Listing* Current(const std::string& dir, bool keep) {
    if (fd_ == kNotOpened) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return nullptr;
    TakeQueued();
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const Id id{st.st_dev, st.st_ino};
    if (const auto it = listings_.find(id); it != listings_.end()) {
      Listing& l = it->second;
      if (l.queued || (SameTime(l.mtime, st.st_mtim) && SameTime(l.ctime, st.st_ctim))) {
        l.mtime = st.st_mtim;
        l.ctime = st.st_ctim;
        l.queued = false;
        return &l;
      }
      listings_.erase(it);  // changed unseen by the watch: read again
    }
    if (!keep && !(searched_ && *searched_ == id)) {
      searched_ = id;
      return nullptr;
    }
    if (listings_.size() >= kMaxListings) Forget();
    const int wd = ::inotify_add_watch(fd_, dir.c_str(), kWatched);
    if (wd < 0) return nullptr;
    Listing l;
    struct stat now {};
    const bool read = ReadNames(dir, &now, [&](std::string_view n) { l.byKey[Key(n)].emplace_back(n); });
    if (!read || now.st_dev != id.dev || now.st_ino != id.ino) {
      if (!watched_.contains(wd)) ::inotify_rm_watch(fd_, wd);
      return nullptr;
    }
    l.mtime = now.st_mtim;
    l.ctime = now.st_ctim;
    if (const auto w = watched_.find(wd); w != watched_.end() && !(w->second == id)) listings_.erase(w->second);
    watched_[wd] = id;
    return &(listings_[id] = std::move(l));
  }

  // Applies the changes the watches queued.
  void TakeQueued() {
    alignas(struct inotify_event) char buf[16384];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        struct inotify_event e {};
        std::memcpy(&e, buf + at, sizeof e);
        const char* name = buf + at + sizeof e;
        at += static_cast<ssize_t>(sizeof e + e.len);
        if (e.mask & IN_Q_OVERFLOW) {
          listings_.clear();  // changes were lost: read everything again
          continue;
        }
        const auto w = watched_.find(e.wd);
        if (w == watched_.end()) continue;
        if (e.mask & IN_IGNORED) {
          listings_.erase(w->second);
          watched_.erase(w);
          continue;
        }
        const auto it = listings_.find(w->second);
        if (it == listings_.end()) continue;
        if (e.mask & (IN_DELETE_SELF | IN_UNMOUNT)) {
          listings_.erase(it);
          continue;
        }
        Listing& l = it->second;
        l.queued = true;
        if (e.len == 0) continue;
        const std::string_view changed(name, ::strnlen(name, e.len));
        std::vector<std::string>& names = l.byKey[Key(changed)];
        const auto found = std::find(names.begin(), names.end(), changed);
        if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
          if (found == names.end()) names.emplace_back(changed);
        } else if (found != names.end()) {
          names.erase(found);
        }
      }
    }
  }

  void Forget() {
    for (const auto& [wd, id] : watched_) ::inotify_rm_watch(fd_, wd);
    watched_.clear();
    listings_.clear();
  }

  static constexpr int kNotOpened = -2;
  int fd_ = kNotOpened;
  std::unordered_map<Id, Listing, IdHash> listings_;
  std::unordered_map<int, Id> watched_;  // watch descriptor -> its directory
  std::optional<Id> searched_;  // the directory of the last plain search
};

namespace {

enum class Want { kRegular, kDirectory, kAnyPreferRegular };

bool Fits(const struct stat& st, Want want) {
  switch (want) {
    case Want::kRegular:
      return S_ISREG(st.st_mode);
    case Want::kDirectory:
      return S_ISDIR(st.st_mode);
    case Want::kAnyPreferRegular:
      return true;
  }
  return false;
}

struct Found {
  std::string name;
  struct stat st;
};

// The entry of `dir` that `name` names without regard to case: the exact
// spelling first, then the other spellings in name order.
std::optional<Found> FindIn(DirectoryListings& listings, const std::string& dir, std::string_view name, Want want,
                            int* error = nullptr) {
  struct stat st {};
  std::optional<Found> exact;
  if (::stat(Join(dir, name).c_str(), &st) == 0) {
    exact = Found{std::string(name), st};
    if (want != Want::kAnyPreferRegular ? Fits(st, want) : S_ISREG(st.st_mode)) return exact;
  } else if (errno != ENOENT && errno != ENOTDIR && error) {
    *error = errno;
  }
  if (name == "." || name == "..") {
    if (exact && Fits(exact->st, want)) return exact;
    return std::nullopt;
  }
  std::vector<Found> others;
  if (const auto spellings = listings.Spellings(dir, name)) {
    for (const std::string& n : *spellings) {
      if (::stat(Join(dir, n).c_str(), &st) == 0) others.push_back({n, st});
    }
  } else if (errno != ENOENT && errno != ENOTDIR && error && !exact) {
    *error = errno;
  }
  if (want == Want::kAnyPreferRegular) {
    for (const Found& f : others) {
      if (S_ISREG(f.st.st_mode)) return f;
    }
    if (exact) return exact;
    if (!others.empty()) return others.front();
    return std::nullopt;
  }
  for (const Found& f : others) {
    if (Fits(f.st, want)) return f;
  }
  return std::nullopt;
}

DirEntry MakeEntry(std::string name, const struct stat& st) {
  DirEntry e;
  e.isDirectory = S_ISDIR(st.st_mode);
  e.attributes = e.isDirectory ? dos_attr::kDirectory : dos_attr::kArchive;
  if (!(st.st_mode & S_IWUSR)) e.attributes |= dos_attr::kReadOnly;
  // Dot files count as hidden, except form-file names such as "..FRM", which a
  // DOS directory could show and the picker lists by their own names.
  if (!name.empty() && name[0] == '.' && !(name.size() > 4 && FileSystem::MatchesPattern(name, "*.FRM")))
    e.attributes |= dos_attr::kHidden;
  e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  if (::localtime_r(&t, &tm) && tm.tm_year >= 80 && tm.tm_year <= 207) {
    e.dosTime = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    e.dosDate = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  }
  e.name = std::move(name);
  return e;
}

// One 8.3 field of a pattern, as DOS expands it: "*" fills the rest with "?".
std::string PatternField(std::string_view part, std::size_t width) {
  std::string f;
  for (char c : part) {
    if (f.size() == width) break;
    if (c == '*') {
      f.append(width - f.size(), '?');
      break;
    }
    f.push_back(Upper(c));
  }
  f.append(width - f.size(), ' ');
  return f;
}

// The 11 characters of a name DOS could hold, or nothing.
std::optional<std::string> NameFields(std::string_view name) {
  const auto dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return std::nullopt;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == ' ' || c == '*' || c == '?' || c == ':' || IsSeparator(c)) return std::nullopt;
  }
  std::string f;
  for (char c : base) f.push_back(Upper(c));
  f.append(8 - base.size(), ' ');
  for (char c : ext) f.push_back(Upper(c));
  f.append(3 - ext.size(), ' ');
  return f;
}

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

// Writes all bytes at `at`, or stops half-way with ENOSPC when told to.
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

constexpr std::size_t kCopyBuffer = 1 << 16;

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

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  return env && *env ? env : "/tmp";
}

// Names of Quirno's own files, each carrying the process id, so the start-up
// clean-up can tell a dead process's leftovers from a running one's:
//   .quirno-<pid>-<8 hex>.tmp   a save's new file, beside the file it replaces
//   .quirno-<pid>-<8 hex>.undo  the old bytes of a save in place
//   quirno-<pid>-<6 letters>    the preview's sample in the temporary directory
// A leading point keeps the first two out of every DOS listing.
enum class OwnKind { kTemporary, kUndo, kSample };
constexpr const char* kTempExt = ".tmp";
constexpr const char* kUndoExt = ".undo";

std::string OwnPrefix(bool hidden) { return (hidden ? ".quirno-" : "quirno-") + std::to_string(::getpid()) + "-"; }

struct OwnName {
  pid_t pid;
  OwnKind kind;
};

std::optional<OwnName> ParseOwnName(std::string_view n) {
  const bool hidden = !n.empty() && n[0] == '.';
  if (hidden) n.remove_prefix(1);
  if (n.substr(0, 7) != "quirno-") return std::nullopt;
  n.remove_prefix(7);
  std::size_t digits = 0;
  long long pid = 0;
  while (digits < n.size() && n[digits] >= '0' && n[digits] <= '9' && digits < 10) {
    pid = pid * 10 + (n[digits] - '0');
    ++digits;
  }
  if (digits == 0 || n[0] == '0' || digits >= n.size() || n[digits] != '-' || pid > 0x7fffffff) return std::nullopt;
  n.remove_prefix(digits + 1);
  auto all = [](std::string_view s, auto pred) { return std::all_of(s.begin(), s.end(), pred); };
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  const auto p = static_cast<pid_t>(pid);
  if (hidden && n.size() == 8 + 4 && n.substr(8) == kTempExt && all(n.substr(0, 8), hex))
    return OwnName{p, OwnKind::kTemporary};
  if (hidden && n.size() == 8 + 5 && n.substr(8) == kUndoExt && all(n.substr(0, 8), hex))
    return OwnName{p, OwnKind::kUndo};
  if (!hidden && n.size() == 6 && all(n, alnum)) return OwnName{p, OwnKind::kSample};
  return std::nullopt;
}

// Only a process that is gone for certain: one of another user answers EPERM.
bool ProcessGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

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
  int Create(const std::string& dir, const char* ext, mode_t mode) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
      std::string path = Join(dir, OwnPrefix(true) + tag + ext);
      const int slot = own_temp_files::Remember(path);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      if (fd >= 0) {
        fd_ = fd;
        slot_ = slot;
        path_ = std::move(path);
        return 0;
      }
      const int err = errno;
      own_temp_files::Forget(slot);
      if (err != EEXIST) return err;
    }
    return EEXIST;
  }
  int fd() const { return fd_; }
  int slot() const { return slot_; }
  const std::string& path() const { return path_; }
  int Close() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }
  void Discard() {
    Close();
    if (path_.empty()) return;
    own_temp_files::Disarm(slot_);
    ::unlink(path_.c_str());
    Release();
  }
  void Release() {
    own_temp_files::Forget(slot_);
    slot_ = -1;
    path_.clear();
  }
  void Keep() {
    Close();
    Release();
  }

 private:
  int fd_ = -1;
  int slot_ = -1;
  std::string path_;
};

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

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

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

// An advisory lock, waited for a short while only: Quirno holds one across a
// single read or write in place, and a stranger's lock must not hang the
// program (after two seconds it goes on without).
void LockBriefly(int fd, int op) {
  for (int tries = 0; tries < 200; ++tries) {
    if (::flock(fd, op | LOCK_NB) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    ::poll(nullptr, 0, 10);
  }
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

namespace {
// Why SplitPath refused a name: a zero byte in it, or a drive that does not exist.
FsResult Unsplittable(std::string_view dosName) {
  return Failure(dosName, dosName.find('\0') != std::string_view::npos ? "invalid file name" : "invalid drive");
}
}  // namespace

FileSystem::FileSystem(std::string currentDir, std::string root)
    : current_(std::move(currentDir)), root_(std::move(root)), listings_(std::make_unique<DirectoryListings>()) {
  if (current_.empty()) current_ = ".";
  if (root_.empty()) root_ = "/";
}

FileSystem::~FileSystem() = default;
FileSystem::FileSystem(FileSystem&&) noexcept = default;
FileSystem& FileSystem::operator=(FileSystem&&) noexcept = default;

std::optional<std::vector<std::string>> FileSystem::Listing(const std::string& hostDir, int* error) const {
  if (error) *error = 0;
  auto names = listings_->Names(hostDir);
  if (!names && error) *error = errno;
  return names;
}

bool FileSystem::IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '*' || c == '?' || c == ':' || IsSeparator(c)) return false;
  }
  return true;
}

namespace {
// A host name DOS could not hold (a blank, more than 8+3 characters, "..FRM")
// still matches as a plain wildcard, so it is listed by its own name.
bool GlobMatches(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (GlobMatches(name.substr(i), pattern.substr(1))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && Upper(pattern[0]) != Upper(name[0])) return false;
  return GlobMatches(name.substr(1), pattern.substr(1));
}
}  // namespace

bool FileSystem::MatchesPattern(std::string_view name, std::string_view pattern) {
  const auto fields = NameFields(name);
  if (!fields) {
    for (char c : name) {
      if (static_cast<unsigned char>(c) < 32 || c == '*' || c == '?' || c == ':' || IsSeparator(c)) return false;
    }
    return !name.empty() && GlobMatches(name, pattern);
  }
  const auto dot = pattern.find('.');
  const std::string p =
      PatternField(pattern.substr(0, dot), 8) +
      PatternField(dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1), 3);
  for (std::size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != (*fields)[i]) return false;
  }
  return true;
}

std::optional<FileSystem::Split> FileSystem::SplitPath(std::string_view s) const {
  if (s.find('\0') != std::string_view::npos) return std::nullopt;
  std::string base = current_;
  bool absolute = false;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    if (Upper(s[0]) != 'C') return std::nullopt;
    s.remove_prefix(2);
  }
  if (!s.empty() && IsSeparator(s[0])) {
    base = root_;
    absolute = true;
  }
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || IsSeparator(s[i])) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  Split out;
  out.name = std::string(parts.back());
  parts.pop_back();
  std::vector<std::string> dirs;
  for (std::string_view part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!dirs.empty() && dirs.back() != "..") {
        dirs.pop_back();
      } else if (!absolute) {
        dirs.emplace_back("..");
      }  // above the root stays at the root, as DOS does
      continue;
    }
    std::string here = base;
    for (const auto& d : dirs) here = Join(here, d);
    const auto found = FindIn(*listings_, here, part, Want::kDirectory);
    dirs.push_back(found ? found->name : std::string(part));
  }
  out.dir = base;
  for (const auto& d : dirs) out.dir = Join(out.dir, d);
  return out;
}

std::optional<std::string> FileSystem::HostPath(std::string_view dosPath) const {
  const auto sp = SplitPath(dosPath);
  if (!sp) return std::nullopt;
  if (sp->name.empty()) return sp->dir;
  const auto found = FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  return Join(sp->dir, found ? found->name : sp->name);
}

std::vector<DirEntry> FileSystem::List(std::string_view dosPattern, int* error) const {
  if (error) *error = 0;
  std::vector<DirEntry> out;
  const auto sp = SplitPath(dosPattern);
  if (!sp || sp->name.empty()) return out;
  if (!HasWildcard(sp->name)) {
    const auto f = FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular, error);
    if (f && (S_ISREG(f->st.st_mode) || S_ISDIR(f->st.st_mode))) out.push_back(MakeEntry(f->name, f->st));
    return out;
  }
  DIR* d = ::opendir(sp->dir.c_str());
  if (!d) {
    if (error && errno != ENOENT && errno != ENOTDIR) *error = errno;
    return out;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (!MatchesPattern(n, sp->name)) continue;
    struct stat st {};
    if (::stat(Join(sp->dir, n).c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;  // DOS has no devices or pipes in a listing
    out.push_back(MakeEntry(std::string(n), st));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

std::optional<std::string> FileSystem::FindFile(std::string_view dosName) const {
  const auto sp = SplitPath(dosName);
  if (!sp || sp->name.empty()) return std::nullopt;
  const auto f = FindIn(*listings_, sp->dir, sp->name, Want::kRegular);
  if (!f) return std::nullopt;
  return Join(sp->dir, f->name);
}

bool FileSystem::NamesDirectory(std::string_view path, int* error) const {
  if (error) *error = 0;
  if (path.empty()) return false;
  if (path.size() == 1 && IsSeparator(path[0])) return true;
  // "C:\": a drive's root. Only C: exists; it is the drive of the current directory.
  if (path.size() == 3 && path[1] == ':' && IsSeparator(path[2])) return Upper(path[0]) == 'C';
  if (IsSeparator(path.back()) || path.back() == ':') return false;
  const auto cut = path.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (last.find_first_of("*?") != std::string_view::npos) {
    const auto entries = List(path, error);
    return std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) { return e.isDirectory; });
  }
  return IsDirectory(path, error);
}

FsResult FileSystem::CreateDirectories(std::string_view path) {
  if (path.empty() || IsSeparator(path.back()) || path.back() == ':' ||
      path.find_first_of("*?") != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return Failure(path, "not a directory name that can be made");
  }
  // Each prefix that ends before a separator, and the whole path, from the top down.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    const std::string_view prefix = path.substr(0, i);
    if (prefix.back() == ':' || IsSeparator(prefix.back()) || IsDirectory(prefix)) continue;
    const auto host = HostPath(prefix);
    if (!host) return Unsplittable(path);
    if (::mkdir(host->c_str(), 0777) != 0 && errno != EEXIST) return Failure(prefix, errno);
  }
  if (!IsDirectory(path)) return Failure(path, ENOTDIR);
  return FsResult::Ok();
}

bool FileSystem::IsDirectory(std::string_view dosPath, int* error) const {
  if (error) *error = 0;
  const auto sp = SplitPath(dosPath);
  if (!sp) return false;
  if (sp->name.empty()) {
    struct stat st {};
    return ::stat(sp->dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return FindIn(*listings_, sp->dir, sp->name, Want::kDirectory, error).has_value();
}

FsResult FileSystem::ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  const auto f = sp->name.empty() ? std::nullopt : FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  if (!S_ISREG(f->st.st_mode)) return Failure(dosName, "not a regular file");
  const int fd = ::open(Join(sp->dir, f->name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failure(dosName, errno);
  LockBriefly(fd, LOCK_SH);  // a save in place holds the file meanwhile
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
  if (::fsync(fd) != 0) return fail(errno);
  Record(Step::kSync, temp.path());
  if (const int err = temp.Close()) return fail(err);
  if (::rename(temp.path().c_str(), t.path.c_str()) != 0) return fail(errno);
  temp.Release();
  Record(Step::kRename, t.path);
  if (SyncDirectory(dir)) Record(Step::kSyncDirectory, dir);
  return FsResult::Ok();
}

FsResult FileSystem::InPlace(const std::string& shown, const Target& t, std::string_view head, bool keepTail) {
  const int fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Named(shown, errno);
  FdCloser closeFd(fd);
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
  }
  if (err) return Named(shown, err);
  std::vector<char> buf(kCopyBuffer);
  const int u = undo.fd();
  const off_t newAt = kUndoData + keep;
  if (!CopyData(fd, 0, keep, u, kUndoData, buf) || ::ftruncate(u, newAt) != 0 || !WriteAllAt(u, head, newAt, false))
    return Named(shown, errno);
  Record(Step::kWrite, undo.path());
  if (::fsync(u) != 0) return Named(shown, errno);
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
  if (::fsync(u) != 0) return Named(shown, errno);
  Record(Step::kSync, undo.path());
  if (SyncDirectory(undoDir)) Record(Step::kSyncDirectory, undoDir);
  own_temp_files::Arm(undo.slot(), *target, kUndoData, keep, st.st_size);

  // Quirno's readers wait for the write: none of them sees a mix.
  LockBriefly(fd, LOCK_EX);
  bool written = WriteAllAt(fd, head, 0, failWrites && failWrites(t.path)) && (keepTail || ::ftruncate(fd, n) == 0);
  if (written) {
    Record(Step::kWrite, t.path);
    written = ::fsync(fd) == 0;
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
  if (own_temp_files::PutBack(u, fd, kUndoData, keep, st.st_size, buf.data(), buf.size()))
    return Named(shown, err);
  // The old bytes stay in the undo file; the next start puts them back unless
  // a later save here succeeds first.
  pendingUndo_.emplace_back(t.path, undo.path());
  undo.Keep();
  return Named(shown, Reason(err) + "; the old contents are put back at the next start");
}

void FileSystem::DropPendingUndo(const std::string& target) {
  std::erase_if(pendingUndo_, [&](const std::pair<std::string, std::string>& p) {
    if (p.first != target) return false;
    ::unlink(p.second.c_str());
    return true;
  });
}

FsResult FileSystem::WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record) {
  return Replace(ShortName(dosName), [&](Target& t) { return Resolve(dosName, t); },
                 {reinterpret_cast<const char*>(record.data()), record.size()}, true);
}

FsResult FileSystem::WriteFile(std::string_view dosName, std::string_view content) {
  return Replace(ShortName(dosName), [&](Target& t) { return Resolve(dosName, t); }, content, false);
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
  return Replace(hostPath, [&](Target& t) {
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
  }, content, false);
}

FsResult FileSystem::Delete(std::string_view dosName) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  const auto f = sp->name.empty() ? std::nullopt : FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  if (::unlink(Join(sp->dir, f->name).c_str()) != 0) return Failure(dosName, errno);
  return FsResult::Ok();
}

FsResult FileSystem::WriteTemporary(std::string_view content, std::string& hostPath) {
  std::string path = Join(TempDirectory(), OwnPrefix(false) + "XXXXXX");
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // O_EXCL and mode 0600
  if (fd < 0) return Failure("temporary file", errno);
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
  if (::close(fd) != 0) return fail(errno);
  samples_.emplace_back(path, slot);
  hostPath = path;
  return FsResult::Ok();
}

FsResult FileSystem::ReadHost(const std::string& hostPath, std::string& content) const {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failure(hostPath, errno);
  std::string data;
  const bool ok = ReadAll(fd, data);
  const int err = errno;
  ::close(fd);
  if (!ok) return Failure(hostPath, err);
  content = std::move(data);
  return FsResult::Ok();
}

FsResult FileSystem::DeleteHost(const std::string& hostPath) {
  const int err = ::unlink(hostPath.c_str()) == 0 ? 0 : errno;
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

namespace {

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
                  h.dataOffset == static_cast<std::uint64_t>(kUndoData) && h.pathLength > 0 &&
                  h.pathLength < 4096 && h.length <= h.size && h.newOffset == h.dataOffset + h.length &&
                  h.newLength <= h.newSize && h.size < (std::uint64_t{1} << 62) && h.newSize < (std::uint64_t{1} << 62) &&
                  static_cast<std::uint64_t>(ust.st_size) >= h.newOffset + h.newLength;
  if (complete) {
    target.resize(h.pathLength);
    const std::uint64_t check = h.check;
    h.check = 0;
    complete = ::pread(u, target.data(), target.size(), sizeof h) == static_cast<ssize_t>(target.size()) &&
               target[0] == '/' &&
               Checksum(std::string(reinterpret_cast<const char*>(&h), sizeof h) + target) == check;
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
  if (!own_temp_files::PutBack(u, fd, kUndoData, static_cast<off_t>(h.length), static_cast<off_t>(h.size),
                               buf.data(), buf.size())) {
    out.problems.push_back(ShortName(target) + ": " + Reason(errno) + kept);
    return;
  }
  if (::unlink(path.c_str()) == 0) ++out.restored;
}

}  // namespace

namespace {

// Removes (or, for an undo file, settles) what dead Quirno processes of this
// user left in one directory: saves' files and undo files anywhere, samples
// only in the temporary directory, where Quirno makes them.
void SettleDirectory(const std::string& dir, bool samples, StaleFiles& out) {
  std::vector<std::pair<std::string, OwnName>> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const auto own = ParseOwnName(e->d_name);
      if (!own || (own->kind == OwnKind::kSample && !samples)) continue;
      found.emplace_back(e->d_name, *own);
    }
    ::closedir(d);
  }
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
  SettleDirectory(dir, id == DirectoryId(TempDirectory()), settled_);
  return settled_.restored > before;
}

StaleFiles FileSystem::TakeSettled() { return std::exchange(settled_, StaleFiles{}); }

StaleFiles FileSystem::RemoveStaleTempFiles() {
  StaleFiles out;
  const std::string tmp = TempDirectory();
  const auto here = DirectoryId(current_), temp = DirectoryId(tmp);
  SettleDirectory(current_, here && here == temp, out);
  if (!here || here != temp) SettleDirectory(tmp, true, out);
  for (const auto& id : {here, temp}) {
    if (id && std::find(settledDirs_.begin(), settledDirs_.end(), *id) == settledDirs_.end())
      settledDirs_.push_back(*id);
  }
  return out;
}

}  // namespace quirno
