// The console on a real terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/console.h"

namespace quirno {

struct TerminalOptions {
  std::string term;       // terminal type for terminfo
  std::string colorterm;  // "truecolor" or "24bit": the exact VGA colours
  // Restore the terminal on signals that end or stop the program, repaint on a resize.
  bool handle_signals = false;
  // Input that ends (the terminal hung up) ends the program, as a hang-up signal would.
  bool hangup_ends_program = false;
  int escape_timeout_ms = 30;  // a lone ESC byte is the Escape key after this long
  int rows = 0, cols = 0;      // size when the output cannot tell (a pipe); 0 = 25 x 80
  bool own_fds = false;        // close the descriptors at the end
  // How long to wait at start for the terminal to say whether it really repeats
  // characters (rep); without an answer in time, runs go out as plain characters.
  int rep_probe_timeout_ms = 150;
};

// Opens the controlling terminal (raw mode, mouse reporting); nullptr with a
// reason in `error` when it cannot be set up. Type and colours from TERM and COLORTERM.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

// The same on given descriptors: a pseudo-terminal, or a pipe for tests.
std::unique_ptr<Console> OpenTerminalConsoleOn(int in_fd, int out_fd, const TerminalOptions& options,
                                               std::string& error);

}  // namespace quirno
