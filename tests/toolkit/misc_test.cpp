// The small helpers: the key wait, the file and directory tests, listing,
// sorting and the last character code, with their error codes.
#include "toolkit/misc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/test_support.h"
#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

struct Keys {
  HeadlessConsole console;
  Toolkit tk{console};
};

TEST(WaitForKey, AcceptsOnlyTheListedKeys) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<KeyPress> keys;
    std::string result;
    std::size_t left;  // keys still queued afterwards
  };
  using namespace keys;
  const Case cases[] = {
      {"y upper-cased", "YN|", {Char('y'), Char('n')}, "Y", 1},
      {"others dropped", "YN|", {kEnter, kEscape, Char(' '), Ext(Scan::F1), Char('x'), Char('n')}, "N", 0},
      {"~ is Enter", "~`|", {Char('x'), Char('~'), Char('`'), kEnter}, "\r", 0},
      {"` is Escape", "~`|", {Char(' '), kEscape}, "\x1b", 0},
      {"\\ is the space bar", "\\|", {Char('\\'), Char(' ')}, " ", 0},
      {"extended by scan code", "Y|;<", {Char(';'), Ext(Scan::F2)}, std::string("\0<", 2), 0},
      {"F1", "Y|;<", {Ext(Scan::F1)}, std::string("\0;", 2), 0},
      // Alt+F1 is scan 104 ("h"): it must not pass for Up (72, "H").
      {"scan codes are not upper-cased", "|H", {Ext(Scan::AltF1), Ext(Scan::Up)}, std::string("\0H", 2), 0},
      {"no separator: all key characters", "YN", {Ext(Scan::F1), Char('n')}, "N", 0},
  };
  for (const Case& c : cases) {
    Keys k;
    for (const KeyPress& key : c.keys) k.console.Push(key);
    std::string got;
    ASSERT_TRUE(test::RunUntilIdle([&] { got = WaitForKey(k.tk, c.list); })) << c.name;
    EXPECT_EQ(got, c.result) << c.name;
    EXPECT_EQ(k.console.Pending(), c.left) << c.name;
  }
}

TEST(WaitForKey, WaitsInTheConsoleInsteadOfSpinning) {
  Keys k;
  k.console.Push(Idle{});
  k.console.Push(Idle{});
  k.console.Push(keys::Char('n'));
  EXPECT_EQ(WaitForKey(k.tk, "YN|"), "N");
  EXPECT_EQ(k.console.NowMs(), 2000u);  // two waits of a second each, no busy polling in between

  Keys none;
  none.console.Push(keys::Char('y'));
  EXPECT_EQ(WaitForKey(none.tk, "|"), "");  // a list that accepts nothing does not wait for ever
  EXPECT_EQ(none.tk.LastScreenError(), -1);
  EXPECT_EQ(none.console.Pending(), 1u);
}

// A root with BBS/ and the current directory CUR/ holding SUB/ and FILE.TXT.
struct Tree {
  test::TempDir dir;
  FileSystem files{dir.str() + "/CUR", dir.str()};
  HeadlessConsole console;
  Toolkit tk{console};
  Tree() {
    fs::create_directories(dir.path() / "BBS");
    fs::create_directories(dir.path() / "CUR/SUB");
    dir.Write("CUR/FILE.TXT", "text");
  }
};

TEST(DirectoryExists, RulesForPathsInBothForms) {
  Tree t;
  struct Case {
    const char* path;
    int result;
  };
  const Case cases[] = {
      {"\\", -1},       {"/", -1},       {"C:\\", -1},    {"c:/", -1},        {"D:\\", 0},     {"C:", 0},
      {"\\BBS", -1},    {"/BBS", -1},    {"C:\\BBS", -1}, {"c:\\bbs", -1},    {"C:/BBS", -1},  {"\\BBS\\", 0},
      {"C:\\BBS\\", 0}, {"/BBS/", 0},    {"SUB", -1},     {"sub", -1},        {"SUB\\", 0},    {"C:SUB", -1},
      {"C:X", 0},       {"FILE.TXT", 0}, {"NOPE", 0},     {"..\\BBS", -1},    {"../BBS", -1},  {".", -1},
      {"S*", -1},       {"F*.*", 0},     {"D:\\BBS", 0},  {"\\BBS\\NOPE", 0}, {"SUB\\..", -1},
  };
  for (const Case& c : cases) {
    t.tk.SetLastError(99);
    EXPECT_EQ(DirectoryExists(t.tk, t.files, c.path), c.result) << c.path;
    EXPECT_EQ(t.tk.LastScreenError(), 0) << c.path;  // finding nothing is not an error
  }
  EXPECT_EQ(DirectoryExists(t.tk, t.files, ""), 0);
  EXPECT_EQ(t.tk.LastScreenError(), -1);
}

