// The real program in a pseudo-terminal: what it costs to draw the first
// screen, to sit idle at the main menu (CPU and context switches), and to
// answer menu keys; how long it takes to start in a directory of many forms
// and to show them in Open File; and its first screen inside a real tmux,
// which answers the start-up question itself. Prints figures, asserts nothing.
//
//   terminal_bench [path/to/quirno] [idle seconds]
// Without a path it takes $QUIRNO_BINARY, else the quirno next to the bench folder.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Burst {
  std::size_t bytes = 0;
  double last_byte_ms = 0;  // after the start of the read
  std::string text;
};

// Reads until the program has been quiet for quiet_ms (or max_ms passed).
Burst ReadBurst(int fd, int quiet_ms, int max_ms) {
  Burst b;
  const auto start = Clock::now();
  char buf[8192];
  for (;;) {
    const double elapsed = MsSince(start);
    if (elapsed > max_ms) break;
    pollfd p{fd, POLLIN, 0};
    const int wait = b.bytes == 0 ? static_cast<int>(max_ms - elapsed) : quiet_ms;
    if (poll(&p, 1, wait) <= 0) {
      if (b.bytes > 0) break;
      continue;
    }
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    b.bytes += static_cast<std::size_t>(n);
    b.text.append(buf, static_cast<std::size_t>(n));
    // Answer the start-up cursor-position question as a terminal that
    // implements REP does, so the figures are those of a real xterm.
    if (std::string_view(buf, static_cast<std::size_t>(n)).find("\x1b[6n") != std::string_view::npos) {
      static const char kAnswer[] = "\x1b[2;9R";
      if (write(fd, kAnswer, sizeof kAnswer - 1) < 0) std::perror("write");
    }
    b.last_byte_ms = MsSince(start);
  }
  return b;
}

// Time the process has spent on a CPU, and its context switches: voluntary
// ones (it went to sleep and was woken) and involuntary ones (it was preempted).
struct CpuUse {
  double cpu_ms = 0;
  long wakeups = 0;
  long preempted = 0;
};

CpuUse ReadCpu(pid_t pid) {
  CpuUse u;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (sched >> ns) u.cpu_ms = static_cast<double>(ns) / 1e6;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.wakeups = std::atol(line.c_str() + 24);
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) u.preempted = std::atol(line.c_str() + 27);
  }
  return u;
}

std::string FindBinary(int argc, char** argv) {
  if (argc > 1) return argv[1];
  if (const char* b = std::getenv("QUIRNO_BINARY")) return b;
  char self[PATH_MAX] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
    return (std::filesystem::path(self).parent_path().parent_path() / "quirno").string();
  }
  return "quirno";
}

void Send(int fd, const std::string& bytes) {
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
}

