#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>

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
std::optional<Found> FindIn(const std::string& dir, std::string_view name, Want want, int* error = nullptr) {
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
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string_view n = e->d_name;
      if (n == name || !SameName(n, name)) continue;
      if (::stat(Join(dir, n).c_str(), &st) == 0) others.push_back({std::string(n), st});
    }
    ::closedir(d);
  } else if (errno != ENOENT && errno != ENOTDIR && error && !exact) {
    *error = errno;
  }
  std::sort(others.begin(), others.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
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

// Writes all bytes, or stops half-way with ENOSPC when told to.
bool WriteAll(int fd, std::string_view data, bool failHalfWay) {
  const std::size_t limit = failHalfWay ? data.size() / 2 : data.size();
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t n = ::write(fd, data.data() + done, limit - done);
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

}  // namespace

namespace {
// Why SplitPath refused a name: a zero byte in it, or a drive that does not exist.
FsResult Unsplittable(std::string_view dosName) {
  return Failure(dosName, dosName.find('\0') != std::string_view::npos ? "invalid file name" : "invalid drive");
}
}  // namespace

FileSystem::FileSystem(std::string currentDir, std::string root)
    : current_(std::move(currentDir)), root_(std::move(root)) {
  if (current_.empty()) current_ = ".";
  if (root_.empty()) root_ = "/";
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
    const auto found = FindIn(here, part, Want::kDirectory);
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
  const auto found = FindIn(sp->dir, sp->name, Want::kAnyPreferRegular);
  return Join(sp->dir, found ? found->name : sp->name);
}

std::vector<DirEntry> FileSystem::List(std::string_view dosPattern, int* error) const {
  if (error) *error = 0;
  std::vector<DirEntry> out;
  const auto sp = SplitPath(dosPattern);
  if (!sp || sp->name.empty()) return out;
  if (!HasWildcard(sp->name)) {
    const auto f = FindIn(sp->dir, sp->name, Want::kAnyPreferRegular, error);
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
  const auto f = FindIn(sp->dir, sp->name, Want::kRegular);
  if (!f) return std::nullopt;
  return Join(sp->dir, f->name);
}

bool FileSystem::IsDirectory(std::string_view dosPath, int* error) const {
  if (error) *error = 0;
  const auto sp = SplitPath(dosPath);
  if (!sp) return false;
  if (sp->name.empty()) {
    struct stat st {};
    return ::stat(sp->dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return FindIn(sp->dir, sp->name, Want::kDirectory, error).has_value();
}

FsResult FileSystem::ReadRecord(std::string_view dosName, std::span<std::uint8_t> out) const {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  const auto f = sp->name.empty() ? std::nullopt : FindIn(sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  if (!S_ISREG(f->st.st_mode)) return Failure(dosName, "not a regular file");
  const int fd = ::open(Join(sp->dir, f->name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Failure(dosName, errno);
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

FsResult FileSystem::Replace(std::string_view dosName, std::string_view head, bool keepTail) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  if (!IsPlainName(sp->name)) return Failure(dosName, "invalid file name");

  std::string target = Join(sp->dir, sp->name);
  std::string content(head);
  bool existing = false;
  struct stat old {};
  if (const auto f = FindIn(sp->dir, sp->name, Want::kAnyPreferRegular)) {
    if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
    if (!S_ISREG(f->st.st_mode)) return Failure(dosName, "not a regular file");
    target = Join(sp->dir, f->name);
    // Write beside the file a link points to, so the link stays a link.
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    existing = true;
    old = f->st;
    // The file itself must be writable, as it would be for writing in place.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) return Failure(dosName, errno);
    ::close(probe);
    if (keepTail) {
      const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
      if (in < 0) return Failure(dosName, errno);
      std::string previous;
      const bool read = ReadAll(in, previous);
      const int err = errno;
      ::close(in);
      if (!read) return Failure(dosName, err);
      if (previous.size() > head.size()) content.append(previous, head.size());
    }
  }

  const std::string dir = DirName(target);
  std::random_device rd;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(rd()));
    // A leading point keeps the temporary file out of every DOS listing.
    temp = Join(dir, std::string(".quirno-") + tag + ".tmp");
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, existing ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return Failure(dosName, errno);
  }
  if (fd < 0) return Failure(dosName, EEXIST);

  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Failure(dosName, err);
  };
  if (existing) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner or root may hand a file over; keeping our own is fine.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  }
  if (!WriteAll(fd, content, failWrites && failWrites(target))) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return FsResult::Ok();
}

FsResult FileSystem::WriteRecord(std::string_view dosName, std::span<const std::uint8_t> record) {
  return Replace(dosName, {reinterpret_cast<const char*>(record.data()), record.size()}, true);
}

FsResult FileSystem::WriteFile(std::string_view dosName, std::string_view content) {
  return Replace(dosName, content, false);
}

FsResult FileSystem::Delete(std::string_view dosName) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  const auto f = sp->name.empty() ? std::nullopt : FindIn(sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  if (::unlink(Join(sp->dir, f->name).c_str()) != 0) return Failure(dosName, errno);
  return FsResult::Ok();
}

FsResult FileSystem::WriteTemporary(std::string_view content, std::string& hostPath) {
  const char* env = std::getenv("TMPDIR");
  std::string path = Join(env && *env ? env : "/tmp", "quirno-XXXXXX");
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);  // O_EXCL and mode 0600
  if (fd < 0) return Failure("temporary file", errno);
  if (!WriteAll(fd, content, failWrites && failWrites(path))) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return Failure("temporary file", err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(path.c_str());
    return Failure("temporary file", err);
  }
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
  if (::unlink(hostPath.c_str()) != 0) return Failure(hostPath, errno);
  return FsResult::Ok();
}

}  // namespace quirno
