// quirno show on a real terminal: the binary runs on a pseudo-terminal, and
// libvterm, reading what it wrote, shows the caller's view cell for cell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/export_test_forms.h"
#include "domain/terminal_check.h"
#include "support/test_support.h"
#include "support/vterm_screen.h"

extern char** environ;

#ifdef QUIRNO_HAVE_VTERM

namespace quirno {
namespace {

struct Finished {
  int status = -1;
  std::string out, err;
};

// Runs `quirno ARGS` in `cwd` with standard input and output on a fresh pty
// and COLORTERM as given ("" for none), until it ends; standard error apart.
Finished QuirnoOnPty(const std::string& cwd, const std::vector<std::string>& args, const std::string& colorTerm) {
  Finished r;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return r;
  test::TempDir capture;
  const std::string errPath = capture.str() + "/err";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, slave);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "COLORTERM=", 10) != 0) env.emplace_back(*e);
  }
  if (!colorTerm.empty()) env.push_back("COLORTERM=" + colorTerm);
  std::vector<char*> envp, argv{const_cast<char*>(std::getenv("QUIRNO_BINARY"))};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(slave);  // the child's end: once it exits, reads of the master end
  if (spawned) {
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.out.append(buf, static_cast<std::size_t>(n));
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  close(master);
  r.err = capture.Read("err");
  return r;
}

struct ShowCase {
  std::string form;       // one of the export tests' forms
  std::string colorTerm;  // "" for the terminal's 16 colours
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.form << " COLORTERM=" << c.colorTerm; }

class ShowOnPty : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowOnPty, TheTerminalShowsTheCallersView) {
  ASSERT_NE(std::getenv("QUIRNO_BINARY"), nullptr) << "QUIRNO_BINARY is not set";
  BulletinForm form;
  for (const test::ExportForm& f : test::ExportForms()) {
    if (f.name == GetParam().form) form = f.form;
  }
  ASSERT_TRUE(form.IsOpen()) << GetParam().form;
  test::TempDir dir;
  dir.Write("NEWS.FRM", std::string(reinterpret_cast<const char*>(form.Bytes().data()), form.Bytes().size()));

  const Finished r = QuirnoOnPty(dir.str(), {"show", "news"}, GetParam().colorTerm);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.ends_with("\x1b[0m\r\n"));  // the terminal's own colours again

  const CallersView view = ComputeCallersView(BulletinText(form), ProgramConfig::Defaults());
  test::VtermScreen vt(view.rows + 1, 80);  // room for the last line end
  vt.Feed(r.out);
  EXPECT_EQ(vt.scrolled_lines, 0);
  EXPECT_EQ(vt.CursorRow(), view.rows + 1);
  EXPECT_EQ(test::CellsNotShown(vt, view, true), "");
  // The exact palette only where COLORTERM offers it.
  EXPECT_EQ(vt.Cell(1, 1).fg.indexed, GetParam().colorTerm.empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, ShowOnPty,
                         testing::Values(ShowCase{"AllForegrounds", ""}, ShowCase{"AllForegrounds", "truecolor"},
                                         ShowCase{"BlinkAndBrightBackgrounds", ""},
                                         ShowCase{"BlinkAndBrightBackgrounds", "24bit"}, ShowCase{"LinesThatWrap", ""},
                                         ShowCase{"FiftyLines", "truecolor"}),
                         [](const auto& info) {
                           return info.param.form + (info.param.colorTerm.empty() ? "Sixteen" : "TrueColor");
                         });

}  // namespace
}  // namespace quirno

#endif
