// The listings the file system keeps between lookups: whatever changes a
// directory, and however soon, the next lookup sees it, with the same case
// rules as a fresh read of the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory_listings.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Sorted(std::optional<std::vector<std::string>> names) {
  std::vector<std::string> v = names.value_or(std::vector<std::string>{"(unreadable)"});
  std::sort(v.begin(), v.end());
  return v;
}

// Another program's changes, each made right after a lookup that kept the
// listing (so in the same clock tick as often as not, where the directory's
// timestamps do not move), are all seen by the next lookup.
TEST(DirectoryListings, ChangesBehindQuirnosBackAreSeenAtOnce) {
  test::TempDir d;
  FileSystem f(d.str());
  const std::string dir = d.str();
  ASSERT_TRUE(f.Listing(dir));  // kept from here on
  for (int i = 0; i < 50; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(f.FindFile("NEW" + n + ".FRM"), std::nullopt);
    d.Write("new" + n + ".frm", "x");
    EXPECT_EQ(f.FindFile("NEW" + n + ".FRM"), dir + "/new" + n + ".frm");

    fs::rename(d.path() / ("new" + n + ".frm"), d.path() / ("Moved" + n + ".frm"));
    EXPECT_EQ(f.FindFile("new" + n + ".FRM"), std::nullopt);
    EXPECT_EQ(f.FindFile("MOVED" + n + ".FRM"), dir + "/Moved" + n + ".frm");

    fs::remove(d.path() / ("Moved" + n + ".frm"));
    EXPECT_EQ(f.FindFile("MOVED" + n + ".FRM"), std::nullopt);
    // Written after the other spelling went: the program's own spelling.
    ASSERT_TRUE(f.WriteFile("MOVED" + n + ".FRM", "y"));
    EXPECT_TRUE(d.Exists("MOVED" + n + ".FRM"));
    EXPECT_FALSE(d.Exists("Moved" + n + ".FRM"));
  }
  EXPECT_EQ(Sorted(f.Listing(dir)).size(), 50u);
}

// The case rules with a kept listing: the exact spelling first, then the
// others in name order; a write goes into the file that exists in any case,
// a dangling link among them, and Quirno's own creations, renames (a
// replacement is one) and deletions count at once.
TEST(DirectoryListings, CaseRulesHoldWithAKeptListing) {
  test::TempDir d;
  FileSystem f(d.str());
  const std::string dir = d.str();
  ASSERT_TRUE(f.Listing(dir));  // kept from here on
  d.Write("news.frm", "lower");
  d.Write("NEWS.frm", "mixed");
  EXPECT_EQ(f.FindFile("news.frm"), dir + "/news.frm");
  EXPECT_EQ(f.FindFile("NEWS.FRM"), dir + "/NEWS.frm");  // "NEWS.frm" sorts before "news.frm"
  ASSERT_TRUE(f.WriteFile("News.Frm", "new"));
  EXPECT_EQ(d.Read("NEWS.frm"), "new");
  EXPECT_FALSE(d.Exists("News.Frm"));

  ASSERT_TRUE(f.Delete("NEWS.FRM"));  // the first in name order goes
  EXPECT_FALSE(d.Exists("NEWS.frm"));
  EXPECT_EQ(f.FindFile("NEWS.FRM"), dir + "/news.frm");
  ASSERT_TRUE(f.Delete("NEWS.FRM"));
  EXPECT_EQ(f.FindFile("NEWS.FRM"), std::nullopt);

  ASSERT_TRUE(f.WriteFile("ONE.BBS", "1"));
  EXPECT_EQ(f.FindFile("one.bbs"), dir + "/ONE.BBS");
  ASSERT_TRUE(f.WriteFile("one.bbs", "2"));  // into the file just made, not beside it
  EXPECT_EQ(Sorted(f.Listing(dir)), std::vector<std::string>{"ONE.BBS"});

  fs::create_symlink("target.bbs", d.path() / "link.bbs");
  ASSERT_TRUE(f.WriteFile("LINK.BBS", "through"));
  EXPECT_TRUE(fs::is_symlink(d.path() / "link.bbs"));
  EXPECT_EQ(d.Read("target.bbs"), "through");
  EXPECT_EQ(Sorted(f.Listing(dir)), (std::vector<std::string>{"ONE.BBS", "link.bbs", "target.bbs"}));
}

