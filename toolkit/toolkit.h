// Screen, keyboard, mouse and speaker primitives over the console.
// One Toolkit per program run; it holds what the toolkit keeps between calls
// (screen facts, mouse state, saved regions, the last error).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "toolkit/key_rows.h"
#include "toolkit/screen_context.h"

namespace quirno {

// Error codes read with LastScreenError.
namespace screen_error {
constexpr std::int16_t kNone = 0;
constexpr std::int16_t kFailed = -1;  // start-up, bad signature, off screen, text too long
constexpr std::int16_t kNoFit = -2;   // restore does not fit, partial rectangle outside
constexpr std::int16_t kNoMemory = 8;
}  // namespace screen_error

constexpr std::uint8_t kUpArrow = 24, kDownArrow = 25;

// A rectangle of cells, 1-based, both edges included.
struct Rect {
  int top = 1, left = 1, bottom = Console::kRows, right = Console::kCols;
};
inline constexpr Rect kWholeScreen{};

// How DrawBox draws a box: line style, frame and fill attributes, shadow
// attribute (0 none, 1 darken what is under it, else that attribute).
struct BoxLook {
  int style = 1;
  TextAttribute border = 0;
  TextAttribute fill = 0;
  int shadow = 0;
};

// One key or mouse button from the input poll: the console's own values.
struct InputEvent {
  enum class Kind { kKey, kLeftButton, kRightButton };
  Kind kind = Kind::kKey;
  KeyPress key{};        // kKey: scan code, character code (0 for an extended key), shift keys held (low four bits)
  int row = 0, col = 0;  // a button: the pointer's cell
  bool Is(Scan s) const { return kind == Kind::kKey && key.ascii == 0 && IsKey(key.scan, s); }
  bool IsKeyOf(Scan s) const { return kind == Kind::kKey && IsKey(key.scan, s); }
  // The key a row names (KeyMatches).
  bool Is(KeyPress wanted) const { return kind == Kind::kKey && KeyMatches(wanted, key); }
};

class Toolkit {
 public:
  explicit Toolkit(Console& console) : console_(console) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  Console& console() { return console_; }

  // --- start-up and errors
  void InitScreenContext(ScreenContext& ctx);
  // InitScreenContext on a context of its own: the toolkit keeps the defaults.
  void Start() {
    ScreenContext ctx;
    InitScreenContext(ctx);
  }
  std::int16_t LastScreenError() const { return error_; }
  // The context as the last InitScreenContext left it: the screen facts and
  // the colour scheme that the typed calls start from.
  const ScreenContext& Defaults() const { return defaults_; }
  // What a right click reports where it cancels as Escape does.
  KeyPress EscapeKey() const {
    return {static_cast<std::uint8_t>(defaults_.escapeScan), static_cast<std::uint8_t>(defaults_.escapeAscii), 0};
  }
  // The colour scheme's highlight: the selected entry of a list.
  TextAttribute Highlight() const { return static_cast<TextAttribute>(defaults_.highlightAttr); }
  void SetLastError(std::int16_t e) { error_ = e; }

  static TextAttribute MakeAttribute(int foreground, int background);

  // --- typed calls: arguments in, nothing passed through a context
  void DrawBox(Rect area, const BoxLook& look);
  // Sets the attribute of every cell in the area, keeping the characters.
  void Paint(Rect area, TextAttribute attr);
  // Saves the area, grown by the shadow a box with `shadowAttr` casts where
  // the defaults place it; the handle of the saved region, or -1.
  std::int16_t Save(Rect area, int shadowAttr = 0);
  // Draws a saved region back where it was; with `release` the region is freed. 0, or -1.
  std::int16_t Restore(std::int16_t handle, bool release);
  // Draws back only the cells of `part`, which must lie inside the saved area. 0, or -1.
  std::int16_t RestorePart(std::int16_t handle, Rect part, bool release);
  // The zone holding the cell, 1 for zones[0]; 0 for none (a zone whose first
  // row is 0 ends the table); -1 without a mouse.
  int ZoneAt(std::span<const HitZone> zones, int row, int col) const;
  // The number formatted by its mask, with `fill` (0 = blank) in front of the
  // digits, printed as PrintAt prints (kKeepAttribute included).
  void PrintNumberAt(int row, int col, std::string_view number, std::string_view mask, TextAttribute attr, int fill);
  // Waits until a key or a mouse button comes; the pointer is shown while it waits.
  // Wheel notches (Scan::WheelUp/WheelDown keys) come only when asked for.
  InputEvent NextEvent(bool wheel = false);
  // Waits until a key comes; the mouse is ignored.
  InputEvent NextKey(bool wheel = false);
  // Whether the input poll passes wheel notches on as keys (off: they are dropped).
  bool AcceptsWheel() const { return accept_wheel_; }
  // The character map's last choice, which Shift+F2 types again.
  std::uint8_t LastCharacter() const { return last_character_; }
  void SetLastCharacter(std::uint8_t c) { last_character_ = c; }
  void AcceptWheel(bool on) { accept_wheel_ = on; }

