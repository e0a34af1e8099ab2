// Edit > Export Bulletin: the format list, the written file and its message.
#include "core/export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "core/cli.h"
#include "domain/bulletin_writer.h"
#include "domain/export/export.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::RunUntilIdle;

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(s.dir.path() / "BBS");
    p().current = MakeNewForm(p().config);
    p().current.SetBulletinName("NEWS");
    p().current.SetBulletinPath("BBS");
    p().current.SetHeaderText("News of the week");
    p().current.SetLineCount(1);
    p().current.SetBodyLine(1, "Hello @USER@, from @SYSOP@");
  }
  Program& p() { return s.p(); }
  bool Shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      if (s.console.RowText(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  test::Session s;
};

TEST_F(ExportCommand, ListsTheFormatsInOrderWithTheirLetters) {
  EXPECT_FALSE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  for (const char* name :
       {"(A)NSI art", "(P)CBoard", "(M)ystic pipe codes", "(S)ynchronet", "(W)eb page", "(I)mage", "All (f)ormats"}) {
    EXPECT_TRUE(Shows(name)) << name;
  }
}

struct FormatCase {
  const char* name;
  KeyPress key;
  ExportFormat format;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ExportFormats : public ExportCommand, public ::testing::WithParamInterface<FormatCase> {};

// Every format by its letter: the file is the exporter's bytes, the message says where and how big.
TEST_P(ExportFormats, WriteNameAndExtensionIntoTheBulletinsDirectory) {
  const FormatCase& c = GetParam();
  const BulletinForm before = p().current;
  s.console.Push(c.key);
  EXPECT_FALSE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  const std::string file = "NEWS" + std::string(ExportExtension(c.format));
  ASSERT_TRUE(s.dir.Exists("BBS/" + file)) << file;
  const std::string bytes = s.dir.Read("BBS/" + file);
  const Exported expected = ExportBulletin(c.format, before, p().config, "20261223");
  if (c.format == ExportFormat::kAnsiArt) {
    // Only the SAUCE date (8 bytes) may differ: it is today's.
    ASSERT_EQ(bytes.size(), expected.bytes.size());
    EXPECT_EQ(bytes.substr(0, bytes.size() - 128 + 82), expected.bytes.substr(0, bytes.size() - 128 + 82));
  } else {
    EXPECT_EQ(bytes, expected.bytes);
  }
  EXPECT_TRUE(Shows(file + " written to BBS")) << test::CaseName(file);
  EXPECT_TRUE(Shows(std::to_string(bytes.size()) + " bytes."));
  EXPECT_EQ(p().current, before);  // an export never changes the form
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFormats,
                         ::testing::Values(FormatCase{"Ansi", keys::Char('a'), ExportFormat::kAnsiArt},
                                           FormatCase{"PcBoard", keys::Char('P'), ExportFormat::kPcBoard},
                                           FormatCase{"Pipe", keys::Alt('m'), ExportFormat::kPipeCodes},
                                           FormatCase{"Synchronet", keys::Char('s'), ExportFormat::kSynchronet},
                                           FormatCase{"WebPage", keys::Char('w'), ExportFormat::kWebPage},
                                           FormatCase{"Picture", keys::Char('i'), ExportFormat::kPicture}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportCommand, ArrowsAndEnterChooseAndTheListRemembersTheChoice) {
  s.console.Push(keys::Ext(Scan::Down));
  s.console.Push(keys::kEnter);
  s.console.Push(keys::kEnter);  // the message
  ASSERT_TRUE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  EXPECT_TRUE(s.dir.Exists("BBS/NEWS.PCB"));
  s.console.Push(keys::kEnter);  // the list opens on PCBoard again
  s.console.Push(keys::kEnter);
  std::filesystem::remove(s.dir.path() / "BBS" / "NEWS.PCB");
  ASSERT_TRUE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  EXPECT_TRUE(s.dir.Exists("BBS/NEWS.PCB"));
}

TEST_F(ExportCommand, EscapeWritesNothingAndAMissingDirectoryWarnsAsWriteBulletinDoes) {
  const auto before = s.console.Cells();
  s.console.Push(keys::kEscape);
  ASSERT_TRUE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"BBS"});
  EXPECT_TRUE(std::filesystem::is_empty(s.dir.path() / "BBS"));
  EXPECT_EQ(test::GridDiff(before, s.console.Cells()), "");

  p().current.SetBulletinPath("NOWHERE");
  EXPECT_FALSE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  EXPECT_TRUE(Shows("Directory NOWHERE does not exist!"));
  EXPECT_TRUE(Shows("Please select: EDIT - FILE INFO and change the BULLETIN PATH."));
}

TEST_F(ExportCommand, CodesTheTargetLacksAreNamed) {
  s.console.Push(keys::Char('p'));
  EXPECT_FALSE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  EXPECT_TRUE(Shows("NEWS.PCB: PCBoard has no @SYSOP@ (left out)"));
}

// The format table is the one list: the menu shows its rows in order (then
// All formats) and each hot letter writes the row's extension; the command
// line names each row, and its --format writes the same file.
TEST_F(ExportCommand, TheMenuTheCommandLineAndTheExtensionsListTheSameFormats) {
  s.dir.Write("NEWS.FRM", test::Bytes(p().current));
  s.dir.Write("Quirno.Cfg", std::string(p().config.Bytes().begin(), p().config.Bytes().end()));  // the same samples
  EXPECT_FALSE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
  int lastRow = 0;
  auto rowOf = [&](const std::string& label) {
    for (int r = 1; r <= 25; ++r) {
      if (s.console.RowText(r).find(label) != std::string::npos) return r;
    }
    return 0;
  };
  for (const ExportFormatRow& row : quirno::ExportFormats()) {
    const int at = rowOf(std::string(row.menuLabel));
    EXPECT_GT(at, lastRow) << row.menuLabel;
    lastRow = at;
  }
  EXPECT_EQ(rowOf("All (f)ormats"), lastRow + 1);

  std::ostringstream help, helpErr;
  const char* helpArgs[] = {"quirno", "export", "--help"};
  RunCommandLine(3, helpArgs, p().fs, help, helpErr, {false, "", "20261223"});
  for (const ExportFormatRow& row : quirno::ExportFormats()) {
    SCOPED_TRACE(std::string(row.commandName));
    EXPECT_NE(help.str().find(std::string(row.commandName) + " "), std::string::npos);
    const std::string file = "BBS/NEWS" + std::string(row.extension);

    s.console.Push(keys::Char(row.hotLetter));
    s.console.Push(keys::kEnter);  // the message
    ASSERT_TRUE(RunUntilIdle([&] { CmdExportBulletin(p()); }));
    ASSERT_TRUE(s.dir.Exists(file));
    const std::string fromMenu = s.dir.Read(file);
    std::filesystem::remove(s.dir.path() / file);

    std::ostringstream out, err;
    const std::string name(row.commandName);
    const char* args[] = {"quirno", "export", "--format", name.c_str(), "NEWS"};
    EXPECT_EQ(RunCommandLine(5, args, p().fs, out, err, {false, "", Today()}), kExitOk) << err.str();
    ASSERT_TRUE(s.dir.Exists(file));
    EXPECT_TRUE(s.dir.Read(file) == fromMenu);  // the same bytes (too many to print)
    std::filesystem::remove(s.dir.path() / file);
  }
  EXPECT_TRUE(std::filesystem::is_empty(s.dir.path() / "BBS"));
}

}  // namespace
}  // namespace quirno
