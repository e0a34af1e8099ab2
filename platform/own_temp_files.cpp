// The registry of Quirno's own temporary files, read by the fatal-signal path.
#include "platform/own_temp_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace quirno::own_temp_files {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;

// A slot is claimed, filled and only then marked, so a handler that runs in
// between sees it as free or busy, never half-written.
enum State : int { kFree, kBusy, kTemporary, kArmed };
static_assert(std::atomic<int>::is_always_lock_free, "the signal path reads the slot states");

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathMax];
  char target[kPathMax];
  off_t dataOffset = 0, length = 0, size = 0;
};

std::array<Slot, kSlots> slots;
std::atomic<bool> removing{false};
char removeBuffer[1 << 16];  // RemoveAll's copy buffer: a handler may run on a small stack

// The handlers' record: the actions they replaced, to take over again.
constexpr int kSignalSlots = 65;  // signal numbers 1-64
struct Caught {
  std::atomic<bool> active{false};
  std::atomic<bool (*)(int) noexcept> first{nullptr};
  struct sigaction oldEnding[kSignalSlots] = {};
  bool installed[kSignalSlots] = {};
  struct sigaction oldXfsz {};
};
Caught caught;

void OnEndingSignal(int sig) {
  const int savedErrno = errno;
  if (auto* first = caught.first.load(); first && first(sig)) {
    errno = savedErrno;  // noted for later: the process goes on
    return;
  }
  RemoveAll();
  // Let the signal take its earlier course (normally: end the process) once this handler returns.
  if (sig > 0 && sig < kSignalSlots) ::sigaction(sig, &caught.oldEnding[sig], nullptr);
  ::raise(sig);
  errno = savedErrno;
}

bool Valid(int slot) { return slot >= 0 && slot < kSlots; }

bool ReadFully(int fd, char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::read(fd, buf + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) {  // a shorter undo file means a hole at its end: zeros
      std::memset(buf + done, 0, n - done);
      return true;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool WriteFully(int fd, const char* buf, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int Remember(const std::string& path) noexcept {
  if (path.empty() || path.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots[static_cast<std::size_t>(i)];
    int expected = kFree;
    if (!s.state.compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.state.store(kTemporary);
    return i;
  }
  return -1;
}

void Forget(int slot) noexcept {
  if (Valid(slot)) slots[static_cast<std::size_t>(slot)].state.store(kFree);
}

bool Arm(int slot, const std::string& target, off_t dataOffset, off_t length, off_t size) noexcept {
  if (!Valid(slot) || target.empty() || target.size() >= kPathMax) return false;
  Slot& s = slots[static_cast<std::size_t>(slot)];
  // While the slot is a plain temporary one the handler reads its path only,
  // so the target is filled in without a moment in which the slot is skipped.
  if (s.state.load() != kTemporary) return false;
  std::memcpy(s.target, target.c_str(), target.size() + 1);
  s.dataOffset = dataOffset;
  s.length = length;
  s.size = size;
  s.state.store(kArmed);
  return true;
}

void Disarm(int slot) noexcept {
  if (!Valid(slot)) return;
  int expected = kArmed;
  slots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(expected, kTemporary);
}

bool PutBack(int undoFd, int targetFd, off_t dataOffset, off_t length, off_t size, char* buf,
             std::size_t bufSize) noexcept {
  if (length < 0 || size < 0 || dataOffset < 0 || bufSize == 0) return false;
  if (::lseek(undoFd, dataOffset, SEEK_SET) < 0 || ::lseek(targetFd, 0, SEEK_SET) < 0) return false;
  off_t left = length;
  while (left > 0) {
    const std::size_t n = left < static_cast<off_t>(bufSize) ? static_cast<std::size_t>(left) : bufSize;
    if (!ReadFully(undoFd, buf, n) || !WriteFully(targetFd, buf, n)) return false;
    left -= static_cast<off_t>(n);
  }
  while (::ftruncate(targetFd, size) != 0) {
    if (errno != EINTR) return false;
  }
  return ::fsync(targetFd) == 0;
}

void RemoveAll() noexcept {
  // A second fatal signal during the first one's clean-up must not copy over it.
  if (removing.exchange(true)) return;
  for (Slot& s : slots) {
    const int state = s.state.load();
    if (state == kArmed) {
      const int undo = ::open(s.path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      const int target = ::open(s.target, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
      const bool back = undo >= 0 && target >= 0 &&
                        PutBack(undo, target, s.dataOffset, s.length, s.size, removeBuffer, sizeof removeBuffer);
      if (undo >= 0) ::close(undo);
      if (target >= 0) ::close(target);
      if (back) ::unlink(s.path);  // otherwise the next start puts it back
    } else if (state == kTemporary) {
      ::unlink(s.path);
    }
  }
  removing.store(false);
}

bool EndsProcess(int sig) noexcept {
  switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGXFSZ:
      return false;
    default:
      return sig > 0 && sig <= SIGRTMAX && sig < kSignalSlots;
  }
}

bool IsFault(int sig) noexcept {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP;
}

bool CatchEndingSignals(bool (*first)(int sig) noexcept) noexcept {
  if (caught.active.exchange(true)) return false;
  caught.first.store(first);
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int s = 1; s < kSignalSlots; ++s) {
    caught.installed[s] = false;
    if (!EndsProcess(s) || ::sigaction(s, nullptr, &caught.oldEnding[s]) != 0) continue;
    const struct sigaction& old = caught.oldEnding[s];
    const bool dfl = (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_DFL;
    // A fault is caught all the same: the files go first, then the old handler (a sanitizer's) runs.
    if (!dfl && !IsFault(s)) continue;
    caught.installed[s] = ::sigaction(s, &sa, nullptr) == 0;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &caught.oldXfsz);
  return true;
}

void ReleaseEndingSignals() noexcept {
  if (!caught.active.load()) return;
  for (int s = 1; s < kSignalSlots; ++s) {
    if (caught.installed[s]) ::sigaction(s, &caught.oldEnding[s], nullptr);
    caught.installed[s] = false;
  }
  ::sigaction(SIGXFSZ, &caught.oldXfsz, nullptr);
  caught.first.store(nullptr);
  caught.active.store(false);
}

}  // namespace quirno::own_temp_files
