// Pull-down menu system: a menu bar on one row, drop-down boxes, a help line,
// keyboard and mouse navigation, hot letters and caller-given exit keys.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

// One row of a menu table: the title (entry 0) or an item (1 up) of menu
// `menu` (1 up). Menus and items are shown in the order of their numbers; an
// empty title ends the bar, an empty item ends its menu.
struct MenuEntry {
  int menu = 0, entry = 0;
  std::string_view text{};   // "-": a separator line
  int hotPos = 0;            // 1-based position of the hot letter in the text, 0 for none
  std::string_view help{};   // the help line while it is highlighted
  std::int16_t command = 0;  // what choosing it does, as the caller numbers its commands
  bool disabled = false;     // shown, but cannot be chosen
};

struct MenuTables;  // the old interface's tables (toolkit/compat)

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

// Whether a key pressed is a menu's exit key: a key with a character by its
// character however it came, an extended key by its scan code.
constexpr bool IsExitKey(KeyPress exit, KeyPress pressed) {
  if (exit.ascii != 0) return pressed.ascii == exit.ascii;
  return pressed.ascii == 0 && pressed.scan == exit.scan;
}

// The menu system's state kept between calls (one per program).
class MenuSystem {
 public:
  // A full cycle over the table: opens on (menu, item), runs until a choice, a
  // cancel or one of the exit keys (IsExitKey; a key of all zeros ends the
  // list), and puts the screen back as it was.
  MenuChoice Choose(Toolkit& tk, std::span<const MenuEntry> entries, std::span<const KeyPress> exitKeys,
                    const MenuLook& look, int menu, int item);
  // Draws the menu as Choose opens it on (menu, item) and returns at once,
  // keeping nothing: a screen that can go out before the program is ready.
  void Show(Toolkit& tk, std::span<const MenuEntry> entries, std::span<const KeyPress> exitKeys, const MenuLook& look,
            int menu, int item);

  // The names of the menus' own keys (besides the hot letters and the exit keys).
  static std::vector<std::string> KeyNames();

  // Whether a menu is kept on the screen between calls (the old interface's modes).
  bool Initialised() const { return initialised_; }
  // The key that ended the last call (Enter for a choice by the mouse, Escape's
  // for a cancel), and whether the left button was down or released outside then.
  KeyPress EndKey() const { return endKey_; }
  bool EndedOnLeftButton() const { return endLeft_; }

 private:
  // The old interface's mode-driven entry (toolkit/compat) runs on the same steps.
  friend void PullDownMenu(MenuSystem& menus, Toolkit& tk, ScreenContext& ctx, const MenuTables& tables);

  static constexpr int kZones = 100;
  static const KeyRow<bool (*)(MenuSystem&)> kKeys[6];

  // Takes the call's toolkit, context and table.
  void BeginCall(Toolkit& tk, ScreenContext& ctx, std::span<const MenuEntry> entries,
                 std::span<const KeyPress> exitKeys);
  // Initialises; when the screen cannot be saved, reports a cancel and returns false.
  bool StartCall();
  // Shows the pending selection and, with `readInput`, runs until the call
  // ends; then ends it, putting the screen back with `close` and forgetting
  // the saves with `release`.
  void RunCall(bool readInput, bool close, bool release);
  bool Initialise();
  static ScreenContext ContextFor(Toolkit& tk, const MenuLook& look, int menu, int item);
  // Steps the selection shown on screen to the pending menu and item.
  void ShowPending();
  // Reads input until the call ends; false when it should go on.
  bool HandleEvent();
  // The key's step; true when it ends the call.
  bool HandleKey(KeyPress key);
  bool Enter();
  void Down();
  void Up();
  void Sideways(int step);
  bool Escape();
  bool HotKey(KeyPress key);
  bool LeftButtonDown(int row, int col);
  void EndCall(bool close, bool release);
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

  const MenuEntry* Entry(int m, int i) const;
  // One past the last entry number of menu m in the table.
  int EntryEnd(int m) const;
  std::string_view Text(int m, int i) const;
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
  std::vector<std::vector<const MenuEntry*>> entries_;  // [menu][entry], null where the table has none
  std::span<const KeyPress> exitKeys_;
  KeyPress endKey_{};
  bool endLeft_ = false;

  bool initialised_ = false;
  ScreenContext copy_{};  // taken at initialisation; all drawing goes through it
  std::int16_t screenSave_ = 0, barSave_ = 0;
  int exitKeyCount_ = 0;
  int menuCount_ = 0;
  std::vector<int> titleCol_;            // by menu number
  std::string barKeys_, itemKeys_;       // scan codes, one per title or item
  bool itemKeysActive_ = false;          // the drop-down's list is the current one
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
