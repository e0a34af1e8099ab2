// The menu system's mode-driven entry, on the steps that Choose runs.
#include <algorithm>

#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

// Every cell of the tables as an entry, so that the menus end where the tables do.
std::vector<MenuEntry> EntriesOf(const MenuTables& t) {
  std::vector<MenuEntry> entries;
  for (int m = 1; m < MenuTables::kMenus; ++m) {
    for (int i = 0; i < MenuTables::kEntries; ++i) {
      const auto mm = static_cast<std::size_t>(m), ii = static_cast<std::size_t>(i);
      entries.push_back({.menu = m,
                         .entry = i,
                         .text = t.text[mm][ii],
                         .hotPos = t.hotPos[mm][ii],
                         .help = t.help[mm][ii],
                         .disabled = t.disabled[mm][ii] != 0});
    }
  }
  return entries;
}

// The exit keys' texts as keys: one character is that character, 0 and a
// scan code that extended key; an empty text ends the list.
std::vector<KeyPress> ExitKeysOf(const std::vector<std::string>& texts) {
  std::vector<KeyPress> exitKeys;
  for (const std::string& t : texts) {
    if (t.empty()) break;
    if (t.size() == 2 && t[0] == '\0') {
      exitKeys.push_back(keys::Ext(static_cast<std::uint8_t>(t[1])));
    } else {
      exitKeys.push_back({0, static_cast<std::uint8_t>(t[0]), 0});
    }
  }
  return exitKeys;
}

// The key that ended the call in the event fields, as the poll leaves them.
void ReportEnd(const MenuSystem& s, ScreenContext& ctx) {
  ctx.scanCode = s.EndKey().scan;
  ctx.asciiCode = s.EndKey().ascii;
  ctx.leftButton = s.EndedOnLeftButton() ? 1 : 0;
}

}  // namespace

void PullDownMenu(MenuSystem& s, Toolkit& tk, ScreenContext& ctx, const MenuTables& tables) {
  const std::vector<MenuEntry> entries = EntriesOf(tables);
  const std::vector<KeyPress> exitKeys = ExitKeysOf(tables.exitKeys);
  s.BeginCall(tk, ctx, entries, exitKeys);
  const int mode = ctx.mode;

  if (mode == -4 || mode == -5) {
    tk.HideMouse();
    if (mode == -4) s.CloseStep();
    s.ReleaseStep();
    s.lastMenu_ = ctx.menu;
    s.lastItem_ = ctx.item;
    return;
  }

  const bool resume = (mode == -2 || mode == -3) && s.initialised_;
  if (!resume) {
    if (!s.StartCall()) {
      ReportEnd(s, ctx);
      return;
    }
  } else {
    bool changed = false;
    if (ctx.menu != s.lastMenu_) {
      if (ctx.menu >= 1 && ctx.menu <= s.menuCount_) {
        s.newMenu_ = ctx.menu;
      } else {
        s.newMenu_ = 1;
        s.newItem_ = 1;
        s.forced_ = true;
        s.pulledDown_ = true;
      }
      changed = true;
    }
    if (ctx.item != s.lastItem_) {
      int item = std::clamp<int>(ctx.item, 0, MenuTables::kEntries - 1);
      s.newItem_ = item;
      if (s.newMenu_ == 0) s.newMenu_ = s.menu_;
      s.forced_ = true;
      // A new item opens the drop-down even from the bar.
      if (item != 0) s.pulledDown_ = true;
      changed = true;
    }
    if (changed) s.switchToItem1_ = false;
  }

  // Modes -1 and -3 only show; mode 0 puts the screen back; -2 and -3 keep the menu for the next call.
  const bool readInput = mode != -1 && mode != -3;
  s.RunCall(readInput, mode == 0, mode != -2 && mode != -3);
  if (readInput || !(s.EndKey() == KeyPress{})) ReportEnd(s, ctx);
}

}  // namespace quirno
