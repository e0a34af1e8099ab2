// The display file, byte for byte: the Welcome bulletin as a golden file, the
// layout's edge cases, the file name and the write.
#include "domain/bulletin_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "support/test_support.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

using test::Fixture;

BulletinForm Welcome() { return test::FormFixture("welcome.frm"); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Chr(int code, int n = 1) { return std::string(static_cast<std::size_t>(n), static_cast<char>(code)); }

TEST(BulletinWriter, WelcomeBulletinMatchesTheGoldenFile) {
  const std::string golden = Fixture("welcome.bbs");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(BulletinText(Welcome()), golden);

  BulletinForm plain = Welcome();
  plain.SetScreenFlags(0);
  const auto lines = Lines(BulletinText(plain));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 22), "@NOPAUSE@@NOSTOP@@1E@" + Chr(201));
  EXPECT_EQ(lines[5].substr(lines[5].size() - 4), "@07@");
}

TEST(BulletinWriter, ColorCodes) {
  struct Case {
    int background, foreground;
    const char* code;
  };
  const Case cases[] = {{1, 15, "@1F@"},  {0, 7, "@07@"},   {16, 20, "@00@"},  {-1, 10, "@0A@"},
                        {15, -3, "@F0@"}, {10, 11, "@AB@"}, {32767, 9, "@09@"}};
  for (const Case& c : cases) EXPECT_EQ(ColorCode(c.background, c.foreground), c.code);
}

TEST(BulletinWriter, HeaderTitleFillRuns) {
  struct Case {
    std::string text;
    int position, left, right;
  };
  const std::string longest(67, 'T');
  const Case cases[] = {
      {"", 0, 4, 71},
      {"", 2, 71, 4},
      {"", 1, 38, 37},
      {"", -7, 71, 4},
      {longest, 0, 4, 4},
      {longest, 1, 4, 4},
      {longest, 2, 4, 4},
      {"A", 1, 37, 37},
      {"ABC", 1, 36, 36},
      {"AB", 1, 36, 37},
      {"ABCD", 1, 36, 35},
      {"Welcome", 1, 34, 34},
      {"  Inner  blanks   ", 0, 4, 56},
  };
  for (const Case& c : cases) {
    BulletinForm f = Welcome();
    f.SetHeaderText(c.text);
    f.SetTextPosition(static_cast<std::int16_t>(c.position));
    f.SetHeaderFillChar('.');
    const std::string title = " " + std::string(record::TrimRight(f.HeaderText())) + " ";
    const std::string expected = Chr(186) + "@1B@" + std::string(static_cast<std::size_t>(c.left), '.') + "@1F@" +
                                 title + "@1B@" + std::string(static_cast<std::size_t>(c.right), '.') + "@1E@" +
                                 Chr(186);
    EXPECT_EQ(Lines(BulletinText(f))[1], expected) << '"' << c.text << "\" at " << c.position;
  }
}

TEST(BulletinWriter, FooterIsCentredOverTheWholeLine) {
  struct Case {
    std::string text;
    int left, right;
  };
  const Case cases[] = {
      {std::string(77, 'F'), 0, 0}, {"", 38, 39}, {"Press a key", 33, 33}, {"A", 38, 38}, {"AB", 38, 37}};
  for (const Case& c : cases) {
    BulletinForm f = Welcome();
    f.SetFooterText(c.text);
    const std::string expected = "@08@" + Chr(196, c.left) + "@0E@ " + c.text + " @08@" + Chr(196, c.right) + "@07@";
    EXPECT_EQ(Lines(BulletinText(f))[5], expected) << c.text;
  }
}

TEST(BulletinWriter, BodyLines) {
  BulletinForm f = Welcome();
  f.SetBodyLine(1, "   ");
  f.SetBodyLine(2, "  kept leading blanks   ");
  f.SetBodyLine(3, "stale text above LineCount");
  auto lines = Lines(BulletinText(f));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], "@07@");  // an all-blank line is an empty line
  EXPECT_EQ(lines[4], "  kept leading blanks");

  f.SetLineCount(0);
  lines = Lines(BulletinText(f));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].substr(0, 8), "@07@@08@");  // the body colour opens the footer line

  // A count beyond the 50 lines the record holds reads no further than line 50.
  f.SetLineCount(200);
  EXPECT_EQ(Lines(BulletinText(f)).size(), 5u + 50u);
  f.SetLineCount(-3);
  EXPECT_EQ(Lines(BulletinText(f)).size(), 5u);
}

TEST(BulletinWriter, BoxTypes) {
  struct Case {
    int type;
    std::string top, side, bottom;
  };
  const Case cases[] = {
      {0, std::string(79, ' '), " ", std::string(79, ' ')},
      {1, Chr(218) + Chr(196, 77) + Chr(191), Chr(179), Chr(192) + Chr(196, 77) + Chr(217)},
      {2, Chr(201) + Chr(205, 77) + Chr(187), Chr(186), Chr(200) + Chr(205, 77) + Chr(188)},
      {3, Chr(213) + Chr(205, 77) + Chr(184), Chr(179), Chr(212) + Chr(205, 77) + Chr(190)},
      {4, Chr(214) + Chr(196, 77) + Chr(183), Chr(186), Chr(211) + Chr(196, 77) + Chr(189)},
      {65, std::string(79, 'A'), "A", std::string(79, 'A')},
      {321, std::string(79, 'A'), "A", std::string(79, 'A')},  // only the low byte is a character
      {255, Chr(255, 79), Chr(255), Chr(255, 79)},
  };
  for (const Case& c : cases) {
    BulletinForm f = Welcome();
    f.SetBoxType(static_cast<std::int16_t>(c.type));
    const auto lines = Lines(BulletinText(f));
    EXPECT_EQ(lines[0], "@CLS@@NOSTOP@@1E@" + c.top) << c.type;
    EXPECT_EQ(lines[1].substr(0, 5), c.side + "@1B@") << c.type;
    EXPECT_EQ(lines[1].substr(lines[1].size() - 5), "@1E@" + c.side) << c.type;
    EXPECT_EQ(lines[2], c.bottom) << c.type;
  }
}

