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
  // What choosing the entry does, as the caller numbers its commands; handed back with the choice.
  std::array<std::array<std::int16_t, kEntries>, kMenus> command{};
  std::vector<std::string> exitKeys;  // exit key 1 is exitKeys[0]; an empty text ends the list
};

// The keyboard scan code of the key that types a hot letter (case does not
// matter), so that the plain key and Alt with it match alike; 0 for a
// character outside the mapped set.
std::uint8_t HotKeyScanCode(unsigned char c);

// Where the bar and the help line go and how the drop-downs look.
struct MenuLook {
  int barRow = 1;
  int helpRow = 25;
  int errorSound = 0;  // > 0: wrong keys play the error sound
  BoxLook box;         // the drop-downs' box (its fill is the items' colour)
  // Shown on the help line instead of the entries' help until the first key
  // or button (what the last command did); empty for none.
  std::string notice;
};

struct MenuChoice {
  int menu = 0, item = 0;  // item 0: the title itself (F10 or Enter on the bar)
  std::int16_t command = 0;
  bool cancelled = false;  // Escape on the bar, the right button, a click outside
  std::uint8_t scan = 0;   // the scan code of the key that ended the call (an exit key's)
};

// The menu system's state kept between calls (one per program).
class MenuSystem {
 public:
  // ctx.mode chooses the action: 0 full cycle, -1 draw and return, -2 run and
  // keep the menu on screen, -3 show the caller's menu and item and return,
  // -4 close, -5 forget. Results come back in ctx: menu, item, scanCode,
  // asciiCode, leftButton.
  void PullDownMenu(Toolkit& tk, ScreenContext& ctx, const MenuTables& tables);
  // A full cycle: opens on (menu, item), runs until a choice or a cancel, closes.
  MenuChoice Choose(Toolkit& tk, const MenuTables& tables, const MenuLook& look, int menu, int item);
  // Draws the menu as Choose opens it on (menu, item) and returns at once,
  // keeping nothing: a screen that can go out before the program is ready.
  void Show(Toolkit& tk, const MenuTables& tables, const MenuLook& look, int menu, int item);

  bool Initialised() const { return initialised_; }

 private:
  static constexpr int kZones = 100;

  bool Initialise();
  static ScreenContext ContextFor(Toolkit& tk, const MenuLook& look, int mode, int menu, int item);
  // Steps the selection shown on screen to the pending menu and item.
  void ShowPending();
  // Reads input until the call ends; false when it should go on.
  bool HandleEvent();
  bool Enter();
  void Down();
  void Up();
  void Sideways(int step);
  bool Escape();
  bool HotKey(const std::string& keyText);
  bool LeftButtonDown();
  void EndCall(int mode);
  void CloseStep();
  void ReleaseStep();

  void DrawTitle(int m);
  void HighlightTitle(int m);
  void ShowHelp(int m, int i);
  void OpenDropDown();
  void CloseDropDown();
  void DrawItem(int i);
  void HighlightItem();
  void DrawSeparator(int row);
  void Paint(int row, int firstCol, int lastCol, int attr);
  void ClearItemZones();
  void ErrorSignal();

  const std::string& Text(int m, int i) const;
  bool IsSeparator(int m, int i) const;
  bool IsDisabled(int m, int i) const;
  // 1-based position of entry (m, i)'s hot letter, 0 for none.
  int HotPosition(int m, int i) const;
  char HotKeyOf(int m, int i) const;
  // The next item in `step` direction, wrapping and stepping over separators.
  int StepItem(int from, int step) const;
  int ZonesInUse() const { return menuCount_ + (boxOpen_ ? itemCount_ : 0); }

  // The call in progress (set at every entry, used only during the call).
  Toolkit* tk_ = nullptr;
  ScreenContext* ctx_ = nullptr;
  const MenuTables* tables_ = nullptr;

  bool initialised_ = false;
  ScreenContext copy_{};  // taken at initialisation; all drawing goes through it
  std::int16_t screenSave_ = 0, barSave_ = 0;
  int exitKeyCount_ = 0;
  int menuCount_ = 0;
  std::array<int, MenuTables::kMenus> titleCol_{};
  std::string barKeys_, itemKeys_;  // scan codes, one per title or item
  bool itemKeysActive_ = false;     // the drop-down's list is the current one
  std::array<HitZone, kZones> zones_{};  // zone 1 is zones_[0]
  int lastHit_ = 0;
  bool pulledDown_ = false;  // a drop-down is wanted or open
  bool boxOpen_ = false;     // its box is on the screen
  int itemCount_ = 0, boxLeft_ = 0, boxWidth_ = 0;
  int menu_ = 0, item_ = 0;
  int lastMenu_ = 0, lastItem_ = 0;
  int newMenu_ = 0, newItem_ = 0;
  bool held_ = false;
  bool switchToItem1_ = false;
  bool forced_ = false;
  bool rightCancel_ = false;
  std::string notice_;  // Choose's notice while it shows
};

}  // namespace quirno
