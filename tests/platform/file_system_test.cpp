// DOS paths on the host, names in any case, and writes that fail without
// harming the file they were to replace.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

// A root with BBS/ and CUR/ (the current directory) in it.
struct Tree {
  test::TempDir dir;
  std::string root = dir.str();
  std::string cur = root + "/CUR";
  FileSystem files{cur, root};
  Tree() {
    fs::create_directory(dir.path() / "BBS");
    fs::create_directory(dir.path() / "CUR");
  }
};

std::vector<std::string> Names(const test::TempDir& d, const std::string& sub) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(d.path() / sub)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(FileSystemPaths, DosFormsMapOntoTheHost) {
  Tree t;
  struct Case {
    const char* dos;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"NEWS.FRM", t.cur + "/NEWS.FRM"},
      {"\\BBS", t.root + "/BBS"},
      {"/BBS", t.root + "/BBS"},
      {"\\", t.root},
      {"C:\\BBS\\NEWS.BBS", t.root + "/BBS/NEWS.BBS"},
      {"c:/bbs/news.bbs", t.root + "/BBS/news.bbs"},  // the directory found in any case
      {"C:NEWS.FRM", t.cur + "/NEWS.FRM"},            // C: without a separator: its current directory
      {"..\\BBS", t.cur + "/../BBS"},
      {"\\..\\..\\BBS", t.root + "/BBS"},  // nothing above the root
      {"BBS\\\\X", t.cur + "/BBS/X"},
      {"D:\\BBS", std::nullopt},
      {"z:X", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(t.files.HostPath(c.dos), c.host) << c.dos;
  EXPECT_EQ(t.files.HostPath(std::string_view("NE\0WS", 5)), std::nullopt);
}

// 8.3 names match as DOS matched them; a host name DOS could not hold still
// matches as a plain wildcard, so such a file is listed by its own name.
TEST(FileSystemPaths, PatternsMatchAsDosMatchedThem) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  const Case cases[] = {
      {"NEWS.FRM", "*.FRM", true},     {"news.frm", "*.FRM", true},
      {"News.Frm", "*.frm", true},     {"NEWS", "*.FRM", false},
      {"NEWS.FR", "*.FRM", false},     {"NEWS.FRMX", "*.FRM", false},
      {"A.B.FRM", "*.FRM", true},      {"LONGERNAME.FRM", "*.FRM", true},
      {"LONG.FRMX", "*.FRM", false},   {"NEWS.FRM", "N?WS.*", true},
      {"NEWS.FRM", "NEWS?.FRM", true}, {"NEWS.FRM", "*.*", true},
      {"NEWS.FRM", "*", false},        {"NEWS", "*", true},
      {"NOTES.FRM", "N*S.FRM", true},  {"NEWS.FRM", "NEWS.FRM", true},
      {"NEWS.FRM", "NEW.FRM", false},  {"A B.FRM", "*.FRM", true},
      {"..FRM", "*.FRM", true},        {"A\tB.FRM", "*.FRM", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSystem::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

TEST(FileSystemPaths, PlainNames) {
  for (const char* good : {"NEWS.FRM", "Quirno.Cfg", "A", "{}[]@'`.BBS"})
    EXPECT_TRUE(FileSystem::IsPlainName(good)) << good;
  for (const char* bad : {"", ".", "..", "A\\B", "A/B", "C:X", "*.FRM", "N?.FRM", "A\tB"}) {
    EXPECT_FALSE(FileSystem::IsPlainName(bad)) << bad;
  }
}

TEST(FileSystemNames, FoundInAnyCaseAndWrittenToTheFileThatExists) {
  Tree t;
  FileSystem& f = t.files;
  test::TempDir& d = t.dir;
  d.Write("CUR/news.frm", "lower");
  d.Write("CUR/NEWS.FRM", "upper");
  EXPECT_EQ(f.FindFile("news.frm"), t.cur + "/news.frm");  // the exact spelling first
  EXPECT_EQ(f.FindFile("News.Frm"), t.cur + "/NEWS.FRM");  // then the others in name order
  EXPECT_EQ(f.FindFile("\\bbs\\..\\cur\\NEWS.FRM"), t.cur + "/NEWS.FRM");
  EXPECT_EQ(f.FindFile("GONE.FRM"), std::nullopt);
  EXPECT_EQ(f.FindFile("BBS"), std::nullopt);    // a directory is not a file
  EXPECT_EQ(f.FindFile("*.FRM"), std::nullopt);  // no wildcards in a name that is opened

  d.Write("CUR/quirno.cfg", "old");
  ASSERT_TRUE(f.WriteFile("Quirno.Cfg", "new"));
  EXPECT_EQ(d.Read("CUR/quirno.cfg"), "new");
  EXPECT_EQ(Names(d, "CUR"), (std::vector<std::string>{"NEWS.FRM", "news.frm", "quirno.cfg"}));
  ASSERT_TRUE(f.WriteFile("FRESH.BBS", "x"));
  EXPECT_TRUE(d.Exists("CUR/FRESH.BBS"));  // a new file is named as the program spells it

  ASSERT_TRUE(f.Delete("Fresh.bbs"));
  EXPECT_FALSE(d.Exists("CUR/FRESH.BBS"));
  EXPECT_EQ(f.Delete("FRESH.BBS").error, "FRESH.BBS: no such file or directory");
  EXPECT_EQ(f.Delete("\\BBS").error, "BBS: is a directory");
  EXPECT_TRUE(fs::is_directory(d.path() / "BBS"));
}

TEST(FileSystemNames, ListShowsFilesAndDirectoriesOfOneDirectoryOnly) {
  Tree t;
  t.dir.Write("CUR/b.frm", "12345");
  t.dir.Write("CUR/A.FRM", "");
  t.dir.Write("CUR/LONGNAME1.FRM", "");
  t.dir.Write("CUR/x.frm.bak", "");
  t.dir.Write("BBS/OTHER.FRM", "");
  fs::create_directory(t.dir.path() / "CUR/SUB.FRM");
  ::mkfifo((t.cur + "/PIPE.FRM").c_str(), 0600);
  std::vector<std::string> names;
  for (const DirEntry& e : t.files.List("*.FRM")) names.push_back(e.name + (e.isDirectory ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"A.FRM", "LONGNAME1.FRM", "SUB.FRM/", "b.frm"}));
  EXPECT_EQ(t.files.List("\\BBS\\*.frm").size(), 1u);
  ASSERT_EQ(t.files.List("B.FRM").size(), 1u);  // one name, in any case
  EXPECT_EQ(t.files.List("B.FRM")[0].size, 5u);
  EXPECT_EQ(t.files.List("longname1.frm").size(), 1u);  // named exactly, a long name is found
  int err = -1;
  EXPECT_TRUE(t.files.List("NOWHERE\\*.FRM", &err).empty());
  EXPECT_EQ(err, 0);  // a missing directory holds no match; it is not an error
}

// --- writes that fail

TEST(FileSystemWrites, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  Tree t;
  const std::string old(4188, 'o');
  t.dir.Write("CUR/NEWS.FRM", old + "tail");
  std::vector<std::string> asked;
  t.files.failWrites = [&](const std::string& host) {
    asked.push_back(host);
    return true;
  };
  const std::string record(4188, 'n');
  const FsResult r =
      t.files.WriteRecord("news.frm", {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "news.frm: no space left on device");
  EXPECT_EQ(asked, std::vector<std::string>{t.cur + "/NEWS.FRM"});
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), old + "tail");
  EXPECT_EQ(Names(t.dir, "CUR"), std::vector<std::string>{"NEWS.FRM"});

  EXPECT_EQ(t.files.WriteFile("C:\\BBS\\NEWS.BBS", "bulletin").error, "NEWS.BBS: no space left on device");
  EXPECT_TRUE(Names(t.dir, "BBS").empty());

  t.files.failWrites = nullptr;
  ASSERT_TRUE(t.files.WriteFile("\\BBS\\NEWS.BBS", "bulletin"));
  EXPECT_EQ(t.dir.Read("BBS/NEWS.BBS"), "bulletin");
}

TEST(FileSystemWrites, FailuresNameTheFileAndTheReason) {
  Tree t;
  fs::create_directory(t.dir.path() / "CUR/NEWS.FRM");
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"NEWS.FRM", "NEWS.FRM: is a directory"},
      {"news.frm", "news.frm: is a directory"},
      {"NOPE\\X.BBS", "X.BBS: no such file or directory"},
      {"*.BBS", "*.BBS: invalid file name"},
      {"BBS\\", "BBS\\: invalid file name"},
      {"D:\\X.BBS", "X.BBS: invalid drive"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.files.WriteFile(c.name, "x").error, c.error) << c.name;
  EXPECT_TRUE(fs::is_directory(t.dir.path() / "CUR/NEWS.FRM"));
  EXPECT_EQ(Names(t.dir, "CUR"), std::vector<std::string>{"NEWS.FRM"});
}

