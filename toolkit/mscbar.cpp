// A vertical scroll bar: up arrow, track with a thumb, down arrow, drawn on a
// window's border column and operated with the mouse.
#include "toolkit/mscbar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace quirno {
namespace {

constexpr std::uint8_t kTrack = 176, kThumb = 178;
constexpr std::uint8_t kLeftButton = 1, kRightButton = 2;  // in MouseState::buttons
constexpr double kTickMs = 1000.0 / 18.2065;               // the PC clock tick

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// Milliseconds from now until the first clock tick at least 20 ms away.
int ArrowRepeatDelay(Console& console) {
  const double now = static_cast<double>(console.NowMs());
  const double tick = std::ceil((now + 20.0) / kTickMs) * kTickMs;
  return std::max(1, static_cast<int>(std::ceil(tick - now)));
}

// On an arrow: waits until the mouse moves, the button is released, or the
// next clock tick after 0.02 s. True when the mouse moved (or a key came)
// with the button still down; false ends the drag with one step.
bool WaitOnArrow(Console& console) {
  const MouseState before = console.Mouse();
  const std::uint64_t deadline = console.NowMs() + static_cast<std::uint64_t>(ArrowRepeatDelay(console));
  for (;;) {
    const std::uint64_t now = console.NowMs();
    if (now >= deadline) return false;
    if (!console.WaitInput(static_cast<int>(deadline - now))) return false;
    const MouseState m = console.Mouse();
    if (!(m.buttons & 1)) return false;
    if (!(m == before) || console.KeyWaiting()) return true;
  }
}

class Bar {
 public:
  Bar(Toolkit& tk, ScreenContext& ctx, int column, std::int16_t& count, std::int16_t& position)
      : tk_(tk), ctx_(ctx), col_(column), count_(count), position_(position), n_(ctx.bottom - ctx.top - 3) {}

  // Draws the bar if it is not on the screen yet and finds the thumb shown.
  void Find() {
    if (tk_.ReadScreenChar(ctx_.top + 1, col_) != kUpArrow) {
      Put(ctx_.top + 1, kUpArrow, ctx_.highlightAttr);
      for (int t = 1; t <= n_; ++t) Put(ctx_.top + 1 + t, kTrack, ctx_.highlightAttr);
      Put(ctx_.bottom - 1, kDownArrow, ctx_.highlightAttr);
      shown_ = 0;
      return;
    }
    shown_ = 0;
    for (int t = 1; t <= n_; ++t) {
      if (tk_.ReadScreenChar(ctx_.top + 1 + t, col_) == kThumb) {
        shown_ = t;
        return;
      }
    }
  }

  // The thumb for the position, or for a click on track row `clickRow` (which also sets the position).
  void UpdateThumb(int clickRow = 0) {
    if (n_ < 1) return;
    const float scale = static_cast<float>(count_) / static_cast<float>(n_);
    int t;
    if (clickRow == 0) {
      const int pos = std::abs(static_cast<int>(position_));
      t = pos == 1 ? 1 : RoundEven(static_cast<float>(pos) / scale);
    } else {
      t = clickRow - (ctx_.top + 1);
    }
    t = std::clamp(t, 1, n_);
    if (position_ > count_) position_ = count_;
    if (clickRow != 0) {
      position_ = t == 1 ? 1 : t == n_ ? count_ : static_cast<std::int16_t>(RoundEven(static_cast<float>(t) * scale));
    }
    if (t == shown_) return;
    if (shown_ > 0) Put(ctx_.top + 1 + shown_, kTrack, ctx_.highlightAttr);
    Put(ctx_.top + 1 + t, kThumb, ctx_.hotKeyAttr);
    shown_ = t;
  }

 private:
  void Put(int row, std::uint8_t ch, int attr) { tk_.PrintAt(std::string(1, static_cast<char>(ch)), row, col_, attr); }

  Toolkit& tk_;
  ScreenContext& ctx_;
  int col_;
  std::int16_t& count_;
  std::int16_t& position_;
  int n_;          // track length
  int shown_ = 0;  // thumb index on the screen, 0 = none
};

}  // namespace

