#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_parser.h"
#include "platform/keys.h"
#include "platform/own_temp_files.h"
#include "rep_terminals.h"
#include "support/test_support.h"
#include "support/vterm_screen.h"

#ifdef QUIRNO_HAVE_VTERM

namespace quirno {
namespace {

using test::VtermScreen;

struct Pty {
  int master = -1, slave = -1;
  explicit Pty(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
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
  // Reads into `screen` until `done` holds or about five seconds passed; `log` gets the bytes too.
  bool ReadUntil(VtermScreen& screen, const std::function<bool()>& done, std::string* log = nullptr) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      const std::string got = Drain(20);
      if (log) *log += got;
      screen.Feed(got);
    }
    return true;
  }
  void Resize(int rows, int cols) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &ws);
  }
};

std::string ScreenText(const VtermScreen& vt, int rows) {
  std::string all;
  for (int r = 1; r <= rows; ++r) all += vt.RowText(r) + "\n";
  return all;
}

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
  EXPECT_EQ(TakeKeys(*c),
            (std::vector<KeyPress>{{33, 'F', 0}, keys::Ext(Scan::Up), keys::Alt('f'), keys::Ext(Scan::F10)}));
  // A lone ESC is the Escape key once nothing follows it; the wait does not run to its end for it.
  pty.Send("\x1b");
  ASSERT_TRUE(c->WaitInput(5000));
  EXPECT_EQ(TakeKeys(*c), std::vector<KeyPress>{keys::kEscape});
  // Nothing typed: the wait ends without input.
  EXPECT_FALSE(c->WaitInput(30));
}

// What a terminal adds to the PC's keys: typed characters, Ctrl+C, pastes.
TEST(TerminalConsole, TypedCharactersCtrlKeysAndPastes) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  // e acute, euro sign, Ctrl+C (Escape with Ctrl held), Ctrl+Z (dropped: this console does not own the process), 'a'.
  pty.Send(std::string("\xc3\xa9\xe2\x82\xac\x03\x1a") + "a");
  std::vector<KeyPress> got;
  for (int i = 0; i < 20 && got.size() < 4; ++i) {
    c->WaitInput(100);
    for (const KeyPress& k : TakeKeys(*c)) got.push_back(k);
  }
  EXPECT_EQ(got,
            (std::vector<KeyPress>{keys::Typed(130), keys::Ext(Scan::Unmappable),
                                   KeyPress{keys::kEscape.scan, keys::kEscape.ascii, shift::kCtrl}, keys::Char('a')}));
  // Two pastes, a key between them: each paste is one key, its text taken apart.
  pty.Send("\x1b[200~one\r\ntwo\x1b[201~x\x1b[200~\xe2\x96\x88\xf0\x9f\x98\x80\x1b[201~");
  got.clear();
  for (int i = 0; i < 20 && got.size() < 3; ++i) {
    c->WaitInput(100);
    while (c->KeyWaiting()) {
      got.push_back(c->PeekKey());
      if (c->PopKey().scan == Code(Scan::Paste)) {
        const PastedText p = c->TakePaste();
        got.back().ascii = static_cast<std::uint8_t>(p.cp437.size());  // note the size to compare below
        if (got.size() == 1) {
          EXPECT_EQ(p, (PastedText{"one\rtwo", 0}));
        } else if (got.size() == 3) {
          EXPECT_EQ(p, (PastedText{"\xdb", 1}));
        }
      }
    }
  }
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(c->TakePaste(), PastedText{});
}

TEST(TerminalConsole, WaitingForeverEndsWithTheKey) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.Send("k");
  });
  EXPECT_TRUE(c->WaitInput(Console::kForever));
  typist.join();
  EXPECT_EQ(TakeKeys(*c), std::vector<KeyPress>{keys::Char('k')});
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
  // A wheel notch is a key, and moves the pointer.
  pty.Send("\x1b[<65;3;4M\x1b[<64;3;4M");
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(TakeKeys(*c), (std::vector<KeyPress>{keys::Ext(Scan::WheelDown), keys::Ext(Scan::WheelUp)}));
  EXPECT_EQ(c->Mouse(), (MouseState{0, 4, 3}));
}

