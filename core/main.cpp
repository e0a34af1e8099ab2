#include <cstdio>
#include <exception>
#include <string>

#include "core/program.h"
#include "core/quirno.h"
#include "platform/file_system.h"
#include "platform/terminal_console.h"

int main() {
  std::string error;
  auto console = quirno::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "quirno: %s\n", error.c_str());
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
    std::fprintf(stderr, "quirno: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}
