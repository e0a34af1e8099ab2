// Internal to the file system (platform/file_system.h): the per-directory cache of names behind its lookups.
//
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
// queued is read again. Where no watch can be had, or where the file system
// may change under it unreported (FUSE, NFS, CIFS, 9p: another machine's or
// another layer's changes queue nothing, and an event of Quirno's own save
// would pass for the only change), nothing is kept and every lookup reads the
// directory.
//
// A listing holds each name's type as the read gave it, so a listing of
// names costs no stat where the file system tells the type.
#pragma once

#include <sys/inotify.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quirno {

class DirectoryListings {
 public:
  DirectoryListings() = default;
  DirectoryListings(const DirectoryListings&) = delete;
  DirectoryListings& operator=(const DirectoryListings&) = delete;
  ~DirectoryListings();

  // The names of `dir` that are `name` in another case, sorted; nullopt (errno
  // set) when the directory cannot be read.
  std::optional<std::vector<std::string>> Spellings(const std::string& dir, std::string_view name);

  // Every name of `dir` in no particular order; nullopt (errno set) when it cannot be read.
  std::optional<std::vector<std::string>> Names(const std::string& dir);

  // Calls `each` with every name of `dir` but "." and ".." and its type as a
  // DT_ value (DT_UNKNOWN where the read did not tell); false (errno set) when
  // it cannot be read. The listing is kept for the lookups that follow.
  // Unless `keep`, the directory is read without keeping a listing (nor using one).
  bool ForEach(const std::string& dir, const std::function<void(std::string_view, unsigned char)>& each,
               bool keep = true);

  // How many times a directory was read, for tests.
  int Reads() const { return reads_; }
  // Tests stand in for a file system whose changes a watch may not see: true
  // for a directory makes it one.
  std::function<bool(const std::string& dir)> mayChangeUnseen;

  // Whether a file system of this type (statfs's f_type) may change without
  // an inotify watch on it seeing every change.
  static bool MayChangeUnseen(long fileSystemType);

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
  struct Name {
    std::string name;
    std::uint64_t key;   // of the name in upper case
    unsigned char type;  // DT_ value; DT_UNKNOWN when not told
  };
  // A flat list, searched by key: a read of many thousand names costs no
  // more than the names, and a search is one pass over the keys.
  struct Listing {
    struct timespec mtime {
    }, ctime{};
    bool queued = false;  // changes were applied since the stamps were taken
    int applied = 0;      // changes applied by this drain of the queue
    std::vector<Name> names;
  };
  static constexpr std::size_t kMaxListings = 64;
  static constexpr int kMaxApplied = 64;
  static constexpr std::uint32_t kWatched =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

  static std::uint64_t Key(std::string_view name);
  static bool SameTime(const struct timespec& a, const struct timespec& b);

  // Every name but "." and ".." with its type; `dirStat` gets the
  // directory's status as it was before the first name was read.
  template <typename Each>
  bool ReadNames(const std::string& dir, struct stat* dirStat, Each each);
  bool MayChangeUnseen(const std::string& dir) const;

  // The kept listing of `dir`, brought up to date or read afresh (a flat
  // listing costs little more than the plain search it spares); nullptr
  // when none can be kept.
  const Listing* Current(const std::string& dir);

  // Applies the changes the watches queued.
  void TakeQueued();

  void Forget();

  static constexpr int kNotOpened = -2;
  int fd_ = kNotOpened;
  std::unordered_map<Id, Listing, IdHash> listings_;
  std::unordered_map<int, Id> watched_;  // watch descriptor -> its directory
  int reads_ = 0;
};

}  // namespace quirno
