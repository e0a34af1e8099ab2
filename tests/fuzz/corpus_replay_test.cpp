// Replays every seed of fuzz/corpus through its harness, so the harnesses'
// invariants hold in the ordinary test run; fuzz/known holds inputs of faults
// not yet mended, replayed only on request (--gtest_also_run_disabled_tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/harnesses.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

struct Harness {
  const char* folder;
  int (*run)(const std::uint8_t*, std::size_t);
};

constexpr Harness kHarnesses[] = {
    {"input_parser", fuzz::FuzzInputParser},
    {"screen_form", fuzz::FuzzScreenForm},
    {"screen_import", fuzz::FuzzScreenImport},
    {"program", fuzz::FuzzProgram},
    {"export", fuzz::FuzzExport},
};

struct Input {
  const Harness* harness;
  fs::path file;
};

void PrintTo(const Input& in, std::ostream* os) { *os << in.harness->folder << "/" << in.file.filename().string(); }

fs::path FuzzDir() { return fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz"; }

// The inputs under fuzz/<top>/<harness>/, sorted by name.
std::vector<Input> Inputs(const char* top) {
  std::vector<Input> out;
  for (const Harness& h : kHarnesses) {
    const fs::path dir = FuzzDir() / top / h.folder;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) out.push_back({&h, f});
  }
  return out;
}

std::string Name(const ::testing::TestParamInfo<Input>& info) {
  std::string name = std::string(info.param.harness->folder) + "_" + info.param.file.filename().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Empty when the harness holds; else what broke.
std::string Replay(const Input& in) {
  std::ifstream file(in.file, std::ios::binary);
  std::ostringstream s;
  s << file.rdbuf();
  const std::string bytes = s.str();
  try {
    in.harness->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  } catch (const fuzz::Violation& v) {
    return v.what();
  }
  return {};
}

TEST(CorpusReplay, EveryHarnessHasSeeds) {
  const std::vector<Input> seeds = Inputs("corpus");
  for (const Harness& h : kHarnesses) {
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const Input& i) { return i.harness == &h; }))
        << "no seeds in fuzz/corpus/" << h.folder;
  }
}

class SeedReplay : public ::testing::TestWithParam<Input> {};

TEST_P(SeedReplay, HoldsTheHarnessInvariants) { EXPECT_EQ(Replay(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(Corpus, SeedReplay, ::testing::ValuesIn(Inputs("corpus")), Name);

// Reproducers of faults found by fuzzing and not mended yet: each fails until its fault is gone.
class KnownFault : public ::testing::TestWithParam<Input> {};

TEST_P(KnownFault, DISABLED_HoldsTheHarnessInvariants) { EXPECT_EQ(Replay(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(Known, KnownFault, ::testing::ValuesIn(Inputs("known")), Name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KnownFault);

}  // namespace
}  // namespace quirno
