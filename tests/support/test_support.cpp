#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace quirno::test {

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    auto p = std::filesystem::temp_directory_path() / ("quirno-test-" + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string GridDiff(const Grid& expected, const Grid& actual) {
  std::ostringstream out;
  for (int r = 0; r < Console::kRows; ++r) {
    bool same = true;
    for (int c = 0; c < Console::kCols; ++c) {
      if (!(expected[r * Console::kCols + c] == actual[r * Console::kCols + c])) same = false;
    }
    if (same) continue;
    auto text = [&](const Grid& g) {
      std::string s;
      for (int c = 0; c < Console::kCols; ++c) {
        const std::uint8_t ch = g[r * Console::kCols + c].ch;
        s.push_back(ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.');
      }
      return s;
    };
    out << "row " << (r + 1) << "\n  expected: " << text(expected) << "\n  actual:   " << text(actual) << "\n";
  }
  return out.str();
}

std::string CaseName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string out;
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else {
      out += "_" + std::to_string(static_cast<unsigned char>(c)) + "_";
    }
  }
  return out;
}

}  // namespace quirno::test
