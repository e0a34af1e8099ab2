#include <cstdio>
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
  quirno::FileSystem fs(".");
  quirno::Program program(*console, fs);
  quirno::RunQuirno(program);
  return 0;
}
