#include "platform/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/own_temp_files.h"

namespace quirno {
namespace {

constexpr int kOtherSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};
constexpr std::size_t kMaxRestore = 1024;
constexpr int kSignalSlots = 65;  // signal numbers 1-64
using own_temp_files::EndsProcess;
using own_temp_files::IsFault;

// What the signal handlers need. Signal dispositions belong to the whole
// process, so this one record is process-wide too; handlers touch nothing else.
struct SignalBridge {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t defer_ending = 0;
  volatile sig_atomic_t pending_end = 0;
  int in_fd = -1, out_fd = -1, wake_fd = -1;
  bool is_tty = false;
  termios saved{};
  char restore[kMaxRestore] = {};
  std::size_t restore_len = 0;
  struct sigaction old_other[sizeof(kOtherSignals) / sizeof(int)] = {};
};

SignalBridge bridge;

void WriteRaw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void RestoreFromHandler() {
  if (!bridge.active) return;
  WriteRaw(bridge.out_fd, bridge.restore, bridge.restore_len);
  if (bridge.is_tty) tcsetattr(bridge.in_fd, TCSANOW, &bridge.saved);
}

void Wake(char c) {
  if (bridge.wake_fd >= 0) {
    const ssize_t w = write(bridge.wake_fd, &c, 1);
    (void)w;  // a full pipe already holds a wake-up
  }
}

// A hang-up and a termination request may wait for the program to keep its work.
bool MayDefer(int sig) { return sig == SIGHUP || sig == SIGTERM; }

// Once the program is keeping its work, any ending signal waits for it, except
// those the program raises at itself on a fault or abort(), which cannot wait.
bool WaitsForKeeping(int sig) { return !IsFault(sig) && sig != SIGABRT; }

// Runs first when a signal ends the program; own_temp_files does the rest,
// unless the signal is only noted here for the main loop (true).
bool OnEnding(int sig) noexcept {
  if (bridge.defer_ending && bridge.pending_end != 0 && WaitsForKeeping(sig)) return true;
  if (MayDefer(sig) && bridge.defer_ending && bridge.pending_end == 0) {
    const int saved_errno = errno;
    bridge.pending_end = sig;
    Wake('E');
    errno = saved_errno;
    return true;
  }
  RestoreFromHandler();
  bridge.active = 0;
  return false;
}

void OnStop(int) {
  const int saved_errno = errno;
  RestoreFromHandler();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // stops here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  // An orphaned process group is not stopped at all, and no continue follows:
  // either way the program takes the terminal back now.
  Wake('C');
  errno = saved_errno;
}

void OnWake(int sig) {
  const int saved_errno = errno;
  Wake(sig == SIGWINCH ? 'W' : 'C');
  errno = saved_errno;
}

void SetRaw(int fd, const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSADRAIN, &raw);
}

void BlockOurSignals(sigset_t& old) {
  sigset_t set;
  sigemptyset(&set);
  for (int s = 1; s < kSignalSlots; ++s) {
    // Signals a fault raises cannot wait: blocked, they end the process at once.
    if (EndsProcess(s) && !IsFault(s)) sigaddset(&set, s);
  }
  for (int s : kOtherSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old);
}

}  // namespace

