// Form files and the configuration read without a screen: found in any case,
// short or damaged records made well-formed, every failure a reason.
#include "domain/form_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace quirno {
namespace {

TEST(FormFiles, NamesAndTheNameCheck) {
  EXPECT_EQ(FormFileNameOf("NEWS"), "NEWS.FRM");
  EXPECT_EQ(FormFileNameOf("news.frm"), "news.frm");
  EXPECT_EQ(FormFileNameOf("news.bbs"), "news.bbs.FRM");

  for (const char* good : {"NEWS", "news", " A ", "12345678", "{}[]@'`~", "_^$!#%&-"}) {
    EXPECT_TRUE(IsValidBulletinName(good)) << good;
  }
  for (const char* bad : {"", "   ", "123456789", "A B", "A.B", "A/B", "..\\X", "A*", "\xC4"}) {
    EXPECT_FALSE(IsValidBulletinName(bad)) << bad;
  }
}

TEST(FormFiles, OnlyPlainFormFileNamesAreUsable) {
  for (const char* ok : {"NEWS.FRM", "news.frm", "A+B.FRM", "..FRM", "A B.FRM"}) {
    EXPECT_TRUE(IsUsableFormFileName(ok)) << ok;
  }
  for (const char* bad : {"", ".FRM", "NEWS", "LONGERNAME12", "..\\X.FRM", "../X.FRM", "C:X.FRM", "*.FRM", "A?.FRM"}) {
    EXPECT_FALSE(IsUsableFormFileName(bad)) << bad;
  }
}

TEST(FormFiles, ReadsARecordFoundInAnyCaseAndMendsItsLineCount) {
  test::TempDir dir;
  FileSystem fs(dir.str());
  BulletinForm f;
  f.SetBulletinName("NEWS");
  f.SetLineCount(99);
  const std::string bytes(reinterpret_cast<const char*>(f.Bytes().data()), f.Bytes().size());
  dir.Write("news.frm", bytes);
  dir.Write("SHORT.FRM", bytes.substr(0, 200));
  std::string negative = bytes;
  negative[BulletinForm::kLineCount] = static_cast<char>(0xFD);
  negative[BulletinForm::kLineCount + 1] = static_cast<char>(0xFF);
  dir.Write("NEG.FRM", negative);

  FormFileRead r = ReadFormFile(fs, "NEWS.FRM");
  ASSERT_TRUE(r.result) << r.result.error;
  EXPECT_EQ(r.form.BulletinName(), "NEWS    ");
  EXPECT_EQ(r.form.LineCount(), 50);
  EXPECT_EQ(ReadFormFile(fs, "NEG.FRM").form.LineCount(), 0);

  r = ReadFormFile(fs, "SHORT.FRM");
  ASSERT_TRUE(r.result);
  EXPECT_EQ(r.form.BulletinName(), std::string(8, '\0'));  // the missing bytes read as zero

  r = ReadFormFile(fs, "GONE.FRM");
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.result.error, "GONE.FRM: no such file or directory");
  std::filesystem::create_directory(dir.path() / "DIR.FRM");
  r = ReadFormFile(fs, "DIR.FRM");
  EXPECT_FALSE(r.result);
  EXPECT_NE(r.result.error.find("DIR.FRM"), std::string::npos) << r.result.error;
}

TEST(FormFiles, ConfigurationFromTheFileOrTheBuiltInSettings) {
  test::TempDir dir;
  FileSystem fs(dir.str());
  ConfigurationRead r = ReadConfiguration(fs);
  EXPECT_TRUE(r.result);
  EXPECT_FALSE(r.fromFile);
  EXPECT_EQ(r.config, ProgramConfig::Defaults());

  ProgramConfig mine = ProgramConfig::Defaults();
  mine.SetSample("SYSOP", "Someone Else");
  dir.Write("QUIRNO.CFG", std::string(reinterpret_cast<const char*>(mine.Bytes().data()), mine.Bytes().size()));
  r = ReadConfiguration(fs);
  ASSERT_TRUE(r.result);
  EXPECT_TRUE(r.fromFile);
  EXPECT_EQ(r.config, mine);

  // A directory of that name is no configuration, as at start-up.
  test::TempDir other;
  std::filesystem::create_directory(other.path() / "Quirno.Cfg");
  r = ReadConfiguration(FileSystem(other.str()));
  EXPECT_TRUE(r.result);
  EXPECT_FALSE(r.fromFile);
}

TEST(FormFiles, DirectoryTestAndWholeFileRead) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Bbs" / "Sub");
  dir.Write("file.txt", "abc");
  FileSystem fs(dir.str(), dir.str());
  const std::pair<const char*, bool> paths[] = {
      {"", false},      {"\\", true},  {"/", true},         {"C:\\", true},    {"c:/", true},
      {"D:\\", false},  {"BBS", true}, {"bbs\\sub", true},  {"\\BBS", true},   {"C:\\bbs", true},
      {"BBS\\", false}, {"C:", false}, {"file.txt", false}, {"gone", false},   {"B?S", true},
      {"B*", true},     {"X*", false}, {".", true},         {"BBS\\..", true},
  };
  for (const auto& [path, exists] : paths) EXPECT_EQ(BulletinDirectoryExists(fs, path), exists) << path;
  EXPECT_FALSE(BulletinDirectoryExists(fs, std::string(50, '\0')));

  std::string content;
  ASSERT_TRUE(ReadWholeFile(fs, "FILE.TXT", 100, content));
  EXPECT_EQ(content, "abc");
  const FsResult big = ReadWholeFile(fs, "file.txt", 2, content);
  EXPECT_FALSE(big);
  EXPECT_NE(big.error.find("too large"), std::string::npos) << big.error;
  EXPECT_FALSE(ReadWholeFile(fs, "Bbs", 100, content));
}

}  // namespace
}  // namespace quirno
