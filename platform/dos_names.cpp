// DOS names and paths on the host: split, matched and found in any case; directories listed and made, files deleted.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/directory_listings.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace quirno {
using namespace file_system_internal;
namespace {

// Turns DOS paths into host paths whatever their case, and host file status into DOS directory
// entries. SplitPath resolves the directory part to its real spelling and leaves the last name as
// typed; FindIn then looks that name up, trying the exact spelling before asking DirectoryListings
// for others. Finding, deleting and making directories build on these two, while the listing calls
// meet in Matching, which tests names with MatchesPattern. Failures travel in errno, so it has to
// be read before another system call can change it.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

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

DirEntry MakeEntry(std::string name, const struct stat& st) {
  DirEntry e;
  e.isDirectory = S_ISDIR(st.st_mode);
  e.attributes = e.isDirectory ? dos_attr::kDirectory : dos_attr::kArchive;
  // Only the owner's write bit counts, not whether this process could write.
  if (!(st.st_mode & S_IWUSR)) e.attributes |= dos_attr::kReadOnly;
  // Dot files count as hidden, except form-file names such as "..FRM", which a
  // DOS directory could show and the picker lists by their own names.
  if (!name.empty() && name[0] == '.' && !(name.size() > 4 && FileSystem::MatchesPattern(name, "*.FRM")))
    e.attributes |= dos_attr::kHidden;
  // Sizes beyond 32 bits are shown as the largest value the field holds.
  e.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  // The DOS year is 7 bits counted from 1980, so only 1980 to 2107 fit; other dates leave both
  // fields as they were.
  if (::localtime_r(&t, &tm) && tm.tm_year >= 80 && tm.tm_year <= 207) {
    // Seconds are stored halved: 13:45:30 gives 26624 + 1440 + 15 = 28079.
    e.dosTime = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    // The month counts from 0 in tm and from 1 in DOS: 12 March 1995 gives 7680 + 96 + 12 = 7788.
    e.dosDate = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  }
  // Moved last, since the hidden test above still reads the name.
  e.name = std::move(name);
  return e;
}

// One 8.3 field of a pattern, as DOS expands it: "*" fills the rest with "?".
std::string PatternField(std::string_view part, std::size_t width) {
  // With width 8, "AB*" becomes AB and six "?", while "AB" becomes AB and six blanks. Characters
  // past the width or after the "*" are ignored.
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
  // A leading dot leaves the base empty and a second dot lands in the extension; both make the
  // name one for plain wildcard matching instead.
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos) return std::nullopt;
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

}  // namespace

