// Pull-down menu system.
#include "toolkit/pdm.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/text.h"

namespace quirno {
namespace {

// Placeholders in the hot-key lists; neither is the scan code of a key press.
constexpr char kNoHotKey = static_cast<char>(254);
constexpr char kSeparatorKey = 0;

constexpr std::uint8_t kErrorEffect = 11;
constexpr KeyPress kNoKey{255, 255, 0};         // what a mouse press reports
constexpr std::uint8_t kRightButtonBit = 0x02;  // in MouseState::buttons

// A separator's zone: its first row is not 0, so the hit test goes on past it, but it matches no cell.
constexpr HitZone kInactiveZone{-1, -1, -1, -1};

HitZone RowZone(int row, int firstCol, int lastCol) {
  const auto r = static_cast<std::int16_t>(row);
  return HitZone{r, r, static_cast<std::int16_t>(firstCol), static_cast<std::int16_t>(lastCol)};
}

}  // namespace

std::uint8_t HotKeyScanCode(unsigned char c) {
  //                                          0   1  2  3  4  5  6  7  8  9
  static constexpr std::uint8_t kDigits[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  //                                          :   ;   <   =   >   ?   @
  static constexpr std::uint8_t kSigns[7] = {39, 39, 52, 13, 51, 53, 88};
  //                                            A   B   C   D   E   F   G   H   I   J   K   L   M
  static constexpr std::uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                //  N   O   P   Q   R   S   T   U   V   W   X   Y   Z
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  c = static_cast<unsigned char>(text::Upper(static_cast<char>(c)));
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c >= ':' && c <= '@') return kSigns[c - ':'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  return 0;
}

// --- table access ---------------------------------------------------------------------------------------

const MenuEntry* MenuSystem::Entry(int m, int i) const {
  if (m < 1 || m >= static_cast<int>(entries_.size()) || i < 0 || i >= EntryEnd(m)) return nullptr;
  return entries_[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)];
}

int MenuSystem::EntryEnd(int m) const {
  if (m < 1 || m >= static_cast<int>(entries_.size())) return 0;
  return static_cast<int>(entries_[static_cast<std::size_t>(m)].size());
}

std::string_view MenuSystem::Text(int m, int i) const {
  const MenuEntry* e = Entry(m, i);
  return e != nullptr ? e->text : std::string_view{};
}

bool MenuSystem::IsSeparator(int m, int i) const { return i > 0 && Text(m, i) == "-"; }

bool MenuSystem::IsDisabled(int m, int i) const {
  const MenuEntry* e = Entry(m, i);
  return e != nullptr && e->disabled;
}

int MenuSystem::HotPosition(int m, int i) const {
  const MenuEntry* e = Entry(m, i);
  if (e == nullptr) return 0;
  const int pos = e->hotPos;
  const std::string_view text = e->text;
  // A position past the text or a character without a key counts as no hot letter.
  if (pos < 1 || pos > static_cast<int>(text.size())) return 0;
  if (HotKeyScanCode(static_cast<unsigned char>(text[static_cast<std::size_t>(pos - 1)])) == 0) return 0;
  return pos;
}

char MenuSystem::HotKeyOf(int m, int i) const {
  if (IsSeparator(m, i)) return kSeparatorKey;
  const int pos = HotPosition(m, i);
  if (pos == 0 || (i > 0 && IsDisabled(m, i))) return kNoHotKey;
  const auto c = static_cast<unsigned char>(Text(m, i)[static_cast<std::size_t>(pos - 1)]);
  return static_cast<char>(HotKeyScanCode(c));
}

int MenuSystem::StepItem(int from, int step) const {
  int i = from;
  for (int n = 0; n < itemCount_; ++n) {
    i += step;
    if (i < 1) i = itemCount_;
    if (i > itemCount_) i = 1;
    if (!IsSeparator(menu_, i)) return i;
  }
  return from;
}

// --- drawing ----------------------------------------------------------------------------------------------

void MenuSystem::Paint(int row, int firstCol, int lastCol, int attr) {
  tk_->Paint({row, firstCol, row, lastCol}, static_cast<TextAttribute>(attr));
}

void MenuSystem::DrawTitle(int m) {
  if (m < 1 || m > menuCount_) return;
  const int col = titleCol_[static_cast<std::size_t>(m)];
  tk_->PrintAt(" " + std::string(Text(m, 0)) + " ", copy_.top, col - 1, copy_.barAttr);
  const int pos = HotPosition(m, 0);
  if (pos != 0) Paint(copy_.top, col + pos - 1, col + pos - 1, copy_.barHotKeyAttr);
}

void MenuSystem::HighlightTitle(int m) {
  if (m < 1 || m > menuCount_) return;
  const int col = titleCol_[static_cast<std::size_t>(m)];
  Paint(copy_.top, col - 1, col + static_cast<int>(Text(m, 0).size()), copy_.barHighlightAttr);
}

void MenuSystem::ShowHelp(int m, int i) {
  if (copy_.helpRow < 1 || copy_.helpRow > copy_.screenRows) return;
  std::string line = " ";
  if (!notice_.empty()) {
    line += notice_;
  } else if (const MenuEntry* e = Entry(m, i)) {
    line += e->help;
  }
  line.resize(static_cast<std::size_t>(std::max<int>(copy_.screenColumns, 0)), ' ');
  tk_->PrintAt(line, copy_.helpRow, 1, copy_.helpAttr);
}

void MenuSystem::ClearItemZones() { std::fill(zones_.begin() + std::min(menuCount_, kZones), zones_.end(), HitZone{}); }

void MenuSystem::DrawItem(int i) {
  if (i < 1 || i > itemCount_ || IsSeparator(menu_, i)) return;
  const int row = copy_.top + i + 1;
  std::string cells = " " + std::string(Text(menu_, i));
  cells.resize(static_cast<std::size_t>(std::max(boxWidth_ - 2, 0)), ' ');
  const bool disabled = IsDisabled(menu_, i);
  tk_->PrintAt(cells, row, boxLeft_ + 1, disabled ? copy_.disabledAttr : copy_.textAttr);
  const int pos = HotPosition(menu_, i);
  if (!disabled && pos != 0 && pos + 1 <= boxWidth_ - 2) {
    Paint(row, boxLeft_ + 1 + pos, boxLeft_ + 1 + pos, copy_.hotKeyAttr);
  }
}

void MenuSystem::HighlightItem() {
  if (item_ < 1 || item_ > itemCount_) return;
  if (IsSeparator(menu_, item_)) item_ = StepItem(item_, 1);
  if (IsSeparator(menu_, item_)) return;
  const int row = copy_.top + item_ + 1;
  Paint(row, boxLeft_ + 1, boxLeft_ + boxWidth_ - 2,
        IsDisabled(menu_, item_) ? copy_.disabledHighlightAttr : copy_.highlightAttr);
  ShowHelp(menu_, item_);
}

void MenuSystem::DrawSeparator(int row) {
  std::uint8_t first = ' ', line = ' ', last = ' ';
  switch (copy_.boxStyle) {
    case 0:
      break;
    case 1:
      first = 195, line = 196, last = 180;
      break;
    case 2:
      first = 204, line = 205, last = 185;
      break;
    case 3:
      first = 198, line = 205, last = 181;
      break;
    case 4:
      first = 199, line = 196, last = 182;
      break;
    default:
      if (copy_.boxStyle > 4) first = line = last = static_cast<std::uint8_t>(copy_.boxStyle);
  }
  std::string cells(static_cast<std::size_t>(boxWidth_), static_cast<char>(line));
  cells.front() = static_cast<char>(first);
  cells.back() = static_cast<char>(last);
  tk_->PrintAt(cells, row, boxLeft_, copy_.borderAttr);
}

void MenuSystem::OpenDropDown() {
  tk_->HideMouse();
  ClearItemZones();
  itemKeys_.clear();
  itemKeysActive_ = true;
  const int top = copy_.top;
  int count = 0;
  for (int i = 1; i < EntryEnd(menu_); ++i) {
    if (Text(menu_, i).empty() || top + i + 1 >= copy_.screenRows) break;
    count = i;
  }
  if (count > 0 && IsSeparator(menu_, count)) --count;
  count = std::min(count, kZones - menuCount_);
  itemCount_ = count;
  if (count == 0) {
    item_ = 0;
    boxOpen_ = false;
    return;
  }
  std::size_t longest = 0;
  for (int i = 1; i <= count; ++i) longest = std::max(longest, Text(menu_, i).size());
  const int columns = copy_.screenColumns;
  boxWidth_ = std::min(static_cast<int>(longest) + 4, columns);
  int left = titleCol_[static_cast<std::size_t>(menu_)] - 2;
  if (left < 1) left = 1;
  if (left + boxWidth_ - 1 > columns) left = columns - boxWidth_ + 1;
  boxLeft_ = std::max(left, 1);

  ScreenContext box = copy_;
  box.SetRect(top + 1, boxLeft_, top + count + 2, boxLeft_ + boxWidth_ - 1);
  box.shadowWidth = ctx_->shadowWidth;
  box.shadowHeight = ctx_->shadowHeight;
  tk_->DrawBox(box);
  for (int i = 1; i <= count; ++i) {
    const int row = top + i + 1;
    HitZone& zone = zones_[static_cast<std::size_t>(menuCount_ + i - 1)];
    if (IsSeparator(menu_, i)) {
      DrawSeparator(row);
      zone = kInactiveZone;
    } else {
      DrawItem(i);
      zone = RowZone(row, boxLeft_ + 1, boxLeft_ + boxWidth_ - 2);
    }
    itemKeys_.push_back(HotKeyOf(menu_, i));
  }
  boxOpen_ = true;
  pulledDown_ = true;
}

void MenuSystem::CloseDropDown() {
  if (!boxOpen_) return;
  tk_->HideMouse();
  const int rows = copy_.screenRows, columns = copy_.screenColumns;
  const int shadowW = std::max<int>(ctx_->shadowWidth, 0), shadowH = std::max<int>(ctx_->shadowHeight, 0);
  const int position = copy_.shadowPosition;
  int top = copy_.top + 1, bottom = copy_.top + itemCount_ + 2;
  int left = boxLeft_, right = boxLeft_ + boxWidth_ - 1;
  // The shadow lies beside and below the box, on the left for positions 1 and 3.
  bottom = std::min(bottom + shadowH, rows);
  if (right + shadowW <= columns) right += shadowW;
  if ((position == 1 || position == 3) && left - shadowW >= 1) left -= shadowW;

  const bool shadowAbove = position == 2 || position == 3;
  if (shadowAbove) {
    // The shadow reaches into the bar, which the whole-screen save holds as it was before the menu.
    tk_->Restore(barSave_, false);
  }
  tk_->RestorePart(screenSave_, {top, left, bottom, right}, false);
  if (shadowAbove) HighlightTitle(menu_);
  boxOpen_ = false;
  ClearItemZones();
}

void MenuSystem::ErrorSignal() {
  if (ctx_->errorSound > 0) tk_->PlaySound(kErrorEffect);
}

// --- the call ---------------------------------------------------------------------------------------------

bool MenuSystem::Initialise() {
  ScreenContext& ctx = *ctx_;
  copy_ = ctx;
  exitKeyCount_ = 0;
  while (exitKeyCount_ < static_cast<int>(exitKeys_.size()) &&
         !(exitKeys_[static_cast<std::size_t>(exitKeyCount_)] == KeyPress{})) {
    ++exitKeyCount_;
  }
  zones_.fill(HitZone{});
  barKeys_.clear();
  itemKeys_.clear();
  menuCount_ = 0;
  // Saves left from a call that kept its menu on screen are not needed any more.
  tk_->ReleaseRegion(barSave_);
  tk_->ReleaseRegion(screenSave_);
  screenSave_ = barSave_ = 0;

  tk_->HideMouse();
  const std::int16_t screen = tk_->Save({1, 1, copy_.screenRows, copy_.screenColumns});
  if (screen < 0) return false;
  screenSave_ = screen;

  const int top = copy_.top, columns = copy_.screenColumns;
  tk_->PrintAt(std::string(static_cast<std::size_t>(std::max(columns, 0)), ' '), top, 1, copy_.barAttr);
  int c = 3;
  titleCol_.assign(entries_.size(), 0);
  for (int m = 1; m < static_cast<int>(entries_.size()); ++m) {
    const int length = static_cast<int>(Text(m, 0).size());
    if (length == 0 || length + c + 1 > columns) break;
    ++menuCount_;
    titleCol_[static_cast<std::size_t>(m)] = c;
    zones_[static_cast<std::size_t>(m - 1)] = RowZone(top, c - 1, c + length);
    DrawTitle(m);
    barKeys_.push_back(HotKeyOf(m, 0));
    c += length + 2;
  }

  const std::int16_t bar = tk_->Save({top, 1, top + 1, columns});
  if (bar < 0) {
    tk_->ReleaseRegion(screenSave_);
    screenSave_ = 0;
    return false;
  }
  barSave_ = bar;

  itemKeysActive_ = false;
  newMenu_ = newItem_ = 0;
  pulledDown_ = boxOpen_ = false;
  held_ = forced_ = rightCancel_ = switchToItem1_ = false;
  lastHit_ = 0;
  itemCount_ = 0;
  menu_ = (ctx.menu >= 1 && ctx.menu <= menuCount_) ? ctx.menu : 1;
  int item = ctx.item;
  if (item < 0) item = 0;
  if (item >= EntryEnd(menu_) || IsSeparator(menu_, item)) item = 1;
  if (item != 0) pulledDown_ = true;
  newItem_ = item;
  item_ = 0;
  initialised_ = true;
  return true;
}

void MenuSystem::ShowPending() {
  if (newMenu_ != menu_ || forced_) {
    if (pulledDown_) CloseDropDown();
    if (forced_ && newItem_ == 0) pulledDown_ = false;
    if (pulledDown_) {
      if (!held_ && switchToItem1_)
        newItem_ = 1;
      else
        switchToItem1_ = true;
    }
    if (newMenu_ != 0) {
      DrawTitle(menu_);
      menu_ = newMenu_;
    }
    HighlightTitle(menu_);
    item_ = newItem_;
    if (pulledDown_) {
      OpenDropDown();
      if (item_ > itemCount_) item_ = itemCount_ > 0 ? 1 : 0;
      HighlightItem();
    } else {
      item_ = 0;
      itemKeysActive_ = false;
    }
    if (item_ == 0) ShowHelp(menu_, 0);
    newMenu_ = menu_;
    newItem_ = item_;
    forced_ = false;
  } else if (newItem_ != item_) {
    if (item_ > 0) DrawItem(item_);
    item_ = newItem_;
    if (item_ != 0) {
      HighlightItem();
    } else {
      CloseDropDown();
      pulledDown_ = false;
      itemKeysActive_ = false;
      ClearItemZones();
      ShowHelp(menu_, 0);
    }
    newItem_ = item_;
  }
}

bool MenuSystem::Enter() {
  if (!pulledDown_) {
    Down();
    return false;
  }
  if (item_ > 0 && IsDisabled(menu_, item_)) {
    ErrorSignal();
    return false;
  }
  // With nothing highlighted Enter would hand back item 0, which the program takes as Quit.
  if (item_ == 0 && itemCount_ > 0) {
    Down();
    return false;
  }
  return true;
}

void MenuSystem::Down() {
  if (pulledDown_) {
    if (itemCount_ > 0) newItem_ = StepItem(item_, 1);
    return;
  }
  pulledDown_ = true;
  if (item_ == 0) {
    newItem_ = 1;
    newMenu_ = 0;
  }
}

void MenuSystem::Up() {
  if (pulledDown_ && itemCount_ > 0) newItem_ = StepItem(item_, -1);
}

void MenuSystem::Sideways(int step) {
  int m = menu_ + step;
  if (m < 1) m = menuCount_;
  if (m > menuCount_) m = 1;
  newMenu_ = m;
  if (pulledDown_) newItem_ = 1;
}

bool MenuSystem::Escape() {
  if (pulledDown_) {
    newItem_ = 0;
    forced_ = true;
    itemKeysActive_ = false;
    return false;
  }
  const ScreenContext& ctx = *ctx_;
  if (rightCancel_) {
    endKey_ = {static_cast<std::uint8_t>(ctx.escapeScan), static_cast<std::uint8_t>(ctx.escapeAscii), 0};
  } else {
    endKey_ = keys::kEscape;
  }
  return true;
}

bool MenuSystem::HotKey(KeyPress key) {
  const int scan = key.scan;
  const std::string& keys = itemKeysActive_ ? itemKeys_ : barKeys_;
  std::size_t found = std::string::npos;
  if (scan >= 1 && scan < 254) found = keys.find(static_cast<char>(scan));
  if (found != std::string::npos) {
    const int index = static_cast<int>(found) + 1;
    if (itemKeysActive_) {
      tk_->HideMouse();
      if (item_ > 0) DrawItem(item_);
      item_ = newItem_ = index;
      HighlightItem();
      return true;
    }
    newMenu_ = index == menu_ ? 0 : index;
    pulledDown_ = true;
    return false;
  }
  for (int k = 0; k < exitKeyCount_; ++k) {
    if (IsExitKey(exitKeys_[static_cast<std::size_t>(k)], key)) return true;
  }
  ErrorSignal();
  return false;
}

bool MenuSystem::LeftButtonDown(int row, int col) {
  held_ = true;
  const int hit = tk_->ZoneAt(std::span<const HitZone>(zones_).first(static_cast<std::size_t>(ZonesInUse())), row, col);
  lastHit_ = hit;
  endKey_ = kNoKey;
  tk_->HideMouse();
  if (hit >= 1 && hit <= menuCount_) {
    newMenu_ = (hit == menu_ && !pulledDown_) ? 0 : hit;
    newItem_ = 0;
    if (pulledDown_) {
      if (item_ > 0) DrawItem(item_);
    } else {
      pulledDown_ = true;
    }
    item_ = 0;
    return false;
  }
  if (hit > menuCount_) {
    newItem_ = hit - menuCount_;
    return false;
  }
  if (pulledDown_) {
    if (item_ > 0) DrawItem(item_);
    item_ = newItem_ = 0;
    return false;
  }
  held_ = false;
  return Escape();
}

bool MenuSystem::HandleEvent() {
  std::optional<InputEvent> e;
  for (;;) {
    tk_->ShowMouse();
    e = tk_->Poll();
    endLeft_ = e && e->kind == InputEvent::Kind::kLeftButton;
    if (!notice_.empty() && e) {
      notice_.clear();
      ShowHelp(menu_, item_);
    }
    // A key while the button is held (its release was lost) ends the drag
    // without choosing what the pointer is on; the key then acts on the menu as shown.
    if (held_ && e && e->kind == InputEvent::Kind::kKey) held_ = false;
    // A dropped wheel notch reads as no button, but the button is still down.
    const bool released = (tk_->console().Mouse().buttons & 1) == 0;
    if (!endLeft_ && held_ && released) {
      held_ = false;
      if (newMenu_ != 0 && newItem_ != 0) {
        endKey_ = keys::kEnter;
        return Enter();
      }
      if (lastHit_ <= 0 && ctx_->clickOutsideExits != 0) {
        endKey_ = {};
        endLeft_ = true;
        return true;
      }
      endKey_ = keys::Ext(Scan::Down);
      Down();
      return false;
    }
    if (!e) continue;
    if (e->kind == InputEvent::Kind::kLeftButton) return LeftButtonDown(e->row, e->col);
    if (e->kind == InputEvent::Kind::kRightButton) {
      // A key ends the wait for the release as the release would, and then acts.
      tk_->WaitMouseRelease(kRightButtonBit);
      rightCancel_ = true;
      const bool ended = Escape();
      rightCancel_ = false;
      return ended;
    }
    return HandleKey(e->key);
  }
}

// The menus' own keys; the hot letters of the titles and items, then the
// caller's exit keys, come after them. An action returns true when the call ends.
const KeyRow<bool (*)(MenuSystem&)> MenuSystem::kKeys[] = {
    {keys::Ext(Scan::Left), [](MenuSystem& m) { return m.Sideways(-1), false; }, ""},
    {keys::Ext(Scan::Right), [](MenuSystem& m) { return m.Sideways(1), false; }, ""},
    {keys::Ext(Scan::Up), [](MenuSystem& m) { return m.Up(), false; }, ""},
    {keys::Ext(Scan::Down), [](MenuSystem& m) { return m.Down(), false; }, ""},
    {keys::kEnter, [](MenuSystem& m) { return m.Enter(); }, ""},
    {keys::kEscape, [](MenuSystem& m) { return m.Escape(); }, ""},
};

std::vector<std::string> MenuSystem::KeyNames() { return quirno::KeyNames(std::span(kKeys)); }

bool MenuSystem::HandleKey(KeyPress key) {
  endKey_ = key;
  if (key.ascii >= 'a' && key.ascii <= 'z') {
    endKey_.ascii = static_cast<std::uint8_t>(text::Upper(static_cast<char>(key.ascii)));
  }
  // A typed arrow glyph (code 27) is a character, not Escape.
  if (key.ascii == 27 && !IsKey(key.scan, Scan::Typed)) endKey_.scan = Code(Scan::Escape);
  if (const KeyRow<bool (*)(MenuSystem&)>* row = FindKey(std::span(kKeys), endKey_)) return row->action(*this);
  return HotKey(key);
}

void MenuSystem::CloseStep() {
  tk_->ReleaseRegion(barSave_);
  barSave_ = 0;
  tk_->Restore(screenSave_, true);
}

void MenuSystem::ReleaseStep() {
  // A save that is already gone is ignored.
  tk_->ReleaseRegion(barSave_);
  tk_->ReleaseRegion(screenSave_);
  barSave_ = screenSave_ = 0;
  switchToItem1_ = false;
  initialised_ = false;
  boxOpen_ = false;
}

void MenuSystem::EndCall(bool close, bool release) {
  ScreenContext& ctx = *ctx_;
  tk_->HideMouse();
  if (itemCount_ == 0) pulledDown_ = false;
  ctx.menu = static_cast<std::int16_t>(newMenu_);
  ctx.item = static_cast<std::int16_t>(newItem_);
  if (close) CloseStep();
  if (release) ReleaseStep();
  lastMenu_ = ctx.menu;
  lastItem_ = ctx.item;
}

void MenuSystem::BeginCall(Toolkit& tk, ScreenContext& ctx, std::span<const MenuEntry> entries,
                           std::span<const KeyPress> exitKeys) {
  tk_ = &tk;
  ctx_ = &ctx;
  exitKeys_ = exitKeys;
  endKey_ = {};
  endLeft_ = false;
  entries_.clear();
  for (const MenuEntry& e : entries) {
    // Beyond the hit zones no menu or item could be reached.
    if (e.menu < 1 || e.menu > kZones || e.entry < 0 || e.entry > kZones) continue;
    const auto m = static_cast<std::size_t>(e.menu), i = static_cast<std::size_t>(e.entry);
    if (entries_.size() <= m) entries_.resize(m + 1);
    if (entries_[m].size() <= i) entries_[m].resize(i + 1, nullptr);
    entries_[m][i] = &e;
  }
}

bool MenuSystem::StartCall() {
  if (Initialise()) return true;
  // Without its saves the menu cannot be shown: report a cancel.
  initialised_ = false;
  ctx_->item = 0;
  endKey_ = keys::kEscape;
  return false;
}

void MenuSystem::RunCall(bool readInput, bool close, bool release) {
  if (menuCount_ == 0) {
    // Nothing to choose from: the bar is empty.
    newMenu_ = newItem_ = 0;
    endKey_ = keys::kEscape;
    EndCall(close, release);
    return;
  }

  for (;;) {
    tk_->HideMouse();
    ShowPending();
    if (!readInput) break;
    if (HandleEvent()) break;
  }
  EndCall(close, release);
}

ScreenContext MenuSystem::ContextFor(Toolkit& tk, const MenuLook& look, int menu, int item) {
  ScreenContext ctx = tk.Defaults();
  ctx.top = static_cast<std::int16_t>(look.barRow);
  ctx.helpRow = static_cast<std::int16_t>(look.helpRow);
  ctx.errorSound = static_cast<std::int16_t>(look.errorSound);
  ctx.boxStyle = static_cast<std::int16_t>(look.box.style);
  ctx.borderAttr = look.box.border;
  ctx.textAttr = look.box.fill;
  ctx.shadowAttr = static_cast<std::int16_t>(look.box.shadow);
  ctx.menu = static_cast<std::int16_t>(menu);
  ctx.item = static_cast<std::int16_t>(item);
  return ctx;
}

void MenuSystem::Show(Toolkit& tk, std::span<const MenuEntry> entries, std::span<const KeyPress> exitKeys,
                      const MenuLook& look, int menu, int item) {
  ScreenContext ctx = ContextFor(tk, look, menu, item);
  notice_ = look.notice;
  BeginCall(tk, ctx, entries, exitKeys);
  if (StartCall()) RunCall(false, false, true);
  notice_.clear();
}

MenuChoice MenuSystem::Choose(Toolkit& tk, std::span<const MenuEntry> entries, std::span<const KeyPress> exitKeys,
                              const MenuLook& look, int menu, int item) {
  ScreenContext ctx = ContextFor(tk, look, menu, item);
  notice_ = look.notice;
  BeginCall(tk, ctx, entries, exitKeys);
  if (StartCall()) RunCall(true, true, true);
  notice_.clear();
  MenuChoice choice{ctx.menu, ctx.item, 0, IsKey(endKey_.scan, Scan::Escape), endKey_.scan};
  if (const MenuEntry* e = Entry(choice.menu, choice.item)) choice.command = e->command;
  return choice;
}

}  // namespace quirno