void Run(const std::string& binary, const std::string& term, const std::string& colorterm, int idle_s) {
  std::printf("\n== TERM=%s%s%s\n", term.c_str(), colorterm.empty() ? "" : " COLORTERM=", colorterm.c_str());
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", term.c_str(), 1);
    if (colorterm.empty()) {
      unsetenv("COLORTERM");
    } else {
      setenv("COLORTERM", colorterm.c_str(), 1);
    }
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  const Burst first = ReadBurst(master, 300, 10000);
  std::printf("%-26s %zu bytes, %.1f ms after start\n", "first screen:", first.bytes, first.last_byte_ms);

  const CpuUse before = ReadCpu(pid);
  const auto idle_start = Clock::now();
  const Burst idle = ReadBurst(master, idle_s * 1000 + 1000, idle_s * 1000);
  const CpuUse after = ReadCpu(pid);
  const double idle_ms = MsSince(idle_start);
  const std::string label = "idle " + std::to_string(static_cast<int>(idle_ms / 1000 + 0.5)) + " s:";
  const long wakeups = after.wakeups - before.wakeups, preempted = after.preempted - before.preempted;
  std::printf("%-26s %.2f ms CPU, %ld context switches (%ld wake-ups, %ld preempted), %zu bytes written\n",
              label.c_str(), after.cpu_ms - before.cpu_ms, wakeups + preempted, wakeups, preempted, idle.bytes);

  struct Step {
    const char* what;
    const char* bytes;
  };
  const Step steps[] = {
      {"Right (Edit drop-down)", "\x1b[C"},  {"Down (next item)", "\x1b[B"},
      {"Down (next item)", "\x1b[B"},        {"Left (File drop-down)", "\x1b[D"},
      {"Escape (drop-down closed)", "\x1b"}, {"Down (drop-down opened)", "\x1b[B"},
  };
  for (const Step& s : steps) {
    Send(master, s.bytes);
    const Burst b = ReadBurst(master, 200, 3000);
    std::printf("%-26s %zu bytes, %.1f ms\n", s.what, b.bytes, b.last_byte_ms);
  }

  Send(master, "\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Send(master, "\x1b");
  const Burst last = ReadBurst(master, 300, 3000);
  int status = 0;
  waitpid(pid, &status, 0);
  std::printf("%-26s %zu bytes, exit status %d\n", "quit (Escape, Escape):", last.bytes,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  close(master);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The program started in `dir`: a child in a pseudo-terminal of 25 x 80.
pid_t StartIn(const std::string& binary, const std::filesystem::path& dir, int& master) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Quit(pid_t pid, int master) {
  Send(master, "\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Send(master, "\x1b");
  ReadBurst(master, 300, 3000);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
}

// A key typed as soon as the first screen starts to arrive (Down, the next
// item of File): the time from the start to the last byte of its answer,
// which comes only once the program has done all its start-up work.
double FirstKeyAnswered(int master) {
  const auto start = Clock::now();
  bool asked = false, sent = false;
  double last = 0;
  char buf[8192];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, sent ? 300 : 10000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    last = MsSince(start);
    if (std::string_view(buf, static_cast<std::size_t>(n)).find("\x1b[6n") != std::string_view::npos) {
      static const char kAnswer[] = "\x1b[2;9R";
      if (write(master, kAnswer, sizeof kAnswer - 1) < 0) std::perror("write");
      asked = true;
    } else if (asked && !sent) {
      Send(master, "\x1b[B");
      sent = true;
    }
  }
  return last;
}

// Start-up to the last byte of the first screen, in directories of 0, 5 and
// 32,767 forms (hard links of one form: a directory of that many names costs
// no disk), the answer to a key typed at once, and Open File's list at the largest.
void Startup(const std::string& binary) {
  std::printf("\n== start-up in a directory of many forms (TERM=xterm-256color, medians of 5)\n");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-bench-forms-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "FORM.DAT", std::ios::binary) << std::string(4188, '\0');
  int made = 0;
  double emptyKey = 0;
  for (const int forms : {0, 5, 32767}) {
    for (; made < forms; ++made) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.FRM", made);
      std::error_code ec;
      std::filesystem::create_hard_link(dir / "FORM.DAT", dir / name, ec);
    }
    std::vector<double> start, open, key;
    for (int round = 0; round < 5; ++round) {
      int master = -1;
      const pid_t pid = StartIn(binary, dir, master);
      start.push_back(ReadBurst(master, 300, 10000).last_byte_ms);
      if (forms == 32767) {
        Send(master, "\x1b[B");  // File > Open File
        ReadBurst(master, 200, 3000);
        Send(master, "\r");
        const Burst list = ReadBurst(master, 200, 5000);
        open.push_back(list.last_byte_ms);
        Send(master, "\x1b");  // leave the list; no form was picked
        ReadBurst(master, 200, 3000);
      }
      Quit(pid, master);
      const pid_t typed = StartIn(binary, dir, master);
      key.push_back(FirstKeyAnswered(master));
      Quit(typed, master);
    }
    std::printf("%-26s %.1f ms to the first screen, %.1f ms to the first key's answer\n",
                (std::to_string(forms) + " forms:").c_str(), Median(start), Median(key));
    if (!open.empty()) std::printf("%-26s %.1f ms to the list\n", "Open File at 32767:", Median(open));
    if (forms == 0) emptyKey = Median(key);
    if (forms == 32767 && emptyKey > 0) {
      std::printf("%-26s %.2fx the empty directory's (limit: 2x)\n", "first key at 32767:", Median(key) / emptyKey);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Inside tmux: the program behind a relay that passes everything both ways
// and counts what the program writes until its first screen is done.
int Relay(const std::string& binary, const std::string& report) {
  termios raw{};
  tcgetattr(STDIN_FILENO, &raw);
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  winsize ws{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  const auto start = Clock::now();
  auto last = start;
  char buf[8192];
  for (;;) {
    pollfd p[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(p, 2, 50) <= 0) {
      if (!out.empty() && MsSince(last) > 500) break;
      if (MsSince(start) > 10000) break;
      continue;
    }
    if (p[0].revents) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      if (write(STDOUT_FILENO, buf, static_cast<std::size_t>(n)) < 0) break;
      last = Clock::now();
    }
    if (p[1].revents) {
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0 || write(master, buf, static_cast<std::size_t>(n)) < 0) break;
    }
  }
  bool repeats = false;  // an ESC [ n b after the question
  for (std::size_t at = out.find("\x1b[", out.find("\x1b[6n") + 1); at != std::string::npos && !repeats;
       at = out.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    while (i < out.size() && out[i] >= '0' && out[i] <= '9') ++i;
    repeats = i > at + 2 && i < out.size() && out[i] == 'b';
  }
  std::ofstream(report) << out.size() << " bytes, " << (repeats ? "with" : "without")
                        << " repeats, TERM=" << (std::getenv("TERM") ? std::getenv("TERM") : "");
  Quit(pid, master);
  return 0;
}

void InTmux(const std::string& self, const std::string& binary) {
  std::printf("\n== inside a real tmux (default-terminal tmux-256color)\n");
  if (system("tmux -V >/dev/null 2>&1") != 0) {
    std::printf("tmux not found\n");
    return;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quirno-bench-tmux-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "tmux.conf") << "set -g default-terminal tmux-256color\n";
  const std::string socket = "quirno-bench-" + std::to_string(getpid());
  const std::string report = (dir / "report").string();
  const std::string command = "cd '" + dir.string() + "' && tmux -L " + socket + " -f '" +
                              (dir / "tmux.conf").string() + "' new-session -d -x 80 -y 25 \"'" + self + "' --relay '" +
                              binary + "' '" + report + "'\"";
  if (system(command.c_str()) != 0) {
    std::printf("tmux did not start\n");
    return;
  }
  for (int i = 0; i < 200 && !std::filesystem::exists(report); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::ifstream in(report);
  std::string line;
  std::getline(in, line);
  std::printf("%-26s %s\n", "first screen:", line.empty() ? "(no report)" : line.c_str());
  if (system(("tmux -L " + socket + " kill-server >/dev/null 2>&1").c_str()) != 0) {
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--relay") return Relay(argv[2], argv[3]);
  const std::string binary = std::filesystem::absolute(FindBinary(argc, argv)).string();
  const int idle_s = argc > 2 ? std::atoi(argv[2]) : 10;
  std::printf("quirno terminal benchmark: %s\n", binary.c_str());
  Run(binary, "xterm-256color", "", idle_s);
  Run(binary, "tmux-256color", "", idle_s);
  Run(binary, "xterm-256color", "truecolor", idle_s);
  Startup(binary);
  char self[PATH_MAX] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) InTmux(self, binary);
  return 0;
}