namespace file_system_internal {

DirEntry MakeDirEntry(std::string name, const struct stat& st) { return MakeEntry(std::move(name), st); }

// SplitPath refuses a path for two reasons, a NUL or a drive other than C, and tests the NUL
// first, as here.
FsResult Unsplittable(std::string_view dosName) {
  return Failure(dosName, dosName.find('\0') != std::string_view::npos ? "invalid file name" : "invalid drive");
}

// Sets the error only for failures other than "not there", and never clears it, so the caller sets
// it to 0 first.
std::optional<Found> FindIn(DirectoryListings& listings, const std::string& dir, std::string_view name, Want want,
                            int* error) {
  struct stat st {};
  std::optional<Found> exact;
  if (::stat(Join(dir, name).c_str(), &st) == 0) {
    exact = Found{std::string(name), st};
    // When any kind will do, an exact match that is no regular file is only remembered: with a
    // directory "data" and a file "DATA", asking for "data" gives the file.
    if (want != Want::kAnyPreferRegular ? Fits(st, want) : S_ISREG(st.st_mode)) return exact;
  } else if (errno != ENOENT && errno != ENOTDIR && error) {
    *error = errno;
  }
  // These have no other spelling, and the listings leave them out.
  if (name == "." || name == "..") {
    if (exact && Fits(exact->st, want)) return exact;
    return std::nullopt;
  }
  std::vector<Found> others;
  if (const auto spellings = listings.Spellings(dir, name)) {
    for (const std::string& n : *spellings) {
      // A name that has gone since the listing, or a link that leads nowhere, is passed over.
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
  // The spellings come sorted, so among several that fit the same one wins each time: FOO.FRM
  // before Foo.frm.
  for (const Found& f : others) {
    if (Fits(f.st, want)) return f;
  }
  return std::nullopt;
}

}  // namespace file_system_internal

FileSystem::FileSystem(std::string currentDir, std::string root)
    : current_(std::move(currentDir)), root_(std::move(root)), listings_(std::make_unique<DirectoryListings>()) {
  if (current_.empty()) current_ = ".";
  if (root_.empty()) root_ = "/";
}

// The defaulted members stand where DirectoryListings is a complete type, which unique_ptr needs
// to destroy it. A moved-from object has no listings, so it can only be assigned to or destroyed.
FileSystem::~FileSystem() = default;
FileSystem::FileSystem(FileSystem&&) noexcept = default;
FileSystem& FileSystem::operator=(FileSystem&&) noexcept = default;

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
    // The star is tried against every length, from nothing up to the whole rest of the name.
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
  // "*.FRM" becomes eight "?" and FRM. "*" alone leaves the extension blank, so it matches README
  // but not README.TXT; "*.*" matches both, since "?" also accepts a padding blank.
  const std::string p = PatternField(pattern.substr(0, dot), 8) +
                        PatternField(dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1), 3);
  for (std::size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != (*fields)[i]) return false;
  }
  return true;
}

std::optional<FileSystem::Split> FileSystem::SplitPath(std::string_view s) const {
  // A NUL would end the path early in the system calls, which would then act on another name.
  if (s.find('\0') != std::string_view::npos) return std::nullopt;
  std::string base = current_;
  bool absolute = false;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    if (Upper(s[0]) != 'C') return std::nullopt;
    // Only the drive is dropped: "C:X" stays relative to the current directory, while "C:\X"
    // starts at the root.
    s.remove_prefix(2);
  }
  if (!s.empty() && IsSeparator(s[0])) {
    base = root_;
    absolute = true;
  }
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // The end of the string closes a part too, so there is always a last one. "A\B\" gives A, B
    // and an empty name, which stands for the directory itself.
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
      // Resolved on the text, without asking the host. Relative "A\..\..\B" drops A and keeps one
      // "..", and a kept ".." is not cancelled by the next.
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
    // A directory that does not exist keeps its typed spelling, so the path can still be used to
    // make it.
    dirs.push_back(found ? found->name : std::string(part));
  }
  out.dir = base;
  for (const auto& d : dirs) out.dir = Join(out.dir, d);
  return out;
}

// An existing name is returned in its own spelling, so writing to "test.frm" reaches an existing
// TEST.FRM instead of making a second file. A missing name comes back as typed, ready to be
// created.
std::optional<std::string> FileSystem::HostPath(std::string_view dosPath) const {
  const auto sp = SplitPath(dosPath);
  if (!sp) return std::nullopt;
  if (sp->name.empty()) return sp->dir;
  const auto found = FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  return Join(sp->dir, found ? found->name : sp->name);
}

std::vector<DirEntry> FileSystem::List(std::string_view dosPattern, int* error) const {
  return Matching(dosPattern, error, true);
}

std::vector<DirEntry> FileSystem::ListNames(std::string_view dosPattern, int* error) const {
  return Matching(dosPattern, error, false);
}

