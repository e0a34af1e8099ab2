#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>

#include "platform/input_parser.h"
#include "platform/keys.h"
#include "platform/own_temp_files.h"
#include "platform/terminal_writer.h"
#include "platform/tty.h"

namespace quirno {
namespace {

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out.push_back(k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=');
    }
  }
  return out;
}

class TerminalConsole : public Console {
 public:
  TerminalConsole(std::unique_ptr<Tty> tty, TermCaps caps, const TerminalOptions& options, int rows, int cols)
      : tty_(std::move(tty)), writer_(std::move(caps), rows, cols), options_(options) {
    tty_->Write(writer_.StartSequence());
    UpdateRestore();
    ProbeRep();
  }

  ~TerminalConsole() override {
    Draw(true);
    // The shell's prompt goes on a fresh line below the last screen, which stays as it was.
    if (!output_dead_)
      tty_->Write(writer_.caps().sgr0 + ExpandCap(writer_.caps().cup, writer_.LastRow() - 1, 0) + "\r\n");
    tty_->Restore();
  }

  bool WaitInput(int timeout_ms) override;
  bool HasMouse() const override { return writer_.caps().mouse; }
  int VisibleRows() const override { return writer_.TooSmall() ? kRows : writer_.VisibleRows(); }
  bool Monochrome() const override { return writer_.caps().colors == ColorMode::kMonochrome; }
  void Bell() override { Sound(); }
  // The terminal has one sound: an effect is one bell, and nobody waits for it.
  void PlayNotes(const std::vector<Note>&) override { Sound(); }
  std::uint64_t NowMs() override { return MonotonicMs(); }
  void SleepMs(int ms) override;
  void Flush() override { Draw(false); }
  void Repaint() override {
    writer_.Invalidate();
    Draw(false);
  }
  void SetEndingHook(EndingHook hook) override {
    const bool on = static_cast<bool>(hook);
    Console::SetEndingHook(std::move(hook));
    tty_->DeferEnding(on);
  }
  void CopyToClipboard(std::string_view utf8) override;

 private:
  void Draw(bool final);
  void Sound();
  void UpdateRestore();
  void ProbeRep();
  enum class Arrival { kNothing, kKey, kMouse };
  bool TakeInput(bool timed_out);
  Arrival Apply(input::Event& e);
  Arrival WhileTooSmall(const input::Event& e);
  [[noreturn]] void QuitFromSizeMessage();
  [[noreturn]] void EndOnSignal(int sig);
  void SayAfterEnding(const std::string& said);
  void HandleSignals();
  void ReadInput();

  std::unique_ptr<Tty> tty_;
  TerminalWriter writer_;
  TerminalOptions options_;
  std::string pending_;  // bytes received and not yet turned into events
  input::ParseState parse_state_;
  std::deque<input::Event> events_;  // parsed and not yet applied
  int small_escapes_ = 0;            // Escape keys in a row while the size message shows
  std::uint64_t last_byte_ms_ = 0;
  bool input_closed_ = false;
  bool output_dead_ = false;
  std::string restore_, on_signal_;
  std::string late_rep_;  // the rep asked about while its answer is still awaited
};

void TerminalConsole::Draw(bool final) {
  if (output_dead_) return;
  writer_.ShowBottomRows(BottomRowsShown());
  std::string out;
  CursorState c{CursorRow(), CursorCol(), CursorVisible(), CursorStart(), CursorEnd()};
  writer_.Frame(Cells(), c, final, out);
  if (!out.empty() && !tty_->Write(out)) output_dead_ = true;
  UpdateRestore();
}

void TerminalConsole::UpdateRestore() {
  std::string r = writer_.RestoreSequence();
  // Killed mid-screen: leave the prompt below the picture rather than on top of it.
  std::string on_signal = r + ExpandCap(writer_.caps().cup, writer_.LastRow() - 1, 0) + "\r\n";
  if (r == restore_ && on_signal == on_signal_) return;
  restore_ = r;
  on_signal_ = on_signal;
  tty_->SetRestoreSequences(r, on_signal);
}