TEST(BulletinWriter, ColoursOutsideTheRangeAndStrayFlagBits) {
  BulletinForm f = Welcome();
  f.SetBoxColor(16);
  f.SetBoxBackground(-1);
  f.SetBodyTextColor(300);
  const auto lines = Lines(BulletinText(f));
  EXPECT_EQ(lines[0].substr(13, 4), "@00@");
  EXPECT_EQ(lines[3].substr(0, 4), "@00@");

  struct Case {
    int flags;
    const char* start;
    bool pause;
  };
  const Case cases[] = {{0, "@NOPAUSE@@NOSTOP@@", false},
                        {1, "@CLS@@NOPAUSE@@NOSTOP@@", false},
                        {2, "@NOSTOP@@", true},
                        {4, "@NOPAUSE@@STOP@@", false},
                        {7, "@CLS@@STOP@@", true},
                        {-8, "@NOPAUSE@@NOSTOP@@", false},
                        {0x7FF8 | 3, "@CLS@@NOSTOP@@", true}};
  for (const Case& c : cases) {
    BulletinForm g = Welcome();
    g.SetScreenFlags(static_cast<std::int16_t>(c.flags));
    const std::string text = BulletinText(g);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.flags;
    EXPECT_EQ(text.ends_with("@07@\r\n@PAUSE@\r\n"), c.pause) << c.flags;
  }
}

TEST(BulletinWriter, FileNames) {
  struct Case {
    const char* directory;
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"C:\\BBS", "NEWS", "C:\\BBS\\NEWS.BBS"},
      {"C:\\BBS   ", "NEWS    ", "C:\\BBS\\NEWS.BBS"},
      {"C:\\BBS\\", "NEWS", "C:\\BBS\\NEWS.BBS"},
      {"C:\\", "NEWS", "C:\\NEWS.BBS"},
      {"\\", "QUIRNO09", "\\QUIRNO09.BBS"},
      {"", "NEWS", "\\NEWS.BBS"},
      {"   ", "NEWS", "\\NEWS.BBS"},
      {"/srv/bbs/", "NEWS", "/srv/bbs/NEWS.BBS"},
  };
  for (const Case& c : cases) EXPECT_EQ(BulletinFileName(c.directory, c.name), c.file) << c.directory;
}

TEST(WriteBulletin, WritesIntoTheDirectoryWithOrWithoutATrailingSeparator) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "OUT");
  FileSystem files(dir.str() + "/CUR", dir.str());
  const BulletinForm f = Welcome();
  ASSERT_TRUE(WriteBulletin(files, f, "\\OUT                ", "WELCOME "));
  EXPECT_EQ(dir.Read("OUT/WELCOME.BBS"), Fixture("welcome.bbs"));
  dir.Write("OUT/other.bbs", "old");
  ASSERT_TRUE(WriteBulletin(files, f, "C:\\out\\", "OTHER"));
  EXPECT_EQ(dir.Read("OUT/other.bbs"), Fixture("welcome.bbs"));  // the existing file, in its own case
  ASSERT_TRUE(WriteBulletin(files, f, "\\", "QUIRNO09"));
  EXPECT_TRUE(dir.Exists("QUIRNO09.BBS"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT", "QUIRNO09.BBS"}));
}

TEST(WriteBulletin, AStoredNameNeverLeavesTheDirectory) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "OUT/SUB");
  FileSystem files(dir.str(), dir.str());
  for (const char* name : {"..\\X", "../X", "SUB/X", "C:X", "*", "A?", "..", "A.B", ""}) {
    const FsResult r = WriteBulletin(files, Welcome(), "\\OUT", name);
    EXPECT_FALSE(r) << name;
    EXPECT_NE(r.error.find("invalid file name"), std::string::npos) << r.error;
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"OUT"});
  EXPECT_TRUE(fs::is_empty(dir.path() / "OUT/SUB"));
}

TEST(WriteBulletin, AFailedWriteKeepsTheOldFile) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "OUT");
  dir.Write("OUT/NEWS.BBS", "the old bulletin\r\n");
  fs::create_directory(dir.path() / "OUT/DIR.BBS");
  FileSystem files(dir.str(), dir.str());
  files.failWrites = [](const std::string&) { return true; };
  EXPECT_EQ(WriteBulletin(files, Welcome(), "\\OUT", "NEWS").error, "NEWS.BBS: no space left on device");
  EXPECT_EQ(dir.Read("OUT/NEWS.BBS"), "the old bulletin\r\n");
  files.failWrites = nullptr;
  EXPECT_EQ(WriteBulletin(files, Welcome(), "\\OUT", "DIR").error, "DIR.BBS: is a directory");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path() / "OUT")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DIR.BBS", "NEWS.BBS"}));
}

}  // namespace
}  // namespace quirno
