#include "toolkit/mscbar.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

constexpr std::uint8_t kTrack = 176, kThumb = 178;

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tk.InitScreenContext(ctx);
    ctx.SetRect(5, 31, 15, 49);  // the file picker's window: arrows at 6 and 14, track 7-13
  }
  // The bar column from row 6 to 14 as text: ^ arrows, - track, # thumb.
  std::string Column(int col = 49) const {
    std::string s;
    for (int r = ctx.top + 1; r <= ctx.bottom - 1; ++r) {
      const std::uint8_t ch = con.Get(r, col).ch;
      s.push_back(ch == kUpArrow ? '^' : ch == kDownArrow ? 'v' : ch == kTrack ? '-' : ch == kThumb ? '#' : '?');
    }
    return s;
  }
  void Draw(int count, int position) {
    std::int16_t c = static_cast<std::int16_t>(count), pos = static_cast<std::int16_t>(-position);
    ScrollBar(tk, ctx, 3, c, pos);
  }
  // The caller's poll that saw the button go down, as the file picker makes it.
  void Press(int row, int col, std::uint8_t buttons = 1) {
    con.Push(MouseState{buttons, row, col});
    std::string key;
    GetKeyOrMouse(tk, ctx, key);
  }
  int Interact(int count, int position) {
    std::int16_t c = static_cast<std::int16_t>(count), pos = static_cast<std::int16_t>(position);
    ScrollBar(tk, ctx, 3, c, pos);
    return pos;
  }

  HeadlessConsole con;
  Toolkit tk{con};
  ScreenContext ctx;
};

TEST_F(ScrollBarTest, GeometryAndAttributes) {
  Draw(20, 1);
  EXPECT_EQ(Column(), "^#------v");
  EXPECT_EQ(con.Get(6, 49).attr, ctx.highlightAttr);
  EXPECT_EQ(con.Get(8, 49).attr, ctx.highlightAttr);
  EXPECT_EQ(con.Get(7, 49).attr, ctx.hotKeyAttr);
  EXPECT_EQ(con.Get(5, 49).ch, ' ');
  EXPECT_EQ(con.Get(15, 49).ch, ' ');
  EXPECT_EQ(con.Get(7, 48).ch, ' ');
}

TEST_F(ScrollBarTest, ThumbRounding) {
  struct Case {
    int count, position;
    const char* column;
  };
  // n = 7: with count 70 the scale is 10, and halves go to the even neighbour.
  for (const Case c : {Case{70, 1, "^#------v"}, Case{70, 35, "^---#---v"}, Case{70, 45, "^---#---v"},
                       Case{70, 34, "^--#----v"}, Case{70, 55, "^-----#-v"}, Case{70, 70, "^------#v"},
                       Case{1, 1, "^#------v"}, Case{20, 20, "^------#v"}, Case{0, 1, "^#------v"}}) {
    con.Put(6, 49, {' ', 7});  // as a redrawn window: the whole bar comes back
    Draw(c.count, c.position);
    EXPECT_EQ(Column(), c.column) << c.count << " " << c.position;
  }
}

TEST_F(ScrollBarTest, DrawOnlyClampsAndRewritesNothingWhenUnchanged) {
  std::int16_t count = 0, position = -5;
  ScrollBar(tk, ctx, 3, count, position);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(position, -1);

  Draw(70, 35);
  for (int r = 6; r <= 14; ++r) con.Put(r, 49, {con.Get(r, 49).ch, 0x11});
  Draw(70, 45);  // the same thumb index
  for (int r = 6; r <= 14; ++r) EXPECT_EQ(con.Get(r, 49).attr, 0x11) << r;
  Draw(70, 70);
  EXPECT_EQ(Column(), "^------#v");
  EXPECT_EQ(con.Get(10, 49).attr, ctx.highlightAttr);
  EXPECT_EQ(con.Get(6, 49).attr, 0x11);
}

