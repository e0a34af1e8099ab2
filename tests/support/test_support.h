// Helpers shared by the tests: a temporary directory, golden files, and
// screen comparisons that print the rows that differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// A test name made of any text: letters and digits kept, everything else
// spelled as its code ("MY NEWS" is MY_32_NEWS), "Empty" for nothing.
std::string CaseName(std::string_view text);

// `text` as one word for /bin/sh, whatever it holds (blanks, quotes, $).
std::string ShellQuoted(std::string_view text);

// The bytes of a golden file in tests/fixtures.
std::string Fixture(const std::string& name);

using Grid = std::array<Cell, Console::kRows * Console::kCols>;
// Rows where two grids differ, as readable text ("" when equal).
std::string GridDiff(const Grid& expected, const Grid& actual);

}  // namespace quirno::test
