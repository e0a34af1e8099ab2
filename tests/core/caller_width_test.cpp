// Lines callers see wider than 80 columns with the sample values: which lines,
// the notice of Write Bulletin and Export Bulletin, and of quirno write and
// quirno export on standard error, the file written all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/bulletin_commands.h"
#include "core/cli.h"
#include "core/export_command.h"
#include "domain/body_look.h"
#include "domain/bulletin_writer.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

// Three body lines and a footer centred on the raw code: the sample value
// (12 characters) for @USER@ (6) pushes it from 79 columns to 85.
BulletinForm FooterForm() {
  BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
  f.SetBulletinName("NEWS");
  f.SetBulletinPath("Out");
  f.SetFooterText("Call again soon, @USER@!");
  f.SetLineCount(3);
  f.SetBodyLine(1, "Hello @FIRST@");
  f.SetBodyLine(2, std::string(70, '-') + "@SYSOP@");  // 70 + "Tavin Orlamy" (12) = 82
  f.SetBodyLine(3, "Bye");
  return f;
}

TEST(WideLines, NamesEveryLineWiderThanEighty) {
  const std::vector<WideLine> wide = WideLines(FooterForm(), ProgramConfig::Defaults());
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(WideLineNotice(wide[0]),
            "line 5 (body line 2) is 82 columns wide with the sample values: callers see it wrap");
  EXPECT_EQ(WideLineNotice(wide[1]), "line 7 (footer) is 85 columns wide with the sample values: callers see it wrap");
  // Exactly 80 columns do not wrap; short sample values make nothing wide.
  ProgramConfig shortValues = ProgramConfig::Defaults();
  shortValues.SetSample("USER", "AL");
  shortValues.SetSample("SYSOP", "Jo Ng Tran");  // 70 + 10 = 80
  EXPECT_TRUE(WideLines(FooterForm(), shortValues).empty());
}

TEST(WideLines, WriteBulletinShowsTheNoticeInItsBox) {
  test::Session s;
  std::filesystem::create_directory(s.dir.path() / "Out");
  s.p().config = ProgramConfig::Defaults();
  s.p().current = FooterForm();
  ASSERT_FALSE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));  // stopped at the box's key
  std::string screen;
  for (int r = 1; r <= Console::kRows; ++r) screen += s.console.RowText(r) + "\n";
  for (const char* line : {"-: WRITTEN :-", "NEWS.BBS written to Out",
                           "Wider than 80 columns with the sample values, callers see them wrap:",
                           "line 5 (body line 2): 82 columns", "line 7 (footer): 85 columns"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  EXPECT_EQ(s.dir.Read("Out/NEWS.BBS"), BulletinText(FooterForm()));
}

TEST(WideLines, WriteBulletinWithoutWideLinesShowsNothing) {
  test::Session s;
  std::filesystem::create_directory(s.dir.path() / "Out");
  s.p().config = ProgramConfig::Defaults();
  s.p().current = FooterForm();
  s.p().current.SetFooterText("Call again soon!");
  s.p().current.SetBodyLine(2, "short");
  const auto screen = s.console.Cells();
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdWriteBulletin(s.p()); }));
  EXPECT_EQ(test::GridDiff(screen, s.console.Cells()), "");
}

TEST(WideLines, QuirnoWriteAndExportNoteThemOnStandardError) {
  test::TempDir dir;
  FileSystem fs(dir.str(), dir.str());
  std::filesystem::create_directory(dir.path() / "Out");
  const BulletinForm form = FooterForm();
  dir.Write("NEWS.FRM", std::string(reinterpret_cast<const char*>(form.Bytes().data()), form.Bytes().size()));
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"quirno", "write", "NEWS"},
        std::vector<const char*>{"quirno", "export", "--format", "ans", "NEWS"},
        // Six files, but the form's lines are said once.
        std::vector<const char*>{"quirno", "export", "--format", "all", "NEWS"}}) {
    std::ostringstream out, err;
    const int status =
        RunCommandLine(static_cast<int>(args.size()), args.data(), fs, out, err, {false, "", "20250102"});
    EXPECT_EQ(status, kExitOk) << args[1];
    std::string said = err.str();
    for (const std::string_view board : {"PCB", "PIP", "MSG"}) {  // the codes each board lacks come first
      while (said.starts_with("quirno: NEWS." + std::string(board))) said.erase(0, said.find('\n') + 1);
    }
    EXPECT_EQ(said,
              "quirno: NEWS.FRM: line 5 (body line 2) is 82 columns wide with the sample values: callers see it wrap\n"
              "quirno: NEWS.FRM: line 7 (footer) is 85 columns wide with the sample values: callers see it wrap\n")
        << args[1];
  }
  EXPECT_EQ(dir.Read("Out/NEWS.BBS"), BulletinText(form));
  EXPECT_TRUE(dir.Exists("Out/NEWS.ANS"));
}

}  // namespace
}  // namespace quirno
