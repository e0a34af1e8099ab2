// A closed terminal loses nothing: the real program, on a pseudo-terminal that
// is its controlling terminal, is hung up in the editor; its changes are in
// NEWS.SAV, and the next start offers them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "domain/record_bytes.h"
#include "support/test_support.h"
#include "support/vterm_screen.h"

#ifdef QUIRNO_HAVE_VTERM

namespace quirno {
namespace {

// The program in `cwd` on a fresh pty that is its controlling terminal.
class OnPty {
 public:
  explicit OnPty(const std::string& cwd) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    const char* binary = std::getenv("QUIRNO_BINARY");
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      execl(binary, binary, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(slave_);
    slave_ = -1;
  }
  ~OnPty() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseTerminal();
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // A lone Escape must not run into the next key (it would read as Alt+key).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  bool WaitForText(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (ScreenText().find(text) != std::string::npos) return true;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      vt_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    return false;
  }
  std::string ScreenText() const {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += vt_.RowText(r) + "\n";
    return all;
  }
  // How the program ended: its wait status.
  int Wait() {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      if (master_ >= 0) {
        char buf[4096];
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) <= 0) CloseTerminal();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    ended_ = true;
    return status;
  }
  void CloseTerminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  test::VtermScreen vt_{25, 80};
};

std::string Bytes(const BulletinForm& f) { return {f.Bytes().begin(), f.Bytes().end()}; }

TEST(HangUpE2e, ChangesSurviveAClosedTerminalAndAreOfferedAtTheNextStart) {
  ASSERT_NE(std::getenv("QUIRNO_BINARY"), nullptr) << "QUIRNO_BINARY is not set";
  const struct {
    const char* name;
    bool closeTerminal;  // else SIGHUP is sent as the shell of a closed window sends it
  } kCases[] = {{"SIGHUP", false}, {"the terminal closed", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    BulletinForm news = MakeNewForm(ProgramConfig::Defaults());
    news.SetBulletinName("NEWS");
    news.SetLineCount(0);
    dir.Write("NEWS.FRM", Bytes(news));
    {
      OnPty run(dir.str());
      ASSERT_TRUE(run.WaitForText("Open File")) << run.ScreenText();
      run.Send("o");
      run.Send("\r");  // NEWS.FRM, the only file
      ASSERT_TRUE(run.WaitForText("Header & Footer")) << run.ScreenText();
      run.Send("b");
      ASSERT_TRUE(run.WaitForText("File : NEWS")) << run.ScreenText();
      run.Send("Hello");
      ASSERT_TRUE(run.WaitForText("Hello")) << run.ScreenText();
      if (c.closeTerminal) {
        run.CloseTerminal();
      } else {
        kill(run.pid(), SIGHUP);
      }
      const int status = run.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
    }
    EXPECT_EQ(dir.Read("NEWS.FRM"), Bytes(news));
    ASSERT_TRUE(dir.Exists("NEWS.SAV"));
    BulletinForm kept;
    const std::string saved = dir.Read("NEWS.SAV");
    ASSERT_EQ(saved.size(), BulletinForm::kSize);
    std::copy(saved.begin(), saved.end(), kept.Bytes().begin());
    EXPECT_EQ(kept.LineCount(), 1);
    EXPECT_EQ(record::TrimRight(kept.BodyLine(1)), "Hello");

    // The next start offers them; opened, they are still unsaved, and Ctrl+C at the bar asks.
    OnPty next(dir.str());
    ASSERT_TRUE(next.WaitForText("NEWS.SAV holds unsaved changes to NEWS.FRM")) << next.ScreenText();
    next.Send("y");
    ASSERT_TRUE(next.WaitForText("Header & Footer")) << next.ScreenText();
    EXPECT_TRUE(dir.Exists("NEWS.SAV"));  // until they are saved
    next.Send("\x1b");
    next.Send("\x03");
    ASSERT_TRUE(next.WaitForText("Save changes to NEWS.FRM before quitting? (Y/N)")) << next.ScreenText();
    next.Send("y");
    const int status = next.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.Read("NEWS.FRM"), Bytes(kept));
    EXPECT_FALSE(dir.Exists("NEWS.SAV"));
  }
}

}  // namespace
}  // namespace quirno

#endif