TEST(FileExists, FilesOnlyInAnyCase) {
  Tree t;
  struct Case {
    const char* pattern;
    int result;
  };
  const Case cases[] = {
      {"FILE.TXT", -1}, {"file.txt", -1},  {"*.TXT", -1},           {"F???.*", -1}, {"SUB", 0},
      {"*.FRM", 0},     {"\\BBS\\*.*", 0}, {"\\CUR\\FILE.TXT", -1}, {"C:\\", 0},    {"D:\\FILE.TXT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(t.tk, t.files, c.pattern), c.result) << c.pattern;
  EXPECT_EQ(FileExists(t.tk, t.files, ""), 0);
  EXPECT_EQ(t.tk.LastScreenError(), -1);
}

std::string Field(const FileEntry& e, std::size_t off, std::size_t n) {
  return {reinterpret_cast<const char*>(e.bytes.data() + off), n};
}
unsigned Word(const FileEntry& e, std::size_t off) { return e.bytes[off] | (e.bytes[off + 1] << 8); }

TEST(ListFiles, FillsEntriesAndHonoursTheMask) {
  Tree t;
  t.dir.Write("CUR/b.frm", "12345");
  t.dir.Write("CUR/A.FRM", "");
  t.dir.Write("CUR/NOTE.TXT", "");
  fs::create_directory(t.dir.path() / "CUR/DIR.FRM");
  ::chmod((t.dir.str() + "/CUR/A.FRM").c_str(), 0444);
  // 4 September 1991, 20:55:30 local time.
  std::tm tm{};
  tm.tm_year = 91, tm.tm_mon = 8, tm.tm_mday = 4, tm.tm_hour = 20, tm.tm_min = 55, tm.tm_sec = 30, tm.tm_isdst = -1;
  const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ::utimes((t.dir.str() + "/CUR/b.frm").c_str(), times);

  EXPECT_EQ(CountFiles(t.tk, t.files, "*.FRM", 32), 2);  // read-only counts, the directory does not
  EXPECT_EQ(CountFiles(t.tk, t.files, "*.FRM", 0x10), 3);
  EXPECT_EQ(CountFiles(t.tk, t.files, "*.BBS", 32), 0);
  EXPECT_EQ(t.tk.LastScreenError(), 0);

  std::vector<FileEntry> table(4);
  for (auto& e : table) e.bytes.fill(0xAA);
  EXPECT_EQ(ListFiles(t.tk, t.files, "*.frm", 32, table), 2);
  EXPECT_EQ(table[0].Name(), "A.FRM       ");
  EXPECT_EQ(Word(table[0], 0), 0x21u);  // archive + read-only
  EXPECT_EQ(table[1].Name(), "b.frm       ");
  EXPECT_EQ(Word(table[1], 0), 0x20u);
  EXPECT_EQ(Word(table[1], 2), (20u << 11) | (55u << 5) | 15u);
  EXPECT_EQ(Word(table[1], 4), 0u);
  EXPECT_EQ(Word(table[1], 6), (11u << 9) | (9u << 5) | 4u);
  EXPECT_EQ(Field(table[1], 8, 4), std::string("\5\0\0\0", 4));
  EXPECT_EQ(Field(table[1], 24, 8), std::string(8, '\xAA'));  // the unused tail is left as it was
  EXPECT_EQ(Field(table[2], 0, 32), std::string(32, '\xAA'));

  std::vector<FileEntry> small(1);
  EXPECT_EQ(ListFiles(t.tk, t.files, "*.FRM", 32, small), -1);
  EXPECT_EQ(t.tk.LastScreenError(), -3);
  EXPECT_EQ(small[0].Name(), "A.FRM       ");  // what was written stays

  EXPECT_EQ(ListFiles(t.tk, t.files, "", 32, table), -1);
  EXPECT_EQ(t.tk.LastScreenError(), -1);
  EXPECT_EQ(CountFiles(t.tk, t.files, "", 32), -1);
}

// Records of 19 bytes: id, text key (4 bytes), int16, int32, double.
struct Rec {
  std::uint8_t id;
  std::string text;
  std::int16_t i16;
  std::int32_t i32;
  double d;
};
std::vector<std::uint8_t> Pack(const std::vector<Rec>& recs) {
  std::vector<std::uint8_t> b(recs.size() * 19, 0);
  for (std::size_t i = 0; i < recs.size(); ++i) {
    std::uint8_t* p = b.data() + i * 19;
    p[0] = recs[i].id;
    std::memcpy(p + 1, recs[i].text.data(), std::min<std::size_t>(4, recs[i].text.size()));
    std::memcpy(p + 5, &recs[i].i16, 2);
    std::memcpy(p + 7, &recs[i].i32, 4);
    std::memcpy(p + 11, &recs[i].d, 8);
  }
  return b;
}
std::string Ids(const std::vector<std::uint8_t>& b) {
  std::string s;
  for (std::size_t i = 0; i < b.size(); i += 19) s += static_cast<char>('0' + b[i]);
  return s;
}

TEST(SortTable, KeysOfEveryKindBothWays) {
  const std::vector<Rec> recs = {
      {1, "b", 300, -70000, 2.5},
      {2, "B", -5, 5, -1.0},
      {3, "\xE9", 0, 70000, std::numeric_limits<double>::quiet_NaN()},
      {4, "a", 7, -1, 1e300},
      {5, "ab", 1000, 0, -1e-300},
  };
  struct Case {
    const char* name;
    int key, kind, length, descending;
    const char* order;
  };
  const Case cases[] = {
      {"text up", 2, 2, 4, 0, "24513"},  // byte order: "B" < "a" < "ab" < "b" < 0xE9
      {"text down", 2, 2, 4, 1, "31542"},    {"text to the end of the record", 2, 2, 0, 0, "24513"},
      {"int16 up", 6, 0, 2, 0, "23415"},     {"int16 down", 6, 0, 2, 1, "51432"},
      {"int32 up", 8, 0, 4, 0, "14523"},     {"double up", 12, 1, 8, 0, "25143"},  // NaN after every number
      {"double down", 12, 1, 8, 1, "34152"},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    Toolkit tk(console);
    auto bytes = Pack(recs);
    ScreenContext ctx;
    ctx.param1 = 1, ctx.count = 5, ctx.param2 = static_cast<std::int16_t>(c.key);
    ctx.param3 = static_cast<std::int16_t>(c.kind), ctx.fieldLength = static_cast<std::int16_t>(c.length);
    ctx.param4 = static_cast<std::int16_t>(c.descending);
    SortTable(tk, bytes, 19, 1, ctx);
    EXPECT_EQ(Ids(bytes), c.order) << c.name;
    EXPECT_EQ(tk.LastScreenError(), 0) << c.name;
  }
}

TEST(SortTable, RangeBoundsAndBadTables) {
  HeadlessConsole console;
  Toolkit tk(console);
  const std::vector<Rec> recs = {{1, "d", 0, 0, 0}, {2, "c", 0, 0, 0}, {3, "b", 0, 0, 0}, {4, "a", 0, 0, 0}};
  ScreenContext ctx;
  ctx.param2 = 2, ctx.param3 = 2, ctx.fieldLength = 4;

  // Indexed from 0 as the program's file list is: entry 0 stays where it is.
  auto bytes = Pack(recs);
  ctx.param1 = 1, ctx.count = 3;
  SortTable(tk, bytes, 19, 0, ctx);
  EXPECT_EQ(Ids(bytes), "1432");

  bytes = Pack(recs);
  ctx.param1 = -5, ctx.count = 99;  // limited to the table
  SortTable(tk, bytes, 19, 1, ctx);
  EXPECT_EQ(Ids(bytes), "4321");

  bytes = Pack(recs);
  ctx.param1 = 3, ctx.count = 3;  // one entry: nothing to do
  SortTable(tk, bytes, 19, 1, ctx);
  EXPECT_EQ(Ids(bytes), "1234");

  struct Bad {
    std::size_t recordSize;
    int key, kind, length;
  };
  const Bad bad[] = {{0, 2, 2, 4},  {18, 2, 2, 4},  {19, 0, 2, 4},  {19, 20, 2, 4},
                     {19, 6, 0, 3}, {19, 12, 1, 2}, {19, 18, 0, 4}, {19, 2, 7, 4}};
  ctx.param1 = 1, ctx.count = 4;
  for (const Bad& b : bad) {
    bytes = Pack(recs);
    ctx.param2 = static_cast<std::int16_t>(b.key), ctx.param3 = static_cast<std::int16_t>(b.kind);
    ctx.fieldLength = static_cast<std::int16_t>(b.length);
    tk.SetLastError(0);
    SortTable(tk, bytes, b.recordSize, 1, ctx);
    EXPECT_EQ(tk.LastScreenError(), -2) << b.recordSize << " " << b.key << " " << b.kind << " " << b.length;
    EXPECT_EQ(Ids(bytes), "1234");
  }
}

TEST(LastCharCode, CodeOfTheLastCharacter) {
  EXPECT_EQ(LastCharCode(""), -1);
  EXPECT_EQ(LastCharCode("AB"), 66);
  EXPECT_EQ(LastCharCode("\xFF"), 255);
  EXPECT_EQ(LastCharCode(std::string("A\0", 2)), 0);
}

}  // namespace
}  // namespace quirno