// Keeps rep only when the terminal shows that it repeats; keys typed meanwhile
// stay in pending_. An answer after the wait turns rep on when it comes.
void TerminalConsole::ProbeRep() {
  const std::string request = RepProbeRequest(writer_.caps());
  if (request.empty()) return;
  RepAnswer answer = RepAnswer::kWaiting;
  if (tty_->Write(request)) {
    const std::uint64_t deadline =
        MonotonicMs() + static_cast<std::uint64_t>(std::max(options_.rep_probe_timeout_ms, 0));
    for (;;) {
      answer = TakeRepProbeAnswer(pending_);
      const std::uint64_t now = MonotonicMs();
      if (answer != RepAnswer::kWaiting || now >= deadline) break;
      pollfd p{tty_->in_fd(), POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(deadline - now));
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      char buf[512];
      const ssize_t n = read(tty_->in_fd(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // input ended or failed: the main loop finds that out again
      pending_.append(buf, static_cast<std::size_t>(n));
      last_byte_ms_ = MonotonicMs();
    }
  } else {
    output_dead_ = true;
  }
  if (answer == RepAnswer::kWaiting && !output_dead_) late_rep_ = writer_.caps().rep;
  if (answer != RepAnswer::kRepeats) writer_.DisableRep();
  if (!output_dead_ && !tty_->Write(RepProbeCleanup(writer_.caps()))) output_dead_ = true;
}

void TerminalConsole::Sound() {
  Draw(false);
  if (output_dead_) return;
  const std::string& bel = writer_.caps().bel;
  if (!tty_->Write(bel.empty() ? std::string("\a") : bel)) output_dead_ = true;
}

// The clipboard string of the terminal, where it has one: the text in base64
// for the clipboard selection ("c").
void TerminalConsole::CopyToClipboard(std::string_view utf8) {
  const std::string& cap = writer_.caps().clipboard;
  if (cap.empty() || output_dead_) return;
  if (!tty_->Write(ExpandCap(cap, "c", Base64(utf8)))) output_dead_ = true;
}

void TerminalConsole::SleepMs(int ms) {
  Draw(false);
  const std::uint64_t until = MonotonicMs() + static_cast<std::uint64_t>(ms > 0 ? ms : 0);
  for (std::uint64_t now = MonotonicMs(); now < until; now = MonotonicMs()) {
    // A hang-up meanwhile is taken at once: later ones wait for it, not for the sleep.
    pollfd wake{tty_->wake_fd(), POLLIN, 0};
    if (poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(until - now)) > 0) HandleSignals();
  }
}

bool TerminalConsole::TakeInput(bool timed_out) {
  if (!late_rep_.empty()) {
    // The start-up question's answer came after the wait (a slow link): taken out, never a key.
    const RepAnswer answer = TakeRepProbeAnswer(pending_);
    if (answer == RepAnswer::kRepeats) writer_.EnableRep(late_rep_);
    if (answer != RepAnswer::kWaiting) late_rep_.clear();
  }
  input::ParseResult r = input::Parse(pending_, timed_out, parse_state_);
  pending_.erase(0, r.used);
  for (input::Event& e : r.events) events_.push_back(std::move(e));
  bool got = false;
  while (!events_.empty()) {
    if (const auto* report = std::get_if<input::MouseReport>(&events_.front().what);
        report != nullptr && !writer_.TooSmall() && input::PressesHeldButton(Mouse(), *report)) {
      // The old drag ends where it was, as its lost release would have ended it;
      // the new press comes with the next wait.
      MouseState released = Mouse();
      released.buttons = 0;
      SetMouse(released);
      return true;
    }
    input::Event e = std::move(events_.front());
    events_.pop_front();
    const Arrival a = writer_.TooSmall() ? WhileTooSmall(e) : Apply(e);
    got = got || a != Arrival::kNothing;
    // One mouse change per wait, so a quick click is seen pressed before it is seen released.
    if (a == Arrival::kMouse) break;
  }
  return got;
}

// Gives one event to the program.
TerminalConsole::Arrival TerminalConsole::Apply(input::Event& e) {
  small_escapes_ = 0;
  if (const auto* k = std::get_if<KeyPress>(&e.what)) {
    QueueKey(*k);
    return Arrival::kKey;
  }
  if (auto* p = std::get_if<PastedText>(&e.what)) {
    QueuePaste(std::move(*p));
    return Arrival::kKey;
  }
  if (const auto* c = std::get_if<input::Control>(&e.what)) {
    if (*c == input::Control::kInterrupt) {
      // Escape, with Ctrl held: the body editor copies its mark on Ctrl+C.
      QueueKey({keys::kEscape.scan, keys::kEscape.ascii, shift::kCtrl});
      return Arrival::kKey;
    }
    if (tty_->Suspend()) HandleSignals();  // continued: take the terminal back and repaint
    return Arrival::kNothing;
  }
  const auto& report = std::get<input::MouseReport>(e.what);
  const MouseState m = input::ApplyMouse(Mouse(), report);
  if (report.wheel != input::MouseReport::Wheel::kNone) {
    const Scan s = report.wheel == input::MouseReport::Wheel::kUp ? Scan::WheelUp : Scan::WheelDown;
    QueueKey(keys::Ext(s, report.shift));
    SetMouse(m);  // the pointer's place comes with the key
    return Arrival::kKey;
  }
  if (m == Mouse()) return Arrival::kNothing;
  SetMouse(m);
  return Arrival::kMouse;
}

// The screen cannot be seen, so nothing reaches the program. Escape twice or
// Ctrl+C quit when that loses nothing, and otherwise say why they do not.
TerminalConsole::Arrival TerminalConsole::WhileTooSmall(const input::Event& e) {
  bool quit = false;
  if (const auto* k = std::get_if<KeyPress>(&e.what)) {
    small_escapes_ = *k == keys::kEscape ? small_escapes_ + 1 : 0;
    quit = small_escapes_ >= 2;
  } else if (const auto* c = std::get_if<input::Control>(&e.what)) {
    small_escapes_ = 0;
    if (*c == input::Control::kSuspend) {
      if (tty_->Suspend()) HandleSignals();
      return Arrival::kNothing;
    }
    quit = true;
  } else if (std::holds_alternative<PastedText>(e.what)) {
    small_escapes_ = 0;
  }
  if (!quit) return Arrival::kNothing;
  small_escapes_ = 0;
  if (SafeToQuit()) QuitFromSizeMessage();
  writer_.SetQuitRefused(true);
  Draw(false);
  return Arrival::kNothing;
}

void TerminalConsole::QuitFromSizeMessage() {
  Draw(false);
  // The shell's prompt goes on a fresh line below the message.
  if (!output_dead_) tty_->Write(ExpandCap(writer_.caps().cup, writer_.LastRow() - 1, 0) + "\r\n");
  tty_->Restore();
  own_temp_files::RemoveAll();
  std::exit(0);
}

// A hang-up or a termination request noted in the handler: the program keeps
// its work, then everything goes as the handler would have done it.
void TerminalConsole::EndOnSignal(int sig) {
  const std::string said = RunEndingHook();
  tty_->Restore(true);
  SayAfterEnding(said);
  own_temp_files::RemoveAll();
  raise(sig);
  _exit(128 + sig);
}

// What the ending hook could not do: on the restored terminal while it is
// there, and on standard error always (once, when that is the terminal).
void TerminalConsole::SayAfterEnding(const std::string& said) {
  if (said.empty()) return;
  const std::string line = "quirno: " + said + "\n";
  struct stat out {
  }, err{};
  const bool errIsTerminal = fstat(STDERR_FILENO, &err) == 0 && fstat(tty_->out_fd(), &out) == 0 &&
                             err.st_dev == out.st_dev && err.st_ino == out.st_ino;
  if (!output_dead_ && !errIsTerminal) tty_->Write(line);
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t w = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

void TerminalConsole::HandleSignals() {
  const unsigned s = tty_->TakeSignals();
  if ((s & Tty::kEnding) && tty_->PendingEnd() != 0) EndOnSignal(tty_->PendingEnd());
  if (s & Tty::kContinued) {
    tty_->EnterRaw();
    tty_->Write(writer_.StartSequence());
    writer_.Invalidate();
  }
  if (s & (Tty::kResized | Tty::kContinued)) {
    int rows = 0, cols = 0;
    if (tty_->Size(rows, cols)) writer_.Resize(rows, cols);
    if (!writer_.TooSmall()) {
      writer_.SetQuitRefused(false);
      small_escapes_ = 0;
    }
    Draw(false);
  }
}

void TerminalConsole::ReadInput() {
  char buf[4096];
  const ssize_t n = read(tty_->in_fd(), buf, sizeof buf);
  if (n > 0) {
    pending_.append(buf, static_cast<std::size_t>(n));
    last_byte_ms_ = MonotonicMs();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  input_closed_ = true;
  if (options_.hangup_ends_program) {
    // Nobody is left to type: end as a hang-up would, terminal restored. The
    // hang-up signals that come meanwhile wait for the work to be kept.
    tty_->HoldEnding(SIGHUP);
    const std::string said = RunEndingHook();
    Draw(true);
    tty_->Restore();
    SayAfterEnding(said);
    own_temp_files::RemoveAll();
    raise(SIGHUP);
    _exit(128 + SIGHUP);
  }
}

bool TerminalConsole::WaitInput(int timeout_ms) {
  Draw(false);
  const std::uint64_t start = MonotonicMs();
  const std::uint64_t deadline =
      timeout_ms < 0 ? std::numeric_limits<std::uint64_t>::max() : start + static_cast<std::uint64_t>(timeout_ms);
  bool polled = false;
  for (;;) {
    if (TakeInput(false)) return true;
    const std::uint64_t now = MonotonicMs();
    std::uint64_t wake = deadline;
    if (!pending_.empty()) {
      // An unfinished sequence: if nothing more comes, it is what it is (a lone ESC is the Escape key).
      const std::uint64_t esc_deadline = last_byte_ms_ + static_cast<std::uint64_t>(options_.escape_timeout_ms);
      if (now >= esc_deadline) {
        if (TakeInput(true)) return true;
        pending_.clear();
        continue;
      }
      wake = std::min(wake, esc_deadline);
    }
    if (polled && now >= deadline) return false;
    int wait = -1;  // nothing to time: sleep until input or a signal comes
    if (wake != std::numeric_limits<std::uint64_t>::max()) {
      const std::uint64_t wait_ms = wake > now ? wake - now : 0;
      wait = static_cast<int>(std::min<std::uint64_t>(wait_ms, std::numeric_limits<int>::max()));
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (!input_closed_) fds[count++] = {tty_->in_fd(), POLLIN, 0};
    if (tty_->wake_fd() >= 0) fds[count++] = {tty_->wake_fd(), POLLIN, 0};
    const int ready = poll(fds, count, wait);
    polled = true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == tty_->wake_fd()) {
        HandleSignals();
      } else {
        ReadInput();
      }
    }
  }
}

}  // namespace

std::unique_ptr<Console> OpenTerminalConsoleOn(int in_fd, int out_fd, const TerminalOptions& options,
                                               std::string& error) {
  TermCaps caps;
  if (!LoadTermCaps(options.term, options.colorterm, caps, error)) {
    if (options.own_fds) {
      close(in_fd);
      if (out_fd != in_fd) close(out_fd);
    }
    return nullptr;
  }
  std::unique_ptr<Tty> tty = Tty::Open(in_fd, out_fd, options.own_fds, options.handle_signals, error);
  if (!tty) return nullptr;
  int rows = options.rows > 0 ? options.rows : Console::kRows;
  int cols = options.cols > 0 ? options.cols : Console::kCols;
  tty->Size(rows, cols);
  caps.rep = RepToAskAbout(caps);
  return std::make_unique<TerminalConsole>(std::move(tty), std::move(caps), options, rows, cols);
}

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the terminal /dev/tty";
    return nullptr;
  }
  TerminalOptions options;
  options.term = Env("TERM");
  options.colorterm = Env("COLORTERM");
  options.handle_signals = true;
  options.hangup_ends_program = true;
  options.own_fds = true;
  return OpenTerminalConsoleOn(fd, fd, options, error);
}

}  // namespace quirno
