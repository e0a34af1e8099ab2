// Small services: waiting for one of a set of keys, file and directory tests,
// directory listing, sorting a table of records, the last character code.
// Problems are reported through the toolkit's error code, never on screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "toolkit/toolkit.h"

namespace quirno {

// One entry of a file list: 32 bytes laid out as the DOS directory search reports it.
struct FileEntry {
  std::array<std::uint8_t, 32> bytes{};
  // The 12-character name field (offset 12), blank-padded, e.g. "NEWS.FRM    ".
  std::string_view Name() const { return {reinterpret_cast<const char*>(bytes.data() + 12), 12}; }
};

// Waits for a key of `keyList` and returns its key text, a letter upper-cased.
// The list is the accepted characters, "|", then the accepted extended keys,
// each written as the character whose code is its scan code. Before the "|",
// "~" stands for Enter, "`" for Escape and "\" for the space bar. Other keys
// are dropped and the mouse is not read. A list with nothing on either side of
// the "|" returns "" at once. The yes/no question waits on "YN|".
std::string WaitForKey(Toolkit& tk, std::string_view keyList);
std::int16_t DirectoryExists(Toolkit& tk, const FileSystem& fs, std::string_view path);
std::int16_t FileExists(Toolkit& tk, const FileSystem& fs, std::string_view pattern);
std::int16_t CountFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask);
// Fills table[0..] (the table's first index) in directory order.
std::int16_t ListFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask,
                       std::span<FileEntry> table);
// Sorts records param1..count (1-based, as indexed by `firstIndex` = index of records[0]).
// Key at byte param2 (1-based), kind param3 (0 int, 1 float, 2 text), length fieldLength, param4 != 0 descending.
void SortTable(Toolkit& tk, std::span<std::uint8_t> records, std::size_t recordSize, int firstIndex,
               const ScreenContext& ctx);
int LastCharCode(std::string_view text);

}  // namespace quirno
