// A whole program on the headless console, for the tests of the program's commands.
#pragma once

#include <memory>
#include <string>

#include "core/program.h"
#include "support/test_support.h"

namespace quirno::test {

// A program on a headless console whose current directory is a temporary one.
struct Session {
  TempDir dir;
  HeadlessConsole console;
  FileSystem fs{dir.str()};
  std::unique_ptr<Program> program = std::make_unique<Program>(console, fs);
  Program& p() { return *program; }
};

// A form's 4188 bytes, as a file holds them.
inline std::string Bytes(const BulletinForm& f) { return {f.Bytes().begin(), f.Bytes().end()}; }

}  // namespace quirno::test
