// Small services: waiting for one of a set of keys, file and directory tests.
// Problems are reported through the toolkit's error code, never on screen.
// (The old listing and sorting helpers and the wait for a key text are in
// toolkit/compat; the program lists its form files with domain/form_list.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Waits for a key of the rows and returns its row; other keys are dropped and
// the mouse is not read.
template <typename Action, std::size_t N>
const KeyRow<Action>& WaitForRow(Toolkit& tk, std::span<const KeyRow<Action>, N> rows) {
  for (;;) {
    if (const KeyRow<Action>* row = FindKey(rows, tk.NextKey().key)) return *row;
  }
}
std::int16_t DirectoryExists(Toolkit& tk, const FileSystem& fs, std::string_view path);
std::int16_t FileExists(Toolkit& tk, const FileSystem& fs, std::string_view pattern);

}  // namespace quirno
