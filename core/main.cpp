// Entry point: the full-screen program without arguments, the command line with them.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "core/cli.h"
#include "core/program.h"
#include "core/quirno.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/terminal_console.h"

namespace {

int RunSubcommand(int argc, char** argv) {
  int status;
  try {
    quirno::FileSystem fs(".");
    status = quirno::RunCommandLine(argc, argv, fs, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "quirno: " << quirno::codepage::TerminalSafe(e.what()) << '\n';
    return quirno::kExitFileFailed;
  }
  // Help piped into a closed or full stream is a failure too, not silence.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "quirno: standard output could not be written\n";
    return quirno::kExitFileFailed;
  }
  return status;
}

int RunFullScreen() {
  std::string error;
  auto console = quirno::OpenTerminalConsole(error);
  if (!console) {
    // TERM may hold anything; the text may have a second line, a way out.
    std::string_view rest = error;
    for (const char* prefix = "quirno: "; !rest.empty(); prefix = "") {
      const std::size_t end = std::min(rest.find('\n'), rest.size());
      std::fprintf(stderr, "%s%s\n", prefix, quirno::codepage::TerminalSafe(rest.substr(0, end)).c_str());
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return 1;
  }
  std::string failure;
  try {
    quirno::FileSystem fs(".");
    quirno::Program program(*console, fs);
    quirno::RunQuirno(program);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unexpected internal error";
  }
  // The terminal comes back first, so the message lands on a sane screen.
  console.reset();
  if (!failure.empty()) {
    std::fprintf(stderr, "quirno: %s\n", quirno::codepage::TerminalSafe(failure).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return RunSubcommand(argc, argv);
  return RunFullScreen();
}