void ScrollBar(Toolkit& tk, ScreenContext& ctx, int side, std::int16_t& count, std::int16_t& position) {
  // Only vertical bars are used; a top or bottom bar is not drawn.
  if (side != 2 && side != 3) return;
  const int h = ctx.bottom - ctx.top - 1;
  if (h < 2) return;
  const int col = side == 2 ? ctx.left : ctx.right;
  if (count < 1) count = 1;
  if (std::abs(static_cast<int>(position)) > count) {
    position = position < 0 ? static_cast<std::int16_t>(-count) : std::int16_t{0};
  }
  const bool drawOnly = position < 0;

  // Zone 1 spans all columns so a drag may wander sideways. With arrows only
  // it is an empty rectangle, so the arrows' zones stay reachable.
  const std::array<HitZone, 3> zones{{
      {static_cast<std::int16_t>(ctx.top + 2), static_cast<std::int16_t>(ctx.bottom - 2), 1,
       static_cast<std::int16_t>(std::max<int>(ctx.screenColumns, Console::kCols))},
      {static_cast<std::int16_t>(ctx.top + 1), static_cast<std::int16_t>(ctx.top + 1), static_cast<std::int16_t>(col),
       static_cast<std::int16_t>(col)},
      {static_cast<std::int16_t>(ctx.bottom - 1), static_cast<std::int16_t>(ctx.bottom - 1),
       static_cast<std::int16_t>(col), static_cast<std::int16_t>(col)},
  }};
  auto hitTest = [&](int row, int column) { return tk.ZoneAt(zones, row, column); };

  tk.HideMouse();
  Bar bar(tk, ctx, col, count, position);
  bar.Find();
  bar.UpdateThumb();
  if (drawOnly || ctx.mouseButtons == 0) return;

  tk.ShowMouse();
  Console& console = tk.console();
  bool leftInvolved = false;
  int lastRow = 0, lastCol = 0;
  // The caller has just seen the button go down, and an arrow's wait may end
  // on a change: such a reading is taken as it is; otherwise poll (a poll
  // waits in the console, so the loop does not spin).
  bool fresh = true;
  auto mouse = [&] { return tk.MousePresent() ? console.Mouse() : MouseState{}; };
  for (;;) {
    if (fresh) {
      fresh = false;
      if (console.KeyWaiting()) break;
    } else if (const std::optional<InputEvent> e = tk.PeekInput(); e && e->kind == InputEvent::Kind::kKey) {
      break;  // a key ends the drag and stays for the caller
    }
    const MouseState m = mouse();
    if (!(m.buttons & (kLeftButton | kRightButton))) break;
    if (!(m.buttons & kLeftButton)) {
      ctx.mouseRaw = 0;
      tk.HideMouse();
      return;
    }
    leftInvolved = true;
    lastRow = m.row;
    lastCol = m.col;
    const int zone = hitTest(lastRow, lastCol);
    if (zone == 1) {
      tk.HideMouse();
      bar.UpdateThumb(lastRow);
      tk.ShowMouse();
    } else if (zone == 2 || zone == 3) {
      if (!WaitOnArrow(console)) break;
      fresh = true;
    }
  }

  ctx.mouseRaw = 0;
  if (leftInvolved) {
    const MouseState m = mouse();
    const bool held = (m.buttons & kLeftButton) != 0;
    if (held) {
      lastRow = m.row;
      lastCol = m.col;
    }
    // After a release the reading carries no position: the last one held counts.
    const int zone = hitTest(lastRow, lastCol);
    tk.HideMouse();
    if (zone == 1 && held) bar.UpdateThumb(lastRow);
    ctx.mouseRaw = 0;
    if (zone == 2) {
      if (position > 1) --position;
      ctx.mouseRaw = -1;
    } else if (zone == 3) {
      if (position < count) ++position;
      ctx.mouseRaw = 1;
    }
    bar.UpdateThumb();
  }
  tk.HideMouse();
}

void DrawScrollBar(Toolkit& tk, Rect window, BarSide side, int count, int position) {
  ScreenContext ctx = tk.Defaults();
  ctx.SetRect(window.top, window.left, window.bottom, window.right);
  std::int16_t n = static_cast<std::int16_t>(count);
  // A negative position only draws.
  std::int16_t at = static_cast<std::int16_t>(-std::max(position, 1));
  ScrollBar(tk, ctx, static_cast<int>(side), n, at);
}

int TrackScrollBar(Toolkit& tk, Rect window, BarSide side, int count, int position) {
  ScreenContext ctx = tk.Defaults();
  ctx.SetRect(window.top, window.left, window.bottom, window.right);
  std::int16_t n = static_cast<std::int16_t>(count);
  std::int16_t at = static_cast<std::int16_t>(position);
  ScrollBar(tk, ctx, static_cast<int>(side), n, at);
  return at;
}

}  // namespace quirno
