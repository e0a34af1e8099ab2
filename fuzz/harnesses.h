// The fuzz harnesses: one entry per harness, callable from libFuzzer or from a test.
//
// Each takes the bytes of one input and returns 0. A broken invariant throws
// Violation with what went wrong; libFuzzer's entry turns it into an abort so
// the input is kept, and the corpus replay test reports it as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace quirno::fuzz {

struct Violation : std::logic_error {
  explicit Violation(const std::string& what) : std::logic_error(what) {}
};

// The terminal input parser, fed in chunks (fuzz/input_parser_fuzz.cpp).
int FuzzInputParser(const std::uint8_t* data, std::size_t size);
// The screen-image decoder and encoder (fuzz/screen_form_fuzz.cpp).
int FuzzScreenForm(const std::uint8_t* data, std::size_t size);
// The screen readers of import, the dialect from the first byte (fuzz/screen_import_fuzz.cpp).
int FuzzScreenImport(const std::uint8_t* data, std::size_t size);
// The whole program on the headless console in a scratch directory (fuzz/program_fuzz.cpp).
int FuzzProgram(const std::uint8_t* data, std::size_t size);
// Every export format of one form (fuzz/export_fuzz.cpp).
int FuzzExport(const std::uint8_t* data, std::size_t size);

}  // namespace quirno::fuzz