TEST(FileSystemWrites, ReplacingKeepsPermissionsAndLinks) {
  Tree t;
  t.dir.Write("CUR/real.frm", "old");
  ::chmod((t.cur + "/real.frm").c_str(), 0640);
  fs::create_symlink("real.frm", t.dir.path() / "CUR/LINK.FRM");
  ASSERT_TRUE(t.files.WriteFile("LINK.FRM", "new"));
  EXPECT_TRUE(fs::is_symlink(t.dir.path() / "CUR/LINK.FRM"));
  EXPECT_EQ(t.dir.Read("CUR/real.frm"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((t.cur + "/real.frm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(t.files.WriteFile("NEW.FRM", "x"));
  ASSERT_EQ(::stat((t.cur + "/NEW.FRM").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);  // an ordinary file, not a private temporary one
}

TEST(FileSystemTemporary, PrivateFileInTheTemporaryDirectory) {
  test::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", tmp.str().c_str(), 1);
  FileSystem f;
  std::string host;
  ASSERT_TRUE(f.WriteTemporary("sample\r\n", host));
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(fs::path(host).parent_path(), tmp.path());
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string back;
  ASSERT_TRUE(f.ReadHost(host, back));
  EXPECT_EQ(back, "sample\r\n");
  ASSERT_TRUE(f.DeleteHost(host));
  EXPECT_FALSE(fs::exists(host));
  EXPECT_FALSE(f.ReadHost(host, back));
  EXPECT_EQ(back, "sample\r\n");  // a failed read leaves the text alone
}

}  // namespace
}  // namespace quirno
