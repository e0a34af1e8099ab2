#include "support/tmux_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quirno::test {
namespace {

constexpr const char* kSession = "quirno";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
      if (i + static_cast<std::size_t>(k) >= s.size()) break;
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3f);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s.push_back(kDigits[b >> 4]);
    s.push_back(kDigits[b & 15]);
  }
  return s;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& working_dir, const TmuxOptions& options) : options_(options) {
  if (options_.binary.empty()) {
    const char* b = std::getenv("QUIRNO_BINARY");
    options_.binary = b ? b : "";
  }
  if (options_.binary.empty()) {
    error_ = "QUIRNO_BINARY is not set";
    return;
  }
  char tmpl[] = "/tmp/quirno-tmux-XXXXXX";
  if (!mkdtemp(tmpl)) {
    error_ = "cannot make a temporary directory";
    return;
  }
  state_dir_ = tmpl;
  status_file_ = state_dir_ + "/status";
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  socket_ = "quirno-" + std::to_string(getpid()) + "-" + std::to_string(stamp % 100000000);

  // The wrapper keeps the pane alive after the program ends, so its last
  // screen and cursor can still be read, and records the exit status.
  std::vector<std::string> args = {"start-server",
                                   ";",
                                   "set-option",
                                   "-g",
                                   "default-terminal",
                                   options_.term,
                                   ";",
                                   "set-option",
                                   "-g",
                                   "escape-time",
                                   "0",
                                   ";",
                                   "set-option",
                                   "-g",
                                   "status",
                                   "off",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   kSession,
                                   "-x",
                                   std::to_string(options_.cols),
                                   "-y",
                                   std::to_string(options_.rows),
                                   "-c",
                                   working_dir};
  for (const auto& [name, value] : options_.env) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  for (const char* a : {"--", "/bin/sh", "-c", "\"$0\"; echo $? > \"$1\"; exec sleep 2147483647"}) args.push_back(a);
  args.push_back(options_.binary);
  args.push_back(status_file_);
  int status = 0;
  const std::string out = Tmux(args, &status);
  if (status != 0) error_ = "tmux did not start: " + out;
}

TmuxSession::~TmuxSession() {
  if (!socket_.empty()) Tmux({"kill-server"});
  if (!state_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(state_dir_, ec);
  }
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args, int* status) const {
  std::vector<std::string> full = {"tmux", "-L", socket_, "-f", "/dev/null"};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Not inside any tmux the tests themselves may run in.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0) envp.push_back(*e);
  }
  envp.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    if (status) *status = -1;
    return "pipe failed";
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "tmux", &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(out[0]);
  int st = -1;
  if (rc == 0) {
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  if (status) *status = rc != 0 ? -1 : (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
  return rc != 0 ? std::string("cannot run tmux: ") + std::strerror(rc) : text;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> batch;
  auto flush = [&] {
    if (batch.empty()) return;
    std::vector<std::string> args = {"send-keys", "-t", kSession};
    args.insert(args.end(), batch.begin(), batch.end());
    Tmux(args);
    batch.clear();
  };
  for (const std::string& k : keys) {
    batch.push_back(k);
    if (k == "Escape" || k == "C-[") {
      flush();
      Pause(80);  // longer than the program's escape timeout
    }
  }
  flush();
}

void TmuxSession::SendText(const std::string& text) { Tmux({"send-keys", "-t", kSession, "-l", text}); }

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", kSession, "-H"};
  const std::string hex = Hex(bytes);
  for (std::size_t i = 0; i < hex.size(); i += 2) args.push_back(hex.substr(i, 2));
  Tmux(args);
}

std::vector<std::string> TmuxSession::Screen() const {
  const std::string text = Tmux({"capture-pane", "-p", "-N", "-t", kSession});
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && static_cast<int>(rows.size()) < options_.rows) {
    const std::size_t width = DecodeUtf8(line).size();
    if (width < static_cast<std::size_t>(options_.cols)) line.append(options_.cols - width, ' ');
    rows.push_back(line);
  }
  while (static_cast<int>(rows.size()) < options_.rows) rows.emplace_back(options_.cols, ' ');
  return rows;
}

std::string TmuxSession::Row(int row) const {
  const auto rows = Screen();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
}

std::string TmuxSession::ScreenText() const {
  std::string all;
  int n = 0;
  for (const std::string& r : Screen()) {
    const std::string num = std::to_string(++n);
    all += std::string(num.size() < 2 ? 1 : 0, ' ') + num + "|" + r + "|\n";
  }
  return all;
}

std::u32string TmuxSession::RowGlyphs(int row) const { return DecodeUtf8(Row(row)); }

std::string TmuxSession::ScreenWithAttributes() const {
  return Tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession});
}

bool TmuxSession::WaitForText(const std::string& text, int timeout_ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    for (const std::string& r : Screen()) {
      if (r.find(text) != std::string::npos) return true;
    }
    if (std::chrono::steady_clock::now() > until) return false;
    Pause(20);
  }
}

bool TmuxSession::WaitForRowText(int row, const std::string& text, int timeout_ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (Row(row).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    Pause(20);
  }
}

std::pair<int, int> TmuxSession::Cursor() const {
  std::istringstream in(Tmux({"display-message", "-p", "-t", kSession, "#{cursor_x} #{cursor_y}"}));
  int x = -1, y = -1;
  in >> x >> y;
  return {y + 1, x + 1};
}

bool TmuxSession::Exited() const { return ExitStatus() >= 0; }

int TmuxSession::ExitStatus() const {
  std::ifstream in(status_file_);
  int status = -1;
  if (in >> status) return status;
  return -1;
}

bool TmuxSession::WaitForExit(int timeout_ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!Exited()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Pause(20);
  }
  return true;
}

std::string TmuxSession::PaneTty() const { return Format("#{pane_tty}"); }

std::string TmuxSession::Format(const std::string& format) const {
  std::string s = Tmux({"display-message", "-p", "-t", kSession, format});
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void TmuxSession::Resize(int rows, int cols) {
  Tmux({"resize-window", "-t", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows)});
  options_.rows = rows;
  options_.cols = cols;
}

void ExpectTerminalRestored(const TmuxSession& s) {
  // Below the last screen: on its last row, after the screen scrolled up by one.
  EXPECT_EQ(s.Cursor(), std::make_pair(std::stoi(s.Format("#{pane_height}")), 1));
  EXPECT_EQ(s.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(s.Format("#{mouse_any_flag}#{mouse_sgr_flag}#{mouse_button_flag}"), "000");
  const int fd = open(s.PaneTty().c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_GE(fd, 0) << s.PaneTty();
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
  EXPECT_NE(t.c_oflag & OPOST, 0u);
}

}  // namespace quirno::test
