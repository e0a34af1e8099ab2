#include "platform/terminal_console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/input_parser.h"
#include "platform/keys.h"
#include "rep_terminals.h"
#include "support/vterm_screen.h"

#ifdef QUIRNO_HAVE_VTERM

namespace quirno {
namespace {

using test::VtermScreen;

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Everything the program wrote, until it has been quiet for a moment.
  std::string Drain(int quiet_ms = 50) const {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) return out;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Reads into `screen` until `done` holds or about five seconds passed.
  bool ReadUntil(VtermScreen& screen, const std::function<bool()>& done) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      screen.Feed(Drain(20));
    }
    return true;
  }
};

std::unique_ptr<Console> Open(const Pty& pty) {
  TerminalOptions o;
  o.term = "xterm-256color";
  std::string error;
  auto c = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
  EXPECT_NE(c, nullptr) << error;
  return c;
}

std::vector<KeyPress> TakeKeys(Console& c) {
  std::vector<KeyPress> keys;
  while (c.KeyWaiting()) keys.push_back(c.PopKey());
  return keys;
}

TEST(TerminalConsole, KeysAndTheLoneEscape) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  pty.Send(
      "F\x1b[A\x1b"
      "f\x1b[21~");
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(TakeKeys(*c), (std::vector<KeyPress>{
                              {33, 'F', 0}, keys::Ext(Scan::Up), keys::Alt('f'), keys::Ext(Scan::F10)}));
  // A lone ESC is the Escape key once nothing follows it; the wait does not run to its end for it.
  pty.Send("\x1b");
  ASSERT_TRUE(c->WaitInput(5000));
  EXPECT_EQ(TakeKeys(*c), std::vector<KeyPress>{keys::kEscape});
  // Nothing typed: the wait ends without input.
  EXPECT_FALSE(c->WaitInput(30));
}

TEST(TerminalConsole, QuickClickIsSeenPressedThenReleased) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  pty.Send("\x1b[<0;12;5M\x1b[<0;12;5m");
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{1, 5, 12}));
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{0, 5, 12}));
  // Wheel reports change nothing.
  pty.Send("\x1b[<65;3;3M");
  EXPECT_FALSE(c->WaitInput(50));
  EXPECT_EQ(c->Mouse(), (MouseState{0, 5, 12}));
}

TEST(TerminalConsole, DrawsBeforeWaitingAndRestoresAtTheEnd) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  VtermScreen vt(25, 80);
  {
    auto c = Open(pty);
    ASSERT_NE(c, nullptr);
    termios raw{};
    tcgetattr(pty.slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    for (int col = 1; col <= 80; ++col) c->Put(3, col, Cell{176, 0x13});
    c->Put(2, 2, Cell{'Q', 0x4f});
    c->SetCursorVisible(false);
    c->SetCursorPos(10, 1);
    vt.Feed(pty.Drain());
    EXPECT_EQ(vt.Cell(2, 2).ch, U' ');  // nothing is sent until the program waits
    c->WaitInput(0);
    vt.Feed(pty.Drain());
    EXPECT_EQ(vt.Cell(2, 2).ch, U'Q');
    EXPECT_EQ(vt.Cell(3, 80).ch, U'\u2591');
    EXPECT_FALSE(vt.cursor_visible);
    c->Bell();
    c->PlayNotes({{884, 1}, {702, 1}});
    vt.Feed(pty.Drain());
    EXPECT_EQ(vt.bells, 2);
  }
  vt.Feed(pty.Drain());
  // The last screen stays, the cursor stands where the program left it and shows again.
  EXPECT_EQ(vt.Cell(2, 2).ch, U'Q');
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(vt.CursorRow(), 10);
  EXPECT_EQ(vt.CursorCol(), 1);
  EXPECT_FALSE(vt.alt_screen);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(TerminalConsole, InputThatEndsDoesNotSpin) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  close(pty.master);
  pty.master = -1;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(c->WaitInput(20));
}

