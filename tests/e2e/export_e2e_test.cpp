// Edit > Export Bulletin on a real terminal: the format list, NEWS.ANS in the
// bulletin's directory, and the message that says what was written; all the
// formats at once; and `quirno export` refusing to send a picture to a terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "domain/export/export.h"
#include "domain/program_config.h"
#include "support/session.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(ExportE2E, AnsiArtIsWrittenAndReported) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  BulletinForm news = MakeNewForm(ProgramConfig::Defaults());
  news.SetBulletinName("NEWS");
  news.SetBulletinPath("BBS");
  news.SetHeaderText("News");
  news.SetLineCount(1);
  news.SetBodyLine(1, "Hello");
  dir.Write("NEWS.FRM", test::Bytes(news));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("NEWS.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();  // the Edit menu, with its new entry
  s.SendKeys({"e"});
  ASSERT_TRUE(s.WaitForText("(A)NSI art")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("(I)mage")) << s.ScreenText();
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForText("NEWS.ANS written to BBS")) << s.ScreenText();
  const std::string ans = dir.Read("BBS/NEWS.ANS");
  EXPECT_TRUE(s.WaitForText(std::to_string(ans.size()) + " bytes.")) << s.ScreenText();
  ASSERT_GT(ans.size(), 128u);
  EXPECT_EQ(ans.substr(ans.size() - 128, 7), "SAUCE00");
  EXPECT_EQ(dir.Read("NEWS.FRM"), test::Bytes(news));  // an export never changes the form

  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
  test::ExpectTerminalRestored(s);
}

BulletinForm News() {
  BulletinForm news = MakeNewForm(ProgramConfig::Defaults());
  news.SetBulletinName("NEWS");
  news.SetBulletinPath("BBS");
  news.SetHeaderText("News");
  news.SetLineCount(1);
  news.SetBodyLine(1, "Hello @SYSOP@");
  return news;
}

TEST(ExportE2E, AllFormatsAreWrittenWithOneMessage) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  dir.Write("NEWS.FRM", test::Bytes(News()));
  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("NEWS.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Export Bulletin")) << s.ScreenText();
  s.SendKeys({"e"});
  ASSERT_TRUE(s.WaitForText("All (f)ormats")) << s.ScreenText();
  s.SendKeys({"f"});
  ASSERT_TRUE(s.WaitForText("NEWS.ANS .PCB .PIP .MSG .AVT .ASC .HTM .PNG written to BBS")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("NEWS.PCB: PCBoard has no @SYSOP@ (left out)")) << s.ScreenText();
  std::size_t total = 0;
  for (const ExportFormatRow& row : ExportFormats()) {
    const std::string file = "BBS/NEWS" + std::string(row.extension);
    ASSERT_TRUE(dir.Exists(file)) << file;
    total += dir.Read(file).size();
  }
  EXPECT_TRUE(s.WaitForText("8 files, " + std::to_string(total) + " bytes.")) << s.ScreenText();
  s.SendKeys({"Enter", "Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

// The command line's --format all, and a picture that would go to a
// terminal: refused, as gzip refuses, with nothing written.
TEST(ExportE2E, TheCommandLineWritesAllFormatsAndNoPictureToATerminal) {
  const char* binary = std::getenv("QUIRNO_BINARY");
  ASSERT_NE(binary, nullptr) << "QUIRNO_BINARY is not set";
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "BBS");
  dir.Write("NEWS.FRM", test::Bytes(News()));

  // The program through a path with a blank and a quote, as a tree at
  // /home/sysop/my quirno gives it.
  const std::filesystem::path blank = dir.path() / "sysop's tools";
  std::filesystem::create_directory(blank);
  std::filesystem::create_symlink(std::filesystem::absolute(binary), blank / "quirno");
  const std::string all = "cd " + test::ShellQuoted(dir.str()) + " && " +
                          test::ShellQuoted((blank / "quirno").string()) + " export --format all NEWS 2>err.txt";
  EXPECT_EQ(std::system(all.c_str()), 0) << all << "\n" << dir.Read("err.txt");
  for (const ExportFormatRow& row : ExportFormats()) EXPECT_TRUE(dir.Exists("BBS/NEWS" + std::string(row.extension)));
  EXPECT_EQ(dir.Read("err.txt"),
            "quirno: NEWS.PCB: PCBoard has no @SYSOP@ (left out)\n"
            "quirno: NEWS.MSG: Synchronet has no @NOSTOP@ (left out)\n");

  // In a pseudo-terminal: standard output and standard error both the terminal.
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.str().c_str()) != 0) _exit(99);
    execl(binary, binary, "export", "--format", "png", "--output", "-", "NEWS", static_cast<char*>(nullptr));
    _exit(98);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(shown, "quirno: will not write a picture to a terminal; use --output FILE or a pipe\r\n");
}

}  // namespace
}  // namespace quirno
