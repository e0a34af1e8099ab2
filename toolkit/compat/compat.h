// The toolkit's calls that only its old, context-driven interface needs: file
// listing and table sorting, context printing and screen reading, the mouse
// range, the input poll through the context's event fields with its key texts,
// and the menu system's mode-driven entry. They behave as they always
// have, but the program uses none of them and only the tests link this
// library: new code takes the typed calls of toolkit.h and pdm.h, and lists
// form files with domain/form_list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/keys.h"
#include "toolkit/pdm.h"
#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// --- key texts: a key as the context's interface writes it, one character,
// or character code 0 and the scan code

// The key text of an extended key.
inline std::string KeyText(Scan s) { return std::string{'\0', static_cast<char>(Code(s))}; }
// The key text of a key as the poll reports it.
inline std::string KeyTextOf(KeyPress k) {
  if (k.ascii != 0) return std::string(1, static_cast<char>(k.ascii));
  return std::string{'\0', static_cast<char>(k.scan)};
}
// An event's key text; empty for a mouse button.
inline std::string KeyTextOf(const InputEvent& e) {
  return e.kind == InputEvent::Kind::kKey ? KeyTextOf(e.key) : std::string();
}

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

// --- the input poll through the context's event fields

// 0 nothing, 1 mouse button down, 2 key waiting (left in the queue): scanCode
// and asciiCode hold the key, or the pointer's column and row while a button
// is down. Waits in the console as the poll does.
int ReadInputState(Toolkit& tk, ScreenContext& ctx);
// The mouse part of the event fields only; the button bits (mouseRaw).
std::int16_t ReadMouseState(Toolkit& tk, ScreenContext& ctx);
// One poll that also takes a waiting key; its key text (empty for none).
void GetKeyOrMouse(Toolkit& tk, ScreenContext& ctx, std::string& keyText, int passThrough = 0);
// The zone holding (asciiCode, scanCode) among zones param1..count; zones are
// indexed from `firstIndex` (1 in the program), `zones[0]` is that index.
int MouseHitTest(Toolkit& tk, std::span<const HitZone> zones, int firstIndex, const ScreenContext& ctx);

// Waits for a key of `keyList` and returns its key text, a letter upper-cased.
// The list is the accepted characters, "|", then the accepted extended keys,
// each written as the character whose code is its scan code. Before the "|",
// "~" stands for Enter, "`" for Escape and "\" for the space bar. Other keys
// are dropped and the mouse is not read. A list with nothing on either side of
// the "|" returns "" at once.
std::string WaitForKey(Toolkit& tk, std::string_view keyList);

// --- the menu system by mode

// The menus as six tables indexed by menu number (0 unused) and entry number (0 = the title).
struct MenuTables {
  static constexpr int kMenus = 3;     // menus 0..2
  static constexpr int kEntries = 11;  // entries 0..10
  std::array<std::array<std::string, kEntries>, kMenus> text{};
  std::array<std::array<std::string, kEntries>, kMenus> help{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> disabled{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> hotPos{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> passThrough{};  // handed to the poll, which ignores it
  std::vector<std::string> exitKeys;  // exit key 1 is exitKeys[0]; an empty text ends the list
};

// ctx.mode chooses the action: 0 a full cycle (as MenuSystem::Choose), -1 draw
// and return, -2 run and keep the menu on the screen, -3 show the caller's menu
// and item and return, -4 close, -5 forget. The selection goes in and comes back
// in ctx.menu and ctx.item; the key that ended the call in scanCode and
// asciiCode; leftButton is 1 after a release outside with clickOutsideExits.
void PullDownMenu(MenuSystem& menus, Toolkit& tk, ScreenContext& ctx, const MenuTables& tables);

}  // namespace quirno
