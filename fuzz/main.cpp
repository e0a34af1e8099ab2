// libFuzzer's entry for one harness, named by QUIRNO_FUZZ_ENTRY when it is compiled.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz/harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    return quirno::fuzz::QUIRNO_FUZZ_ENTRY(data, size);
  } catch (const std::exception& e) {
    // An abort makes libFuzzer keep the input as a finding.
    std::fprintf(stderr, "==quirno-fuzz== %s\n", e.what());
    std::abort();
  }
}
