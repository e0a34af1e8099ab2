// The terminal device: raw mode, its size, and the signals that concern a
// full-screen program (resize, stop and continue, and those that end it).
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

namespace quirno {

class Tty {
 public:
  enum SignalBits : unsigned { kResized = 1, kContinued = 2, kEnding = 4 };

  // Takes over the terminal on in_fd / out_fd: raw mode when in_fd is a
  // terminal (a pipe is used as it is). With `handle_signals`, a resize or a
  // continue after a stop wakes wake_fd(), and every signal that ends or stops
  // the program first writes the restore sequence and puts the saved terminal
  // modes back; one that ends it also removes the program's own temporary
  // files (own_temp_files). SIGXFSZ is ignored meanwhile, so writing past the
  // file-size limit fails with EFBIG instead of ending the program.
  // `own_fds`: close the descriptors at the end. Nullptr with a reason on failure.
  static std::unique_ptr<Tty> Open(int in_fd, int out_fd, bool own_fds, bool handle_signals, std::string& error);
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }
  // Readable when a signal arrived; -1 without signal handling.
  int wake_fd() const { return wake_read_; }
  // Which signals arrived since the last call (SignalBits).
  unsigned TakeSignals();

  // With deferral on, a hang-up or a termination request (SIGHUP, SIGTERM)
  // does not end the program in the handler: it is noted, wake_fd() wakes with
  // kEnding, and the program ends itself once it has kept its work (it then
  // calls Restore(true), removes its own temporary files and raises
  // PendingEnd()). From then on every other ending signal but a fault waits
  // too, so none cuts the keeping short (only SIGKILL can). Only with signal
  // handling.
  void DeferEnding(bool on);
  // The signal noted while deferral was on; 0 for none.
  int PendingEnd() const;
  // Notes `sig` as if it had arrived, unless one is noted already: the
  // program ends for a reason of its own (the terminal went away) and keeps
  // its work first, undisturbed by the signals that come meanwhile.
  void HoldEnding(int sig);

  // Rows and columns of the terminal; false when the output is not a terminal.
  bool Size(int& rows, int& cols) const;

  // `normal` is written by Restore; `on_signal` when a signal ends or stops the program.
  void SetRestoreSequences(const std::string& normal, const std::string& on_signal);
  // Writes everything; false when the terminal is gone.
  bool Write(std::string_view bytes);
  // Raw mode again, after a stop.
  void EnterRaw();
  // Stops the program as the shell's suspend key would: the terminal is
  // restored first, and once continued wake_fd() says so. Only with signal
  // handling (else false: the process is not the console's to stop).
  bool Suspend();
  // Writes the restore sequence (the one for a signal's end with `on_signal`)
  // and puts the saved modes back; only the first call counts.
  void Restore(bool on_signal = false);

 private:
  Tty() = default;

  int in_fd_ = -1, out_fd_ = -1;
  bool own_fds_ = false;
  bool is_tty_ = false;
  bool signals_ = false;
  bool restored_ = false;
  int wake_read_ = -1, wake_write_ = -1;
  std::string restore_, on_signal_;
  termios saved_{};
};

}  // namespace quirno
