// Files that Quirno alone writes beside the user's (NAME.SAV): never a link's
// target, a device or anything else that only bears the name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory_listings.h"
#include "platform/file_system.h"
#include "platform/file_system_internal.h"

namespace quirno {

using namespace file_system_internal;
namespace {

// The entry `name` names in any case, as it is: a link is not followed.
std::optional<Found> FindEntry(DirectoryListings& listings, const std::string& dir, std::string_view name) {
  struct stat st {};
  if (::lstat(Join(dir, name).c_str(), &st) == 0) return Found{std::string(name), st};
  for (const std::string& n : listings.Spellings(dir, name).value_or(std::vector<std::string>{})) {
    if (::lstat(Join(dir, n).c_str(), &st) == 0) return Found{n, st};
  }
  return std::nullopt;
}

FsResult WhyNotOwn(std::string_view dosName, const struct stat& st) {
  return S_ISDIR(st.st_mode) ? Failure(dosName, EISDIR) : Failure(dosName, "not a regular file");
}

}  // namespace

std::optional<DirEntry> FileSystem::OwnFile(std::string_view dosName) const {
  const auto sp = SplitPath(dosName);
  if (!sp || !IsPlainName(sp->name)) return std::nullopt;
  const auto f = FindEntry(*listings_, sp->dir, sp->name);
  if (!f || !S_ISREG(f->st.st_mode)) return std::nullopt;
  return MakeDirEntry(f->name, f->st);
}

FsResult FileSystem::WriteOwnFile(std::string_view dosName, std::string_view content) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  if (!IsPlainName(sp->name)) return Failure(dosName, "invalid file name");
  std::string name = sp->name;
  if (const auto f = FindEntry(*listings_, sp->dir, sp->name)) {
    // A link there is replaced by the rename, never written through.
    if (!S_ISREG(f->st.st_mode) && !S_ISLNK(f->st.st_mode)) return WhyNotOwn(dosName, f->st);
    name = f->name;
  }
  const std::string path = Join(sp->dir, name);
  ScratchFile temp;
  if (const int err = temp.Create(sp->dir, kTempExt, 0600)) return Failure(dosName, err);
  if (!WriteAllAt(temp.fd(), content, 0, failWrites && failWrites(path))) return Failure(dosName, errno);
  Record(Step::kWrite, temp.path());
  if (::fsync(temp.fd()) != 0) return Failure(dosName, errno);
  Record(Step::kSync, temp.path());
  if (const int err = temp.Close()) return Failure(dosName, err);
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return Failure(dosName, errno);
  temp.Release();
  Record(Step::kRename, path);
  const int dfd = ::open(sp->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    if (::fsync(dfd) == 0) Record(Step::kSyncDirectory, sp->dir);
    ::close(dfd);
  }
  return FsResult::Ok();
}

FsResult FileSystem::DeleteOwnFile(std::string_view dosName) {
  const auto sp = SplitPath(dosName);
  if (!sp) return Unsplittable(dosName);
  if (!IsPlainName(sp->name)) return Failure(dosName, "invalid file name");
  const auto f = FindEntry(*listings_, sp->dir, sp->name);
  if (!f) return Failure(dosName, ENOENT);
  if (!S_ISREG(f->st.st_mode)) return WhyNotOwn(dosName, f->st);
  if (::unlink(Join(sp->dir, f->name).c_str()) != 0) return Failure(dosName, errno);
  return FsResult::Ok();
}

}  // namespace quirno