// A terminal loses the release when focus or the pane changes mid-drag.
TEST(TerminalConsole, ADragWhoseReleaseWasLostEndsAtTheNextPressOrKey) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  pty.Send("\x1b[<0;12;5M\x1b[<0;30;8M");
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{1, 5, 12}));
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{0, 5, 12}));  // released where it was
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{1, 8, 30}));
  // Dragging on is no new press; a key releases.
  pty.Send("\x1b[<32;31;8Mx");
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(c->Mouse(), (MouseState{1, 8, 31}));
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(TakeKeys(*c), std::vector<KeyPress>{keys::Char('x')});
  EXPECT_EQ(c->Mouse(), (MouseState{0, 8, 31}));
  // A wheel notch is no key typed: a held button stays held.
  pty.Send("\x1b[<2;20;9M\x1b[<65;20;9M");
  ASSERT_TRUE(c->WaitInput(2000));
  ASSERT_TRUE(c->WaitInput(2000));
  EXPECT_EQ(TakeKeys(*c), std::vector<KeyPress>{keys::Ext(Scan::WheelDown)});
  EXPECT_EQ(c->Mouse(), (MouseState{2, 9, 20}));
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
  // The last screen stays, scrolled up by one for the line below it where the
  // shell's prompt starts (not over the row the program left the cursor on); the cursor shows again.
  EXPECT_EQ(vt.Cell(1, 2).ch, U'Q');
  EXPECT_EQ(vt.Cell(2, 80).ch, U'\u2591');
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_EQ(vt.CursorRow(), 25);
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

