// The names of the directories lookups look into, kept while the kernel reports every change to them.
#include "platform/directory_listings.h"

#include <dirent.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace quirno {
using namespace file_system_internal;
namespace {

using text::SameIgnoringCase;

}  // namespace

// Answers name lookups from lists of names kept per directory, under its device and inode number,
// so two paths to one directory share a list. Each lookup that may use a kept list goes through
// Current, which drains the watch queue with TakeQueued, checks the directory's stamps, and then
// hands out the list or reads a new one. When Current gives nullptr, the callers read the
// directory themselves through ReadNames. A watch descriptor leads to an Id and the Id to its
// listing; a watch may outlast its listing.
DirectoryListings::~DirectoryListings() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<std::string>> DirectoryListings::Spellings(const std::string& dir, std::string_view name) {
  std::vector<std::string> out;
  if (const Listing* l = Current(dir)) {
    const std::uint64_t key = Key(name);
    for (const Name& n : l->names) {
      // Names that differ only in case share a key, so the key sorts out the rest cheaply; the
      // full comparison stays because unlike names can hash alike.
      if (n.key == key && n.name != name && SameIgnoringCase(n.name, name)) out.push_back(n.name);
    }
  } else if (!ReadNames(dir, nullptr, [&](std::string_view n, unsigned char) {
               if (n != name && SameIgnoringCase(n, name)) out.emplace_back(n);
             })) {
    return std::nullopt;
  }
  // Sorting makes the result independent of the read order and of removals, and FindIn takes the
  // first name that fits.
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::vector<std::string>> DirectoryListings::Names(const std::string& dir) {
  std::vector<std::string> out;
  if (!ForEach(dir, [&](std::string_view n, unsigned char) { out.emplace_back(n); })) return std::nullopt;
  return out;
}

// The callback runs over the kept list itself, so it must not start another lookup here: that
// could change or drop the list being walked.
bool DirectoryListings::ForEach(const std::string& dir,
                                const std::function<void(std::string_view, unsigned char)>& each, bool keep) {
  if (const Listing* l = keep ? Current(dir) : nullptr) {
    for (const Name& n : l->names) each(n.name, n.type);
    return true;
  }
  return ReadNames(dir, nullptr, each);
}

bool DirectoryListings::MayChangeUnseen(long type) {
  // The mask undoes sign extension: where the type is a signed 32-bit value, 0xFF534D42 arrives as
  // a negative long and would miss its case.
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x65735546:  // FUSE
    case 0x6969:      // NFS
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x517B:      // SMB
    case 0x01021997:  // 9p
      return true;
    default:
      return false;
  }
}

bool DirectoryListings::MayChangeUnseen(const std::string& dir) const {
  if (mayChangeUnseen) return mayChangeUnseen(dir);
  struct statfs sf {};
  // A failed statfs counts as a file system that may change unseen, so in doubt nothing is kept.
  return ::statfs(dir.c_str(), &sf) != 0 || MayChangeUnseen(static_cast<long>(sf.f_type));
}

std::uint64_t DirectoryListings::Key(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(Upper(c))) * 0x100000001b3ull;
  return h;
}

bool DirectoryListings::SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

template <typename Each>
bool DirectoryListings::ReadNames(const std::string& dir, struct stat* dirStat, Each each) {
  ++reads_;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  // Asked of the open handle, so the status belongs to the directory being read even if the path
  // now names another.
  if (dirStat && ::fstat(::dirfd(d), dirStat) != 0) {
    const int err = errno;
    ::closedir(d);
    errno = err;
    return false;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") each(n, e->d_type);
  }
  ::closedir(d);
  return true;
}

