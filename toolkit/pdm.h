// Pull-down menu system: a menu bar on one row, drop-down boxes, a help line,
// keyboard and mouse navigation, hot letters and caller-given exit keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Tables indexed by menu number (0 unused) and entry number (0 = the title).
struct MenuTables {
  static constexpr int kMenus = 3;    // menus 0..2
  static constexpr int kEntries = 11;  // entries 0..10
  std::array<std::array<std::string, kEntries>, kMenus> text{};
  std::array<std::array<std::string, kEntries>, kMenus> help{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> disabled{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> hotPos{};
  std::array<std::array<std::int16_t, kEntries>, kMenus> passThrough{};
  std::vector<std::string> exitKeys;  // exit key 1 is exitKeys[0]
};

// The menu system's state kept between calls (one per program).
class MenuSystem {
 public:
  // Results come back in ctx: menu, item, scanCode, asciiCode, leftButton.
  void PullDownMenu(Toolkit& tk, ScreenContext& ctx, const MenuTables& tables);

 private:
  // (implementation state)
};

}  // namespace quirno