std::unique_ptr<Tty> Tty::Open(int in_fd, int out_fd, bool own_fds, bool handle_signals, std::string& error) {
  if (handle_signals && bridge.active) {
    error = "the terminal is already in use by this program";
    return nullptr;
  }
  std::unique_ptr<Tty> t(new Tty());
  t->in_fd_ = in_fd;
  t->out_fd_ = out_fd;
  t->own_fds_ = own_fds;
  t->is_tty_ = isatty(in_fd) && tcgetattr(in_fd, &t->saved_) == 0;
  if (handle_signals) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      error = std::string("cannot create a pipe: ") + std::strerror(errno);
      return nullptr;
    }
    t->wake_read_ = fds[0];
    t->wake_write_ = fds[1];
    t->signals_ = true;
    sigset_t old;
    BlockOurSignals(old);
    bridge.in_fd = in_fd;
    bridge.out_fd = out_fd;
    bridge.wake_fd = fds[1];
    bridge.is_tty = t->is_tty_;
    bridge.saved = t->saved_;
    bridge.restore_len = 0;
    bridge.defer_ending = 0;
    bridge.pending_end = 0;
    bridge.active = 1;
    // Every signal that ends the program restores the terminal and removes our files.
    own_temp_files::CatchEndingSignals(OnEnding);
    struct sigaction sa {};
    sigfillset(&sa.sa_mask);
    for (std::size_t i = 0; i < sizeof(kOtherSignals) / sizeof(int); ++i) {
      const int s = kOtherSignals[i];
      sa.sa_handler = s == SIGTSTP ? OnStop : OnWake;
      sa.sa_flags = SA_RESTART;
      sigaction(s, &sa, &bridge.old_other[i]);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  if (t->is_tty_) SetRaw(in_fd, t->saved_);
  return t;
}

Tty::~Tty() {
  Restore();
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
  if (own_fds_) {
    close(in_fd_);
    if (out_fd_ != in_fd_) close(out_fd_);
  }
}

unsigned Tty::TakeSignals() {
  unsigned bits = 0;
  if (wake_read_ < 0) return 0;
  char buf[64];
  for (;;) {
    const ssize_t n = read(wake_read_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) bits |= buf[i] == 'W' ? kResized : buf[i] == 'E' ? kEnding : kContinued;
  }
  return bits;
}

bool Tty::Size(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 && ioctl(in_fd_, TIOCGWINSZ, &ws) != 0) return false;
  if (ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

void Tty::DeferEnding(bool on) {
  if (signals_) bridge.defer_ending = on ? 1 : 0;
}

int Tty::PendingEnd() const { return signals_ ? static_cast<int>(bridge.pending_end) : 0; }

void Tty::HoldEnding(int sig) {
  if (!signals_) return;
  sigset_t old;
  BlockOurSignals(old);
  if (bridge.pending_end == 0) bridge.pending_end = sig;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void Tty::SetRestoreSequences(const std::string& normal, const std::string& on_signal) {
  restore_ = normal;
  on_signal_ = on_signal;
  if (!signals_) return;
  sigset_t old;
  BlockOurSignals(old);
  bridge.restore_len = std::min(on_signal.size(), kMaxRestore);
  std::memcpy(bridge.restore, on_signal.data(), bridge.restore_len);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool Tty::Write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = write(out_fd_, p, n);
    // A terminal that takes nothing must not keep a noted hang-up waiting.
    if (w < 0 && signals_ && bridge.pending_end != 0) return false;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{out_fd_, POLLOUT, 0};
      poll(&pfd, 1, 1000);
      continue;
    }
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool Tty::Suspend() {
  if (!signals_ || restored_) return false;
  // The stop handler restores the terminal, stops, and wakes the program once continued.
  raise(SIGTSTP);
  return true;
}

void Tty::EnterRaw() {
  if (is_tty_ && !restored_) SetRaw(in_fd_, saved_);
}

void Tty::Restore(bool on_signal) {
  if (restored_) return;
  restored_ = true;
  Write(on_signal ? on_signal_ : restore_);
  if (is_tty_) tcsetattr(in_fd_, TCSADRAIN, &saved_);
  if (!signals_) return;
  sigset_t old;
  BlockOurSignals(old);
  bridge.active = 0;
  bridge.defer_ending = 0;
  own_temp_files::ReleaseEndingSignals();
  for (std::size_t i = 0; i < sizeof(kOtherSignals) / sizeof(int); ++i) {
    sigaction(kOtherSignals[i], &bridge.old_other[i], nullptr);
  }
  bridge.wake_fd = -1;
  // Anything that arrived while blocked now takes its normal course.
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace quirno