TEST_F(ScrollBarTest, SmallWindows) {
  ctx.SetRect(5, 31, 8, 49);  // inner height 2: arrows only
  Draw(10, 3);
  EXPECT_EQ(con.Get(6, 49).ch, kUpArrow);
  EXPECT_EQ(con.Get(7, 49).ch, kDownArrow);
  Press(7, 49);
  con.Push(MouseState{0, 7, 49});
  EXPECT_EQ(Interact(10, 3), 4);  // the arrows still step

  ctx.SetRect(10, 31, 12, 49);  // inner height 1: nothing
  Draw(10, 3);
  EXPECT_EQ(con.Get(11, 49).ch, ' ');

  ctx.SetRect(5, 20, 15, 30);
  std::int16_t count = 5, position = -2;
  ScrollBar(tk, ctx, 2, count, position);  // on the left border
  EXPECT_EQ(Column(20), "^--#----v");      // 2 / (5 / 7) = 2.8
}

TEST_F(ScrollBarTest, ArrowClicksStepByOne) {
  struct Case {
    int row, position, count, expected, raw;
  };
  for (const Case c : {Case{14, 5, 20, 6, 1}, Case{14, 20, 20, 20, 1}, Case{6, 5, 20, 4, -1}, Case{6, 1, 20, 1, -1}}) {
    Press(c.row, 49);
    con.Push(MouseState{0, c.row, 49});
    EXPECT_EQ(Interact(c.count, c.position), c.expected) << c.row << " " << c.position;
    EXPECT_EQ(ctx.mouseRaw, c.raw);
    EXPECT_FALSE(tk.MouseShown());
  }
}

TEST_F(ScrollBarTest, HoldingAnArrowStepsOncePerCallAfterAClockTick) {
  Press(14, 49);
  con.Push(Idle{});  // the button stays down
  const auto start = con.NowMs();
  EXPECT_EQ(Interact(20, 5), 6);
  const auto waited = con.NowMs() - start;
  EXPECT_GE(waited, 20u);
  EXPECT_LE(waited, 76u);
  EXPECT_EQ(con.Mouse().buttons, 1);
  con.Push(Idle{});
  EXPECT_EQ(Interact(20, 6), 7);  // the caller calls again while the button is down
}

TEST_F(ScrollBarTest, TrackClicksAndDrags) {
  struct Case {
    int row, expected;
  };
  // count 70 over a track of 7: row 7 is t = 1, row 13 is t = 7.
  for (const Case c : {Case{7, 1}, Case{10, 40}, Case{13, 70}, Case{9, 30}}) {
    Press(c.row, 49);
    con.Push(MouseState{0, c.row, 49});
    EXPECT_EQ(Interact(70, 5), c.expected) << c.row;
    EXPECT_EQ(ctx.mouseRaw, 0);
  }

  Press(8, 49);
  con.Push(MouseState{1, 11, 60});  // wanders sideways, still on the track rows
  con.Push(MouseState{1, 12, 20});
  con.Push(MouseState{0, 12, 20});
  EXPECT_EQ(Interact(70, 5), 60);
  EXPECT_EQ(Column(), "^-----#-v");
}

TEST_F(ScrollBarTest, RightButtonStopsAndAKeyIsLeftForTheCaller) {
  ctx.param1 = 7;
  ctx.count = 42;
  Press(9, 49);
  con.Push(MouseState{2, 12, 49});
  EXPECT_EQ(Interact(70, 5), 30);  // the change before the stop stays
  EXPECT_EQ(ctx.param1, 7);
  EXPECT_EQ(ctx.count, 42);

  Press(10, 49);
  con.Push(keys::kEnter);
  EXPECT_EQ(Interact(70, 5), 40);
  EXPECT_TRUE(con.KeyWaiting());
}

TEST(ScrollBarNoMouse, InteractiveCallOnlyDraws) {
  HeadlessConsole con(false);
  Toolkit tk(con);
  ScreenContext ctx;
  tk.InitScreenContext(ctx);
  ctx.SetRect(5, 31, 15, 49);
  std::int16_t count = 20, position = 3;
  ScrollBar(tk, ctx, 3, count, position);  // returns without waiting for input
  EXPECT_EQ(position, 3);
  EXPECT_EQ(con.Get(6, 49).ch, kUpArrow);
}

}  // namespace
}  // namespace quirno