  // --- drawing (never moves the cursor)
  // An attribute of 0 (black on black, which no text is drawn in) means "keep
  // each cell's attribute": PrintAt and PrintNumberAt then write the
  // characters only. A sample that must show black on black puts its cells
  // into the console itself.
  static constexpr int kKeepAttribute = 0;
  // The text into consecutive cells from (row, col), wrapping to the next row;
  // in `attr`, or each cell keeping its own for kKeepAttribute.
  void PrintAt(std::string_view text, int row, int col, int attr);
  // Decimal text as the program's number-to-text conversion makes it: a
  // leading blank or minus sign, then the digits.
  static std::string NumberText(long long value);
  static std::string FormatNumber(std::string_view number, std::string_view mask, int fill);
  void DrawBox(const ScreenContext& ctx);
  void PaintRegion(const ScreenContext& ctx);
  std::uint8_t ReadScreenChar(int row, int col) const;

  // --- saved regions
  std::int16_t SaveRegion(ScreenContext& ctx);
  std::int16_t RestoreRegion(ScreenContext& ctx);
  std::int16_t RestorePartialRegion(ScreenContext& ctx);
  std::int16_t ReleaseRegion(std::int16_t handle);
  // The bytes of a saved region (header and cells), empty for an unknown handle.
  const std::vector<std::uint8_t>* RegionBytes(std::int16_t handle) const;
  std::size_t RegionCount() const { return regions_.size(); }
  // Bytes that saved regions may take in all; a save beyond it fails with error 8.
  void SetRegionBudget(std::size_t bytes) { region_budget_ = bytes; }

  // --- mouse
  int ResetMouse();
  void HideMouse();
  void ShowMouse();
  bool MouseShown() const { return mouse_shown_; }
  // Waits until the buttons (bits of MouseState::buttons) are up, or a key comes.
  void WaitMouseRelease(std::uint8_t buttons = 7);

  // --- input
  // One poll: takes a waiting key, or reports the left or right button held
  // and the pointer's cell; nothing when there is neither (or the key was a
  // wheel notch not asked for). Waits in the console until input comes, or
  // briefly while a button is held, so callers' polling loops do not spin.
  std::optional<InputEvent> Poll();
  // As Poll, but a waiting key stays in the queue.
  std::optional<InputEvent> PeekInput();
  // The wait of a poll, Ctrl+L taken before and after it.
  void AwaitInput();
  // The key at the head of the queue taken as the poll reports it: the PC's
  // grey-key prefix 224 as 0, Ctrl+Break as scan 70, keypad Enter as Enter,
  // the shift keys held; nothing for a wheel notch not asked for.
  std::optional<KeyPress> TakeKey();
  // The key as the keyboard services report it while it waits, with the lock bits of `state`.
  static KeyPress Reported(KeyPress raw, std::uint8_t state);
  bool MousePresent() const { return mouse_present_; }
  // Ctrl+L, the terminal's repaint, is no key for the program: every one at
  // the head of the queue is taken and the console sends its cells again.
  void TakeRedrawKeys();
  // Insert, Caps Lock, Num Lock, Scroll Lock held; Alt, Ctrl, left Shift, right Shift down (-1 true).
  void ReadShiftKeys(std::array<std::int16_t, 8>& flags) const;

  // --- sound
  void PlaySound(int effect);
  void Beep() { console_.Bell(); }  // the console bell, character code 7

 private:
  // What SaveRegion and Save share: `area` already holds the shadow; `reuse`
  // names a region to write over (0: a new one). Sets `savedSize` to the region's bytes.
  std::int16_t SaveArea(Rect area, std::int16_t tag, std::int16_t reuse, std::int16_t& savedSize);
  // What the restores share: the cells of `part` (null: the whole saved area),
  // drawn at their own place or, when `moved`, from (row, col) on.
  std::int16_t PutBack(std::int16_t handle, const Rect* part, bool moved, int row, int col, bool release);

  Console& console_;
  ScreenContext defaults_{};
  std::int16_t error_ = 0;
  bool started_ = false;
  bool mouse_found_ = false;
  bool mouse_present_ = false;
  int mouse_buttons_ = 0;
  bool mouse_shown_ = false;
  bool accept_wheel_ = false;
  std::uint8_t last_character_ = 176;
  std::int16_t next_handle_ = 1;
  std::map<std::int16_t, std::vector<std::uint8_t>> regions_;
  std::size_t region_budget_ = static_cast<std::size_t>(-1);
  std::size_t region_bytes_ = 0;
};

// Wheel notches are keys while it lives, as they were before it.
class WheelAccepted {
 public:
  WheelAccepted(Toolkit& tk, bool on) : tk_(tk), before_(tk.AcceptsWheel()) { tk.AcceptWheel(on || before_); }
  ~WheelAccepted() { tk_.AcceptWheel(before_); }
  WheelAccepted(const WheelAccepted&) = delete;
  WheelAccepted& operator=(const WheelAccepted&) = delete;

 private:
  Toolkit& tk_;
  bool before_;
};

}  // namespace quirno