std::vector<DirEntry> FileSystem::Matching(std::string_view dosPattern, int* error, bool details) const {
  if (error) *error = 0;
  std::vector<DirEntry> out;
  const auto sp = SplitPath(dosPattern);
  if (!sp || sp->name.empty()) return out;
  // Without a wildcard one lookup does, and the directory is read only if the exact spelling does
  // not settle it.
  if (!HasWildcard(sp->name)) {
    const auto f = FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular, error);
    if (f && (S_ISREG(f->st.st_mode) || S_ISDIR(f->st.st_mode))) out.push_back(MakeEntry(f->name, f->st));
    return out;
  }
  // The read tells each name's type: a file's status is asked for only where
  // it does not (a link, an older file system), or for its size and date.
  const bool read = listings_->ForEach(sp->dir, [&](std::string_view n, unsigned char type) {
    if (!MatchesPattern(n, sp->name)) return;
    struct stat st {};
    if (details || (type != DT_REG && type != DT_DIR)) {
      if (::stat(Join(sp->dir, n).c_str(), &st) != 0) return;
    } else {
      // Only the kind is real here. The owner's write bit is in both modes so that MakeEntry does
      // not mark the entry read-only.
      st.st_mode = type == DT_DIR ? S_IFDIR | 0755 : S_IFREG | 0644;
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;  // DOS has no devices or pipes in a listing
    DirEntry e = MakeEntry(std::string(n), st);
    // Clears what only a stat could tell, so entries look alike whether or not one was needed for
    // the kind.
    if (!details) {
      e.attributes &= static_cast<std::uint8_t>(~dos_attr::kReadOnly);
      e.size = 0;
      e.dosTime = e.dosDate = 0;
    }
    out.push_back(std::move(e));
  });
  if (!read) {
    // A directory that is not there is an empty result, not an error.
    if (error && errno != ENOENT && errno != ENOTDIR) *error = errno;
    return out;
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

// Unlike HostPath, gives nothing for a directory or a missing name.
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
  // Apart from the roots above, a path ending in a separator or colon names no directory here,
  // although IsDirectory accepts "SUB\".
  if (IsSeparator(path.back()) || path.back() == ':') return false;
  const auto cut = path.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (last.find_first_of("*?") != std::string_view::npos) {
    const auto entries = ListNames(path, error);
    // A pattern names a directory as soon as one of its matches is one.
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
    // "A\B\C" is handled as A, then A\B, then A\B\C, so each parent exists before its child is
    // made.
    if (i < path.size() && !IsSeparator(path[i])) continue;
    const std::string_view prefix = path.substr(0, i);
    // Skips a bare drive, a leading or doubled separator, and what already exists.
    if (prefix.back() == ':' || IsSeparator(prefix.back()) || IsDirectory(prefix)) continue;
    const auto host = HostPath(prefix);
    if (!host) return Unsplittable(path);
    // An existing name is let through, as another program may have just made the directory; if it
    // is a file, the next mkdir or the last check reports it.
    if (::mkdir(host->c_str(), 0777) != 0 && errno != EEXIST) return Failure(prefix, errno);
  }
  if (!IsDirectory(path)) return Failure(path, ENOTDIR);
  return FsResult::Ok();
}

bool FileSystem::IsDirectory(std::string_view dosPath, int* error) const {
  if (error) *error = 0;
  const auto sp = SplitPath(dosPath);
  if (!sp) return false;
  // The path was a root, a bare drive, empty or ended in a separator, so the directory part alone
  // is tested.
  if (sp->name.empty()) {
    struct stat st {};
    return ::stat(sp->dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  return FindIn(*listings_, sp->dir, sp->name, Want::kDirectory, error).has_value();
}

FsResult FileSystem::Delete(std::string_view dosName) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  // Wildcards are not expanded: "*.FRM" is looked up as a name with a star in it.
  const auto f = sp->name.empty() ? std::nullopt : FindIn(*listings_, sp->dir, sp->name, Want::kAnyPreferRegular);
  if (!f) return Failure(dosName, ENOENT);
  if (S_ISDIR(f->st.st_mode)) return Failure(dosName, EISDIR);
  // The kind was judged through links, but unlink removes the link itself and leaves its target.
  if (::unlink(Join(sp->dir, f->name).c_str()) != 0) return Failure(dosName, errno);
  return FsResult::Ok();
}

}  // namespace quirno
