// Small services: waiting for one of a set of keys, file and directory tests.
// Problems are reported through the toolkit's error code, never on screen.
// (The old listing and sorting helpers are in toolkit/compat; the program lists
// its form files with domain/form_list.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Waits for a key of `keyList` and returns its key text, a letter upper-cased.
// The list is the accepted characters, "|", then the accepted extended keys,
// each written as the character whose code is its scan code. Before the "|",
// "~" stands for Enter, "`" for Escape and "\" for the space bar. Other keys
// are dropped and the mouse is not read. A list with nothing on either side of
// the "|" returns "" at once. The yes/no question waits on "YN|".
std::string WaitForKey(Toolkit& tk, std::string_view keyList);
std::int16_t DirectoryExists(Toolkit& tk, const FileSystem& fs, std::string_view path);
std::int16_t FileExists(Toolkit& tk, const FileSystem& fs, std::string_view pattern);

}  // namespace quirno