// rep stays only where the terminal shows it repeats, whether its entry has
// rep or not; an answer after the wait counts when it comes. The first screen
// is right on every terminal, and keys typed during the question are kept.
TEST(TerminalConsole, RepOnlyWhereTheTerminalRepeats) {
  const struct {
    const char* what;
    const char* term;
    test::RepSupport support;
    bool answers;
    const char* late;  // what comes after the wait, as the answer of a slow link would
    bool rep_kept;
  } cases[] = {
      {"libvterm", "xterm-256color", test::RepSupport::kFull, true, "", true},
      {"an entry without rep", "tmux-256color", test::RepSupport::kFull, true, "", true},
      {"ignores REP", "xterm-256color", test::RepSupport::kNone, true, "", false},
      {"REP for ASCII only", "tmux-256color", test::RepSupport::kAsciiOnly, true, "", false},
      {"never answers", "xterm-256color", test::RepSupport::kFull, false, "", false},
      {"answers late", "tmux-256color", test::RepSupport::kFull, false, "\x1b[2;9R", true},
      {"answers late: no repeats", "xterm-256color", test::RepSupport::kNone, false, "\x1b[2;3R", false},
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
    o.term = c.term;
    o.rep_probe_timeout_ms = c.answers ? 10000 : 100;  // an answer ends the wait at once
    std::string error;
    auto con = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    ASSERT_NE(con, nullptr) << error;
    // An answer that comes late is no key.
    pty.Send(std::string(c.late) + "b");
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

// A copy reaches the desktop's clipboard by OSC 52 where the terminal takes
// it (terminfo's Ms, or a family known to), and nothing goes anywhere else.
TEST(TerminalConsole, ClipboardByOsc52WhereTheTerminalTakesIt) {
  struct Case {
    const char* term;
    std::string sent;  // empty: nothing
  };
  const std::string text = "caf\xc3\xa9\nline";  // "café", a line end, "line"
  const std::string base64 = "Y2Fmw6kKbGluZQ==";
  const Case cases[] = {
      {"xterm-256color", "\x1b]52;c;" + base64 + "\x07"},  // Ms
      {"foot", "\x1b]52;c;" + base64 + "\x1b\\"},          // Ms, ended by ST
      {"xterm-kitty", "\x1b]52;c;" + base64 + "\x07"},     // no Ms: the family
      {"vt100", ""},
      {"linux", ""},
  };
  for (const Case& c : cases) {
    Pty pty;
    TerminalOptions o;
    o.term = c.term;
    std::string error;
    auto con = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    ASSERT_NE(con, nullptr) << c.term << ": " << error;
    con->WaitInput(0);
    pty.Drain();  // the first screen
    con->CopyToClipboard(text);
    const std::string out = pty.Drain();
    if (c.sent.empty()) {
      EXPECT_EQ(out.find("]52;"), std::string::npos) << c.term;
    } else {
      EXPECT_NE(out.find(c.sent), std::string::npos) << c.term << ": " << out;
    }
  }
}

// The families that take OSC 52 without saying so are prefixes of the name:
// GNU screen under xterm is screen, which passes no OSC 52 on. Its entry is
// made here without Ms (as older databases have it), beside an xterm one
// without Ms that the family does cover.
TEST(TerminalConsole, ClipboardFamiliesAreNamePrefixes) {
  const test::TempDir dir;
  dir.Write("entries.src",
            "screen.xterm-256color|screen under xterm without Ms,\n\tMs@, use=xterm-256color,\n"
            "xterm-without-ms|xterm without Ms,\n\tMs@, use=xterm-256color,\n");
  const std::string db = dir.str() + "/terminfo", src = dir.str() + "/entries.src";
  std::vector<char*> argv = {const_cast<char*>("tic"),      const_cast<char*>("-x"),        const_cast<char*>("-o"),
                             const_cast<char*>(db.c_str()), const_cast<char*>(src.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "tic", nullptr, nullptr, argv.data(), environ), 0) << "tic (ncurses-bin) is needed";
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct TerminfoDir {
    std::optional<std::string> old;
    explicit TerminfoDir(const std::string& path) {
      if (const char* v = std::getenv("TERMINFO")) old = v;
      setenv("TERMINFO", path.c_str(), 1);
    }
    ~TerminfoDir() {
      if (old) {
        setenv("TERMINFO", old->c_str(), 1);
      } else {
        unsetenv("TERMINFO");
      }
    }
  } terminfo(db);
  const struct {
    const char* term;
    bool sent;
  } cases[] = {{"screen.xterm-256color", false}, {"xterm-without-ms", true}};
  for (const auto& c : cases) {
    Pty pty;
    TerminalOptions o;
    o.term = c.term;
    std::string error;
    auto con = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    ASSERT_NE(con, nullptr) << c.term << ": " << error;
    con->WaitInput(0);
    pty.Drain();
    con->CopyToClipboard("text");
    EXPECT_EQ(pty.Drain().find("\x1b]52;c;dGV4dA==\x07") != std::string::npos, c.sent) << c.term;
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

struct ChildOptions {
  std::string temp_file = {};  // remembered as one of the program's own temporary files
  int keys_fd = -1;            // each key taken is written here as "scan,ascii;"
  bool safe_to_quit = false;
  std::string hook_file = {};  // with an ending hook that writes this file (and says whether temp_file was still there)
  int hook_ms = 0;             // the hook takes this long, writing its file a byte at a time
  std::string hook_says = {};  // and returns this
  int stderr_fd = -1;          // the child's standard error, when not the test's
};

// The program's side in a child: fills the screen with Q and waits for input forever.
[[noreturn]] void RunChild(const Pty& pty, const ChildOptions& opt, int ready_fd) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT and the faults would leave a core file
  TerminalOptions o;
  o.term = "xterm-256color";
  o.handle_signals = true;
  std::string error;
  auto c = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
  if (!c) _exit(3);
  if (!opt.temp_file.empty() && own_temp_files::Remember(opt.temp_file) < 0) _exit(5);
  c->SetSafeToQuit(opt.safe_to_quit);
  if (!opt.hook_file.empty()) {
    c->SetEndingHook([opt] {
      const bool temp_there = !opt.temp_file.empty() && std::filesystem::exists(opt.temp_file);
      const std::string said = temp_there ? "kept, temp there" : "kept";
      std::ofstream out(opt.hook_file);
      for (char ch : said) {
        out << ch << std::flush;
        if (opt.hook_ms > 0) usleep(static_cast<useconds_t>(opt.hook_ms * 1000 / static_cast<int>(said.size())));
      }
      return opt.hook_says;
    });
  }
  for (int row = 1; row <= 25; ++row) {
    const auto ch = static_cast<std::uint8_t>(row == 25 ? 'E' : 'Q');  // row 25 shows a frame is whole
    for (int col = 1; col <= 80; ++col) c->Put(row, col, Cell{ch, 0x1e});
  }
  c->SetCursorVisible(false);
  c->Flush();
  if (write(ready_fd, "r", 1) != 1) _exit(4);
  for (;;) {
    c->WaitInput(Console::kForever);
    while (c->KeyWaiting()) {
      const KeyPress k = c->PopKey();
      const std::string line = std::to_string(k.scan) + "," + std::to_string(k.ascii) + ";";
      if (opt.keys_fd >= 0 && write(opt.keys_fd, line.data(), line.size()) < 0) _exit(6);
    }
  }
}

// A program of its own on the pseudo-terminal as its controlling terminal, so
// that resizes and signals reach it as they reach the real program.
pid_t StartChild(const Pty& pty, const ChildOptions& opt = {}) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    if (opt.stderr_fd >= 0) dup2(opt.stderr_fd, STDERR_FILENO);
    RunChild(pty, opt, ready[1]);
  }
  close(ready[1]);
  char r = 0;
  EXPECT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  return pid;
}

// What the child reported so far.
std::string ReadReports(int fd) {
  std::string out;
  char buf[256];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// Every signal that ends the program restores the terminal and removes the
// program's own temporary files first, then ends it as it would have.
struct SignalCase {
  const char* name;
  int sig;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase kSignalCases[] = {
    {"TERM", SIGTERM}, {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"USR1", SIGUSR1},
    {"USR2", SIGUSR2}, {"ALRM", SIGALRM}, {"XCPU", SIGXCPU}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
    {"PIPE", SIGPIPE}, {"SEGV", SIGSEGV}, {"ABRT", SIGABRT}, {"BUS", SIGBUS},       {"FPE", SIGFPE},
    {"ILL", SIGILL},   {"TRAP", SIGTRAP}, {"SYS", SIGSYS},   {"PWR", SIGPWR},       {"RTMIN2", SIGRTMIN + 2},
};

class SignalRestores : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalRestores, TheTerminal) {
  const auto [name, sig] = GetParam();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("quirno-sig-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  VtermScreen vt(25, 80);
  const std::filesystem::path temp = dir / (std::string(".quirno-") + name + ".tmp");
  std::ofstream(temp) << "partial";
  const pid_t pid = StartChild(pty, {.temp_file = temp.string(), .keys_fd = -1});
  std::string log;
  ASSERT_TRUE(pty.ReadUntil(
      vt, [&] { return vt.Cell(25, 80).ch == U'E'; }, &log));
  EXPECT_NE(log.find("\x1b[?2004h"), std::string::npos);  // bracketed paste on
  termios raw{};
  tcgetattr(pty.slave, &raw);
  EXPECT_EQ(raw.c_lflag & ICANON, 0u);
  EXPECT_FALSE(vt.cursor_visible);
  kill(pid, sig);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string restore = pty.Drain();
  vt.Feed(restore);
  EXPECT_TRUE(vt.cursor_visible);
  EXPECT_NE(restore.find("\x1b[?1002l"), std::string::npos);  // mouse off
  EXPECT_NE(restore.find("\x1b[?2004l"), std::string::npos);  // bracketed paste off
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_FALSE(std::filesystem::exists(temp));
  // The signal still ends the program as it would have (a sanitizer may report a fault itself).
  const bool fault = sig == SIGSEGV || sig == SIGABRT || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (!fault) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
  } else {
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(TerminalConsole, SignalRestores, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With an ending hook, a hang-up or a termination request lets the program
// keep its work first (its own temporary files are still there), then ends it
// as the handler would have; other signals end it at once, without the hook.
TEST(TerminalConsole, HangUpAndTerminateRunTheEndingHookFirst) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-hook-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const struct {
    int sig;
    bool hook_runs;
  } kCases[] = {{SIGHUP, true}, {SIGTERM, true}, {SIGINT, false}, {SIGUSR1, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(strsignal(c.sig));
    Pty pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    VtermScreen vt(25, 80);
    const std::filesystem::path temp = dir / ".quirno-hook.tmp", hook = dir / "hook";
    std::ofstream(temp) << "partial";
    std::filesystem::remove(hook);
    const pid_t pid = StartChild(pty, {.temp_file = temp.string(), .hook_file = hook.string()});
    ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
    kill(pid, c.sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
    std::ifstream in(hook);
    std::string said;
    std::getline(in, said);
    EXPECT_EQ(said, c.hook_runs ? "kept, temp there" : "");
    EXPECT_FALSE(std::filesystem::exists(temp));
    vt.Feed(pty.Drain());
    EXPECT_TRUE(vt.cursor_visible);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Once a hang-up or a termination request has started the keeping of the
// work, every other ending signal waits for it: the hook writes its file
// whole, and the first signal ends the program.
TEST(TerminalConsole, SignalsDuringTheEndingHookWaitForIt) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-hook-wait-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const struct {
    int first;
    std::vector<int> then;
  } kCases[] = {
      {SIGTERM, {SIGHUP}}, {SIGHUP, {SIGHUP, SIGTERM}}, {SIGHUP, {SIGINT, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(strsignal(c.first));
    Pty pty;
    VtermScreen vt(25, 80);
    const std::filesystem::path hook = dir / "hook";
    std::filesystem::remove(hook);
    const pid_t pid = StartChild(pty, {.hook_file = hook.string(), .hook_ms = 400});
    ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
    kill(pid, c.first);
    // Inside the hook: its file has begun.
    for (int i = 0; i < 200 && !std::filesystem::exists(hook); ++i) usleep(5000);
    for (int sig : c.then) {
      usleep(20000);
      kill(pid, sig);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.first) << status;
    std::ifstream in(hook);
    std::string said;
    std::getline(in, said);
    EXPECT_EQ(said, "kept");
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// What the hook could not keep is said on standard error, and on the restored
// terminal too when standard error goes elsewhere.
TEST(TerminalConsole, WhatTheEndingHookCouldNotKeepIsSaid) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-hook-says-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const bool errToFile : {false, true}) {
    SCOPED_TRACE(errToFile ? "stderr to a file" : "stderr on the terminal");
    Pty pty;
    VtermScreen vt(25, 80);
    const std::filesystem::path err = dir / "err";
    const int errFd = errToFile ? open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
    const pid_t pid = StartChild(pty, {.hook_file = (dir / "hook").string(),
                                       .hook_says = "NEWS.SAV: is a directory",
                                       .stderr_fd = errToFile ? errFd : pty.slave});
    if (errFd >= 0) close(errFd);
    ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string shown = pty.Drain();
    const std::string line = "quirno: NEWS.SAV: is a directory";
    const auto at = shown.find(line);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_EQ(shown.find(line, at + 1), std::string::npos) << "said twice on the terminal";
    EXPECT_GT(at, shown.find("\x1b[?2004l")) << "said before the terminal was restored";
    if (errToFile) {
      std::ifstream in(err);
      std::string said;
      std::getline(in, said);
      EXPECT_EQ(said, line);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Ctrl+L's repaint: every cell goes to the terminal again, changed or not.
TEST(TerminalConsole, RepaintSendsEveryCellAgain) {
  Pty pty;
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) c->Put(row, col, Cell{static_cast<std::uint8_t>('A' + row % 26), 0x1e});
  c->SetCursorVisible(false);
  c->Flush();
  pty.Drain();
  c->Flush();
  EXPECT_EQ(pty.Drain(), "");  // nothing changed, nothing sent
  c->Repaint();
  VtermScreen vt(25, 80);
  vt.Feed(pty.Drain());  // a blank terminal that gets only the repaint
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(vt.RowText(row), std::string(80, static_cast<char>('A' + row % 26))) << "row " << row;
  }
}

// A write past the file-size limit fails with EFBIG; the program lives on.
TEST(TerminalConsole, FileSizeLimitIsAnErrorNotTheEnd) {
  Pty pty;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("quirno-fsize-" + std::to_string(getpid()));
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(result[0]);
    TerminalOptions o;
    o.term = "xterm-256color";
    o.handle_signals = true;
    std::string error;
    auto c = OpenTerminalConsoleOn(pty.slave, pty.slave, o, error);
    if (!c) _exit(3);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string data(100, 'x');
    ssize_t first = write(fd, data.data(), data.size());  // the part that fits
    errno = 0;
    ssize_t second = write(fd, data.data(), data.size());
    const std::string report =
        std::to_string(first) + " " + std::to_string(second) + " " + (errno == EFBIG ? "EFBIG" : std::to_string(errno));
    if (write(result[1], report.data(), report.size()) < 0) _exit(4);
    _exit(0);
  }
  close(result[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  char buf[64] = {};
  ASSERT_GT(read(result[0], buf, sizeof buf - 1), 0);
  close(result[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(std::string(buf), "16 -1 EFBIG");
  std::filesystem::remove(file);
}

// Continuing after a stop takes the terminal again and repaints. The child
// leads its own session, so its process group is orphaned: the kernel does not
// stop it for SIGTSTP at all, and the program must take the terminal straight back.
TEST(TerminalConsole, StopAndContinue) {
  Pty pty;
  VtermScreen vt(25, 80);
  const pid_t pid = StartChild(pty);
  ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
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

// The state letter of a process in /proc (R, S, T ...); 0 when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

bool WaitForState(pid_t pid, char state) {
  for (int i = 0; i < 500; ++i) {
    if (ProcessState(pid) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The program in the foreground job of a session whose leader stays (as a
// shell does), so that a stop really stops it. Returns the program's pid;
// `leader` gets the session leader's.
pid_t StartJob(const Pty& pty, pid_t& leader) {
  int ready[2], pid_pipe[2];
  EXPECT_EQ(pipe(ready), 0);
  EXPECT_EQ(pipe(pid_pipe), 0);
  leader = fork();
  if (leader == 0) {
    close(ready[0]);
    close(pid_pipe[0]);
    close(pty.master);
    setsid();
    ioctl(pty.slave, TIOCSCTTY, 0);
    const pid_t job = fork();
    if (job == 0) {
      close(pid_pipe[1]);
      signal(SIGTTOU, SIG_IGN);
      setpgid(0, 0);
      tcsetpgrp(pty.slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      RunChild(pty, {}, ready[1]);
    }
    if (write(pid_pipe[1], &job, sizeof job) != sizeof job) _exit(4);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(pid_pipe[1]);
  pid_t job = -1;
  EXPECT_EQ(read(pid_pipe[0], &job, sizeof job), ssize_t(sizeof job));
  char r = 0;
  EXPECT_EQ(read(ready[0], &r, 1), 1);
  close(ready[0]);
  close(pid_pipe[0]);
  return job;
}

// Ctrl+Z stops the program with the terminal handed back; continued, it takes
// the terminal again and shows the same screen.
TEST(TerminalConsole, CtrlZSuspendsAndContinueRepaints) {
  Pty pty;
  VtermScreen vt(25, 80);
  pid_t leader = -1;
  const pid_t job = StartJob(pty, leader);
  ASSERT_GT(job, 0);
  ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
  pty.Drain();
  const std::string before = ScreenText(vt, 25);
  auto canonical = [&] {
    termios t{};
    tcgetattr(pty.slave, &t);
    return (t.c_lflag & ICANON) != 0;
  };
  pty.Send("\x1a");
  EXPECT_TRUE(WaitForState(job, 'T')) << ProcessState(job);
  std::string handed_back;
  EXPECT_TRUE(pty.ReadUntil(
      vt, [&] { return vt.cursor_visible; }, &handed_back));
  EXPECT_NE(handed_back.find("\x1b[?2004l"), std::string::npos);
  EXPECT_TRUE(canonical());

  kill(job, SIGCONT);
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return ScreenText(vt, 25) == before && !vt.cursor_visible; }))
      << ScreenText(vt, 25);
  EXPECT_FALSE(canonical());
  EXPECT_NE(ProcessState(job), 'T');
  kill(job, SIGTERM);
  waitpid(leader, nullptr, 0);
}

// While the terminal is too small for the screen, keys never reach the program;
// Escape twice is refused there, since quitting could lose work.
TEST(TerminalConsole, KeysAreIgnoredWhileTheSizeMessageShows) {
  Pty pty(20, 70);
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  fcntl(reports[0], F_SETFL, O_NONBLOCK);
  VtermScreen vt(20, 70);
  const pid_t pid = StartChild(pty, {.temp_file = "", .keys_fd = reports[1]});
  close(reports[1]);
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return ScreenText(vt, 20).find("80 x 24") != std::string::npos; }));
  pty.Send("c\x1b[B\x1b[200~text\x1b[201~\x1b[<0;5;5M");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.Send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.Send("\x1b");
  auto refused = [&] { return ScreenText(vt, 20).find("would lose your work") != std::string::npos; };
  EXPECT_TRUE(pty.ReadUntil(vt, refused)) << ScreenText(vt, 20);
  EXPECT_EQ(ReadReports(reports[0]), "");
  EXPECT_NE(ProcessState(pid), 0);

  // Large enough again: the screen comes back and keys count.
  vt.Resize(24, 80);
  pty.Resize(24, 80);
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(24, 1).ch == U'Q'; }));
  pty.Send("d");
  std::string got;
  for (int i = 0; i < 100 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = ReadReports(reports[0]);
  }
  EXPECT_EQ(got, "32,100;");
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(reports[0]);
}

// Where quitting loses nothing, Escape twice or Ctrl+C at the size message end
// the program cleanly, the shell's prompt on a fresh line below the message.
TEST(TerminalConsole, QuitFromTheSizeMessage) {
  const struct {
    const char* what;
    std::vector<std::string> keys;
  } cases[] = {
      {"Escape twice", {"\x1b", "\x1b"}},
      {"Ctrl+C", {"\x03"}},
      {"Escape twice in one read", {"\x1b\x1b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty(20, 70);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    VtermScreen vt(20, 70);
    const pid_t pid = StartChild(pty, {.temp_file = "", .keys_fd = -1, .safe_to_quit = true});
    ASSERT_TRUE(pty.ReadUntil(vt, [&] { return ScreenText(vt, 20).find("80 x 24") != std::string::npos; }));
    int message_row = 0;
    for (int r = 1; r <= 20; ++r) {
      if (vt.RowText(r).find("please enlarge") != std::string::npos) message_row = r;
    }
    ASSERT_GT(message_row, 0);
    for (const std::string& k : c.keys) {
      pty.Send(k);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    vt.Feed(pty.Drain());
    EXPECT_TRUE(vt.cursor_visible);
    EXPECT_EQ(vt.CursorRow(), message_row + 1);
    EXPECT_EQ(vt.CursorCol(), 1);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

// At 24 rows the terminal shows rows 1-24, and rows 2-25 while the program asks
// for them or the cursor stands on row 25.
TEST(TerminalConsole, TwentyFourRowsShowTheRowsInUse) {
  Pty pty(24, 80);
  VtermScreen vt(24, 80);
  auto c = Open(pty);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->VisibleRows(), 24);
  for (int row = 1; row <= 25; ++row) {
    const std::string label = "row " + std::to_string(row);
    for (std::size_t i = 0; i < label.size(); ++i) {
      c->Put(row, 1 + static_cast<int>(i), Cell{static_cast<std::uint8_t>(label[i]), 0x07});
    }
  }
  c->SetCursorVisible(false);
  auto shows = [&](int first) {
    c->Flush();
    vt.Feed(pty.Drain());
    for (int t = 1; t <= 24; ++t) {
      if (vt.RowText(t).rfind("row " + std::to_string(first + t - 1) + " ", 0) != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(shows(1)) << ScreenText(vt, 24);
  c->ShowBottomRows(true);
  EXPECT_TRUE(shows(2)) << ScreenText(vt, 24);
  c->ShowBottomRows(false);
  EXPECT_TRUE(shows(1)) << ScreenText(vt, 24);
  // The cursor on row 25 brings it into view, and stands on the terminal's last row.
  c->SetCursorVisible(true);
  c->SetCursorPos(25, 9);
  EXPECT_TRUE(shows(2)) << ScreenText(vt, 24);
  EXPECT_EQ(vt.CursorRow(), 24);
  EXPECT_EQ(vt.CursorCol(), 9);
  // ... and on row 1, with the bottom rows asked for, row 1 wins.
  c->ShowBottomRows(true);
  c->SetCursorPos(1, 3);
  EXPECT_TRUE(shows(1)) << ScreenText(vt, 24);
  EXPECT_EQ(vt.scrolled_lines, 0);  // nothing pushed into the terminal's history
}

TEST(TerminalConsole, ResizeRepaints) {
  Pty pty;
  VtermScreen vt(25, 80);
  const pid_t pid = StartChild(pty);
  ASSERT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E'; }));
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
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return text().find("80 x 24") != std::string::npos; })) << text();
  winsize big{};
  big.ws_row = 30;
  big.ws_col = 100;
  vt.Resize(30, 100);
  ioctl(pty.master, TIOCSWINSZ, &big);
  EXPECT_TRUE(pty.ReadUntil(vt, [&] { return vt.Cell(25, 80).ch == U'E' && vt.Cell(1, 1).ch == U'Q'; }));
  EXPECT_EQ(vt.Cell(26, 1).ch, U' ');
  EXPECT_EQ(vt.Cell(1, 81).ch, U' ');
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace quirno

#endif
