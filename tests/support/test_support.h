// Helpers shared by the tests: a temporary directory, a whole program on the
// headless console, and screen comparisons that print the rows that differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/file_system.h"
#include "platform/headless_console.h"

namespace quirno::test {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;  // sorted

 private:
  std::filesystem::path path_;
};

// A program on a headless console whose current directory is a temporary one.
struct Session {
  TempDir dir;
  HeadlessConsole console;
  FileSystem fs{dir.str()};
  std::unique_ptr<Program> program = std::make_unique<Program>(console, fs);
  Program& p() { return *program; }
};

// Runs f until it returns or the script runs out; true when it returned.
template <typename F>
bool RunUntilIdle(F&& f) {
  try {
    f();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

// A form's 4188 bytes, as a file holds them.
inline std::string Bytes(const BulletinForm& f) { return {f.Bytes().begin(), f.Bytes().end()}; }

// The box settings the main loop leaves in the context for every dialog:
// single line, AccentAttr frame, NormalAttr fill.
inline void UseMainLoopBoxSettings(Program& p) {
  p.ctx.boxStyle = 1;
  p.ctx.borderAttr = p.accentAttr;
  p.ctx.textAttr = p.normalAttr;
}

// The bytes of a golden file in tests/fixtures.
std::string Fixture(const std::string& name);

using Grid = std::array<Cell, Console::kRows * Console::kCols>;
// Rows where two grids differ, as readable text ("" when equal).
std::string GridDiff(const Grid& expected, const Grid& actual);

}  // namespace quirno::test