const DirectoryListings::Listing* DirectoryListings::Current(const std::string& dir) {
  // Opened at the first lookup. A failure leaves -1, not kNotOpened, so it is not tried again and
  // later lookups read directly.
  if (fd_ == kNotOpened) fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return nullptr;
  // Drained before the stat: with nothing queued, a change that falls between the two shows as
  // moved stamps and forces a new read.
  TakeQueued();
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  const Id id{st.st_dev, st.st_ino};
  if (const auto it = listings_.find(id); it != listings_.end()) {
    Listing& l = it->second;
    // Events just applied explain moved stamps, so the new stamps are adopted; without events both
    // must match exactly.
    if (l.queued || (SameTime(l.mtime, st.st_mtim) && SameTime(l.ctime, st.st_ctim))) {
      l.mtime = st.st_mtim;
      l.ctime = st.st_ctim;
      l.queued = false;
      return &l;
    }
    listings_.erase(it);  // changed unseen by the watch: read again
  }
  if (MayChangeUnseen(dir)) return nullptr;
  // At the limit all listings go, not the oldest. Renewing one of 64 does not trigger this, since
  // its erase above leaves 63.
  if (listings_.size() >= kMaxListings) Forget();
  const int wd = ::inotify_add_watch(fd_, dir.c_str(), kWatched);
  if (wd < 0) return nullptr;
  Listing l;
  struct stat now {};
  const bool read = ReadNames(dir, &now, [&](std::string_view n, unsigned char type) {
    l.names.push_back({std::string(n), Key(n), type});
  });
  // The path may have come to name another directory since the stat. The new watch is then taken
  // back, unless its descriptor already serves a known directory.
  if (!read || now.st_dev != id.dev || now.st_ino != id.ino) {
    if (!watched_.contains(wd)) ::inotify_rm_watch(fd_, wd);
    return nullptr;
  }
  l.mtime = now.st_mtim;
  l.ctime = now.st_ctim;
  if (const auto w = watched_.find(wd); w != watched_.end() && !(w->second == id)) listings_.erase(w->second);
  watched_[wd] = id;
  // The pointer holds only until the next lookup, which may drop the listing.
  return &(listings_[id] = std::move(l));
}

void DirectoryListings::TakeQueued() {
  alignas(struct inotify_event) char buf[16384];
  for (auto& [id, l] : listings_) l.applied = 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      struct inotify_event e {};
      std::memcpy(&e, buf + at, sizeof e);
      const char* name = buf + at + sizeof e;
      // Moves on before any test, so each continue lands on the next event. The length counts the
      // name's zero padding: a 16-byte name field makes a step of 16 + 16 = 32.
      at += static_cast<ssize_t>(sizeof e + e.len);
      // Tested before the descriptor is looked up, because an overflow event belongs to no watch.
      if (e.mask & IN_Q_OVERFLOW) {
        listings_.clear();  // changes were lost: read everything again
        continue;
      }
      const auto w = watched_.find(e.wd);
      if (w == watched_.end()) continue;
      // The kernel has ended this watch, so its descriptor is forgotten along with the listing.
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
      // Each change is a search of the names: a busy directory is cheaper read again when next asked.
      if (++l.applied > kMaxApplied) {
        listings_.erase(it);
        continue;
      }
      // Cuts the zero padding off the name.
      const std::string_view changed(name, ::strnlen(name, e.len));
      std::vector<Name>& names = l.names;
      const std::uint64_t key = Key(changed);
      // Compares the exact spelling: A.FRM and a.frm share a key but are two entries.
      const auto found = std::find_if(names.begin(), names.end(),
                                      [&](const Name& entry) { return entry.key == key && entry.name == changed; });
      // The event tells a directory from the rest, not a file from a link.
      const unsigned char type = (e.mask & IN_ISDIR) ? DT_DIR : DT_UNKNOWN;
      if (e.mask & (IN_CREATE | IN_MOVED_TO)) {
        if (found == names.end()) {
          names.push_back({std::string(changed), key, type});
        } else {
          found->type = type;  // replaced by a rename: perhaps another kind
        }
      } else if (found != names.end()) {
        *found = std::move(names.back());  // the order means nothing
        names.pop_back();
      }
    }
  }
}

void DirectoryListings::Forget() {
  // Removing a watch queues a last event for it; TakeQueued passes over that one, as the
  // descriptor is no longer in the map.
  for (const auto& [wd, id] : watched_) ::inotify_rm_watch(fd_, wd);
  watched_.clear();
  listings_.clear();
}

std::optional<std::vector<std::string>> FileSystem::Listing(const std::string& hostDir, int* error) const {
  if (error) *error = 0;
  auto names = listings_->Names(hostDir);
  if (!names && error) *error = errno;
  return names;
}

int FileSystem::DirectoryReads() const { return listings_->Reads(); }

void FileSystem::TreatAsUnwatched(std::function<bool(const std::string& hostDir)> unwatched) {
  // Asked only when a listing is about to be made, so one already kept stays in use.
  listings_->mayChangeUnseen = std::move(unwatched);
}

}  // namespace quirno