// A directory named by the same path may be another one by the next lookup;
// a directory that cannot be read is reported, not taken for an empty one.
TEST(DirectoryListings, ADirectoryReplacedOrUnreadableIsNotMistaken) {
  test::TempDir d;
  fs::create_directory(d.path() / "SUB");
  d.Write("SUB/old.frm", "x");
  FileSystem f(d.str());
  EXPECT_EQ(f.FindFile("SUB\\OLD.FRM"), d.str() + "/SUB/old.frm");
  fs::rename(d.path() / "SUB", d.path() / "GONE");
  fs::create_directory(d.path() / "SUB");
  d.Write("SUB/New.frm", "y");
  EXPECT_EQ(f.FindFile("SUB\\OLD.FRM"), std::nullopt);
  EXPECT_EQ(f.FindFile("SUB\\NEW.FRM"), d.str() + "/SUB/New.frm");
  EXPECT_EQ(Sorted(f.Listing(d.str() + "/SUB")), std::vector<std::string>{"New.frm"});

  int err = 0;
  EXPECT_EQ(f.Listing(d.str() + "/NOWHERE", &err), std::nullopt);
  EXPECT_EQ(err, ENOENT);
  if (::geteuid() != 0) {  // root reads any directory
    ::chmod((d.str() + "/SUB").c_str(), 0300);
    EXPECT_EQ(f.Listing(d.str() + "/SUB", &err), std::nullopt);
    EXPECT_EQ(err, EACCES);
    ::chmod((d.str() + "/SUB").c_str(), 0700);
  }
}

// More changes than the watch can queue: the lost ones (a case rename among
// them, last) are not taken for none, and a save goes into the renamed file.
TEST(DirectoryListings, ChangesBeyondAFullQueueAreSeen) {
  test::TempDir d;
  d.Write("NEWS.FRM", "old");
  FileSystem f(d.str());
  ASSERT_TRUE(f.Listing(d.str()));  // kept from here on
  ASSERT_TRUE(f.WriteFile("NEWS.FRM", "ours"));
  // More than a drain applies one by one: the listing is read again.
  for (int i = 0; i < 100; ++i) d.Write("busy" + std::to_string(i), "x");
  fs::rename(d.path() / "NEWS.FRM", d.path() / "News.frm");
  EXPECT_EQ(f.FindFile("NEWS.FRM"), d.str() + "/News.frm");
  EXPECT_EQ(f.FindFile("BUSY99"), d.str() + "/busy99");
  fs::rename(d.path() / "News.frm", d.path() / "NEWS.FRM");
  EXPECT_EQ(f.FindFile("news.frm"), d.str() + "/NEWS.FRM");
  int queue = 16384;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
  for (int i = 0; i <= queue; ++i) {
    const int fd = ::open((d.str() + "/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  fs::rename(d.path() / "NEWS.FRM", d.path() / "news.frm");
  EXPECT_EQ(f.FindFile("NEWS.FRM"), d.str() + "/news.frm");
  ASSERT_TRUE(f.WriteFile("NEWS.FRM", "saved"));
  EXPECT_EQ(d.Read("news.frm"), "saved");
  EXPECT_FALSE(d.Exists("NEWS.FRM"));
}

// Where changes may go unreported (FUSE, NFS, CIFS, 9p), nothing is kept: a
// save of Quirno's own, then another program's case rename, and the next
// lookup reads the directory afresh and finds the renamed file.
TEST(DirectoryListings, AMountThatMayChangeUnseenIsReadAfreshEachTime) {
  struct Type {
    long magic;
    bool unseen;
  };
  const Type types[] = {{0x65735546, true},  {0x6969, true},     {static_cast<long>(0xFF534D42), true},
                        {0x01021997, true},  {0xEF53, false},    {0x01021994, false},
                        {0x9123683E, false}, {0x58465342, false}};  // FUSE NFS CIFS 9p; ext4 tmpfs btrfs xfs
  for (const Type& t : types) EXPECT_EQ(DirectoryListings::MayChangeUnseen(t.magic), t.unseen) << std::hex << t.magic;

  for (const bool unwatched : {false, true}) {
    test::TempDir d;
    d.Write("NEWS.FRM", "old");
    FileSystem f(d.str());
    if (unwatched) f.TreatAsUnwatched([](const std::string&) { return true; });
    ASSERT_TRUE(f.Listing(d.str()));
    ASSERT_TRUE(f.WriteFile("NEWS.FRM", "ours"));
    fs::rename(d.path() / "NEWS.FRM", d.path() / "news.frm");
    const int reads = f.DirectoryReads();
    EXPECT_EQ(f.FindFile("NEWS.FRM"), d.str() + "/news.frm");
    ASSERT_TRUE(f.WriteFile("NEWS.FRM", "saved"));
    EXPECT_EQ(d.Read("news.frm"), "saved");
    EXPECT_FALSE(d.Exists("NEWS.FRM"));
    // Read for each lookup where it may change unseen; a watched one is not read again.
    EXPECT_EQ(f.DirectoryReads() - reads, unwatched ? 2 : 0) << unwatched;
  }
}

}  // namespace
}  // namespace quirno
