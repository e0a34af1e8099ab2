// The toolkit's calls that only its old, context-driven interface needs: file
// listing and table sorting, context printing and screen reading, the mouse
// range, and (pdm_modes.cpp) the menu system's mode-driven entry. They behave
// as they always have, but the program uses none of them and only the tests
// link this library: new code takes the typed calls of toolkit.h and pdm.h,
// and lists form files with domain/form_list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// --- files and tables

// One entry of a file list: 32 bytes laid out as the DOS directory search reports it.
struct FileEntry {
  std::array<std::uint8_t, 32> bytes{};
  // The 12-character name field (offset 12), blank-padded, e.g. "NEWS.FRM    ".
  std::string_view Name() const { return {reinterpret_cast<const char*>(bytes.data() + 12), 12}; }
};

std::int16_t CountFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask);
// Fills table[0..] (the table's first index) in directory order.
std::int16_t ListFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask,
                       std::span<FileEntry> table);
// Sorts records param1..count (1-based, as indexed by `firstIndex` = index of records[0]).
// Key at byte param2 (1-based), kind param3 (0 int, 1 float, 2 text), length fieldLength, param4 != 0 descending.
void SortTable(Toolkit& tk, std::span<std::uint8_t> records, std::size_t recordSize, int firstIndex,
               const ScreenContext& ctx);
int LastCharCode(std::string_view text);

// --- the screen through a context

// PrintAt at (top, left) in textAttr.
void PrintField(Toolkit& tk, std::string_view text, const ScreenContext& ctx);
// The number formatted by the mask with numberFill, then PrintField.
void PrintNumber(Toolkit& tk, const ScreenContext& ctx, std::string_view number, std::string_view mask);
// fieldLength cells from (top, left), continuing on the next rows: param1 0
// gives character and attribute of each, 1 the characters, 2 the attributes.
// At most 1024 bytes; a longer request is cut and sets error -1.
std::string ReadScreenText(Toolkit& tk, const ScreenContext& ctx);
// Confines the pointer to the context's rectangle where a mouse driver can; a
// terminal cannot, and the console keeps positions on the grid by itself.
void SetMouseRange(Toolkit& tk, const ScreenContext& ctx);

}  // namespace quirno