// A terminal on the pty's other end, in a thread of its own: shows what the
// program writes and answers its questions, with keys typed just before the answer.
class AnsweringTerminal {
 public:
  AnsweringTerminal(const Pty& pty, test::RepSupport support, bool answers, std::string typed)
      : pty_(pty), term_(support), answers_(answers), typed_(std::move(typed)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~AnsweringTerminal() { Stop(); }

  // Waits until the program has been quiet for a moment; then the screen and log may be read.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const test::RepTerminal& screen() const { return term_; }
  const std::string& log() const { return log_; }

 private:
  void Run() {
    char buf[4096];
    for (;;) {
      pollfd p{pty_.master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) {
        if (stop_) return;
        continue;
      }
      const ssize_t n = read(pty_.master, buf, sizeof buf);
      if (n <= 0) return;
      log_.append(buf, static_cast<std::size_t>(n));
      const std::string answer = term_.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      if (answer.empty()) continue;
      if (!typed_.empty()) Write(std::exchange(typed_, ""));
      if (answers_) Write(answer);
    }
  }
  void Write(const std::string& bytes) {
    if (write(pty_.master, bytes.data(), bytes.size()) != ssize_t(bytes.size())) ADD_FAILURE() << "write";
  }

  const Pty& pty_;
  test::RepTerminal term_;
  bool answers_;
  std::string typed_;
  std::string log_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Whether `bytes` hold a REP sequence (ESC [ n b).
bool HasRep(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i > at + 2 && i < bytes.size() && bytes[i] == 'b') return true;
  }
  return false;
}

// rep stays only where the terminal shows it repeats; the first screen is right
// on every terminal, and keys typed during the question are kept.
TEST(TerminalConsole, RepOnlyWhereTheTerminalRepeats) {
  const struct {
    const char* what;
    test::RepSupport support;
    bool answers;
    bool rep_kept;
  } cases[] = {
      {"libvterm", test::RepSupport::kFull, true, true},
      {"ignores REP", test::RepSupport::kNone, true, false},
      {"REP for ASCII only", test::RepSupport::kAsciiOnly, true, false},
      {"never answers", test::RepSupport::kFull, false, false},
  };
  // 'a', Ctrl+F3 (ESC [ 1 ; 5 R, easily taken for an answer), Up, 'b'.
  const std::string typed = "a\x1b[1;5R\x1b[A";
  std::vector<KeyPress> want;
  for (const input::Event& e : input::Parse(typed + "b", false).events) want.push_back(std::get<KeyPress>(e.what));
  ASSERT_EQ(want.size(), 4u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    AnsweringTerminal term(pty, c.support, c.answers, typed);
    TerminalOptions o;
    o.term = "xterm-256color";
    o.rep_probe_timeout_ms = c.answers ? 10000 : 100;  // an answer ends the wait at once
    std::string error;
    auto con = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    ASSERT_NE(con, nullptr) << error;
    // An answer that comes too late is no key either.
    pty.Send(c.answers ? "b" : "\x1b[2;9Rb");
    std::vector<KeyPress> got;
    for (int i = 0; i < 20 && got.size() < want.size(); ++i) {
      con->WaitInput(100);
      for (const KeyPress& k : TakeKeys(*con)) got.push_back(k);
    }
    EXPECT_EQ(got, want);

    for (int col = 1; col <= 80; ++col) {
      con->Put(1, col, Cell{static_cast<std::uint8_t>(col == 1 ? 218 : col == 80 ? 191 : 196), 0x34});
      for (int row = 2; row <= 25; ++row) con->Put(row, col, Cell{176, 0x13});
    }
    con->Flush();
    term.Stop();
    EXPECT_EQ(term.screen().RowGlyphs(1), U"\u250C" + std::u32string(78, U'\u2500') + U"\u2510");
    for (int row = 2; row <= 25; ++row) {
      EXPECT_EQ(term.screen().RowGlyphs(row), std::u32string(80, U'\u2591')) << "row " << row;
    }
    const std::size_t asked = term.log().find("\x1b[6n");
    ASSERT_NE(asked, std::string::npos);
    const std::string frame = term.log().substr(asked);
    EXPECT_EQ(HasRep(frame), c.rep_kept);
  }
}

TEST(TerminalConsole, UnknownTerminalTypeIsAnError) {
  Pty pty;
  TerminalOptions o;
  o.term = "no-such-terminal-xyz";
  std::string error;
  EXPECT_EQ(OpenTerminalConsoleOn(pty.slave, pty.slave, o, error), nullptr);
  EXPECT_NE(error.find("no-such-terminal-xyz"), std::string::npos) << error;
  o.term = "";
  EXPECT_EQ(OpenTerminalConsoleOn(pty.slave, pty.slave, o, error), nullptr);
  EXPECT_NE(error.find("TERM"), std::string::npos) << error;
}

// A program of its own on the pseudo-terminal as its controlling terminal, so
// that resizes and signals reach it as they reach the real program.
pid_t StartChild(const Pty& pty) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    TerminalOptions o;
    o.term = "xterm-256color";
    o.handle_signals = true;
    std::string error;
    auto c = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    if (!c) _exit(3);
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) c->Put(row, col, Cell{'Q', 0x1e});
    }
    c->SetCursorVisible(false);
    c->Flush();
    if (write(ready[1], "r", 1) != 1) _exit(4);
    for (;;) c->WaitInput(1000);
  }
  close(ready[1]);
  char r = 0;
  EXPECT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  return pid;
}

TEST(TerminalConsole, SignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    VtermScreen vt(25, 80);
    const pid_t pid = StartChild(pty);
    ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'Q'; }));
    termios raw{};
    tcgetattr(pty.slave, &raw);
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    EXPECT_FALSE(vt.cursor_visible);
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    vt.Feed(pty.Drain());
    EXPECT_TRUE(vt.cursor_visible);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // The signal still ends the program as it would have (a sanitizer may report a SEGV itself).
    if (sig != SIGSEGV && sig != SIGABRT) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    }
  }
}

// Continuing after a stop takes the terminal again and repaints. The child
// leads its own session, so its process group is orphaned: the kernel does not
// stop it for SIGTSTP at all, and the program must take the terminal straight back.
TEST(TerminalConsole, StopAndContinue) {
  Pty pty;
  VtermScreen vt(25, 80);
  const pid_t pid = StartChild(pty);
  ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'Q'; }));
  auto raw = [&] {
    termios t{};
    tcgetattr(pty.slave, &t);
    return (t.c_lflag & ICANON) == 0;
  };
  for (int sig : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(strsignal(sig));
    pty.Drain();
    kill(pid, sig);
    if (sig == SIGSTOP) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
      EXPECT_TRUE(WIFSTOPPED(status));
    }
    if (sig == SIGSTOP) kill(pid, SIGCONT);
    // Handed back (cursor shown; SIGSTOP cannot be caught) and taken again: a full repaint follows.
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    auto done = [&] {
      const std::size_t shown = sig == SIGSTOP ? 0 : got.find("\x1b[?25h");
      return shown != std::string::npos && got.find("\x1b[2J", shown) != std::string::npos;
    };
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << got.size();
      got += pty.Drain(20);
    }
    got += pty.Drain(50);
    vt.Feed(got);
    EXPECT_EQ(vt.Cell(1, 1).ch, U'Q');
    EXPECT_TRUE(raw());
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

TEST(TerminalConsole, ResizeRepaints) {
  Pty pty;
  VtermScreen vt(25, 80);
  const pid_t pid = StartChild(pty);
  ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'Q'; }));
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 70;
  vt.Resize(20, 70);
  ioctl(pty.master, TIOCSWINSZ, &small);
  auto text = [&] {
    std::string all;
    for (int r = 1; r <= 20; ++r) all += vt.RowText(r);
    return all;
  };
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return text().find("80 x 25") != std::string::npos; })) << text();
  winsize big{};
  big.ws_row = 30;
  big.ws_col = 100;
  vt.Resize(30, 100);
  ioctl(pty.master, TIOCSWINSZ, &big);
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'Q' && vt.Cell(1, 1).ch == U'Q'; }));
  EXPECT_EQ(vt.Cell(26, 1).ch, U' ');
  EXPECT_EQ(vt.Cell(1, 81).ch, U' ');
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace quirno

#endif
