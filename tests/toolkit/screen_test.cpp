/*
 * Runs the toolkit's drawing, saving, number and input calls on a headless console and checks the
 * resulting cells, codes and stored bytes. Most tests share one fixture: its context starts with
 * the defaults, a test overrides the fields it needs, makes the call and reads back single cells.
 * Rows and columns are 1-based on the screen but 0-based inside a saved region's header. Input
 * tests queue keys and mouse states before the call that reads them, so nothing waits for a real
 * user. Context fields such as param1 change meaning from one call to the next, so tests set them
 * again between calls.
 */
#include <gtest/gtest.h>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "toolkit/compat/compat.h"
#include "toolkit/misc.h"
#include "toolkit/toolkit.h"

namespace quirno {
namespace {

// GoogleTest builds a new fixture for each test, so a changed context, a saved region or a queued
// key cannot leak into the next one.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { tk.InitScreenContext(ctx); }
  std::uint8_t Ch(int r, int c) { return con.Get(r, c).ch; }
  std::uint8_t At(int r, int c) { return con.Get(r, c).attr; }
  // Gives the screen a known background, so that a cell the toolkit left alone can be told from
  // one it drew.
  void Fill(std::uint8_t ch, std::uint8_t attr) {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) con.Put(r, c, {ch, attr});
  }

  HeadlessConsole con;
  // Must stay below con: members are built in this order and destroyed in reverse, and the toolkit
  // is built on the console.
  Toolkit tk{con};
  ScreenContext ctx;
};

// The foreground goes in the low four bits and the background in bits 4 to 6. Foregrounds from 16
// up set the blink bit: 20 is 16 + 4, so on background 1 it gives 0x80 + 0x10 + 4 = 0x94. A
// background above 7 loses its high bit, so 9 packs as 1.
TEST_F(ToolkitTest, MakeAttributePacksColoursAndBlink) {
  EXPECT_EQ(Toolkit::MakeAttribute(4, 3), 0x34);
  EXPECT_EQ(Toolkit::MakeAttribute(3, 1), 0x13);
  EXPECT_EQ(Toolkit::MakeAttribute(20, 1), 0x94);
  EXPECT_EQ(Toolkit::MakeAttribute(31, 7), 0xFF);
  EXPECT_EQ(Toolkit::MakeAttribute(7, 9), 0x17);
}

TEST_F(ToolkitTest, InitSetsColourDefaults) {
  EXPECT_EQ(ctx.screenRows, 25);
  EXPECT_EQ(ctx.screenColumns, 80);
  EXPECT_EQ(ctx.borderAttr, 0x34);
  EXPECT_EQ(ctx.highlightAttr, 0x4F);
  EXPECT_EQ(ctx.numberFill, 176);
  EXPECT_EQ(ctx.cursorStart, 6);
  EXPECT_EQ(ctx.insertCursorStart, 4);
  EXPECT_EQ(ctx.mouseButtons, 2);
  EXPECT_EQ(ctx.helpRow, 25);
}

TEST_F(ToolkitTest, PrintAtContinuesOnNextRowAndKeepsAttributesForZero) {
  Fill('.', 0x17);
  // 2000 characters are exactly 25 rows of 80, so the last one lands in the bottom right cell.
  tk.PrintAt(std::string(2000, 'x'), 1, 1, 0x13);
  EXPECT_EQ(Ch(25, 80), 'x');
  EXPECT_EQ(At(25, 80), 0x13);
  // Columns 79 and 80 take a and b, and c goes on to row 2, column 1. The attribute there stays
  // the 0x13 of the print before.
  tk.PrintAt("abc", 1, 79, Toolkit::kKeepAttribute);
  EXPECT_EQ(Ch(1, 79), 'a');
  EXPECT_EQ(Ch(2, 1), 'c');
  EXPECT_EQ(At(2, 1), 0x13);
  tk.PrintAt("zz", 25, 80, 0x20);  // runs past the last cell: the rest is dropped
  EXPECT_EQ(Ch(25, 80), 'z');
}

struct BoxCase {
  int style;
  std::array<std::uint8_t, 8> chars;  // tl tr bl br top left bottom right
};
// Styles 0 to 7 here each select a set of border characters, while 65 is itself the character
// code, so the whole border is drawn with A.
const BoxCase kBoxCases[] = {
    {0, {32, 32, 32, 32, 32, 32, 32, 32}},          {1, {218, 191, 192, 217, 196, 179, 196, 179}},
    {2, {201, 187, 200, 188, 205, 186, 205, 186}},  {5, {219, 219, 219, 219, 223, 221, 220, 222}},
    {6, {220, 220, 223, 223, 220, 221, 223, 222}},  {7, {219, 219, 219, 219, 223, 219, 220, 219}},
    {65, {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'}},
};

TEST_F(ToolkitTest, DrawBoxStyles) {
  for (const BoxCase& bc : kBoxCases) {
    SCOPED_TRACE(bc.style);
    Fill('.', 0x07);
    ctx.SetRect(5, 10, 8, 20);
    ctx.boxStyle = static_cast<std::int16_t>(bc.style);
    // Without a shadow only the box itself changes cells.
    ctx.shadowAttr = 0;
    tk.DrawBox(ctx);
    const auto& c = bc.chars;
    EXPECT_EQ(Ch(5, 10), c[0]);
    EXPECT_EQ(Ch(5, 20), c[1]);
    EXPECT_EQ(Ch(8, 10), c[2]);
    EXPECT_EQ(Ch(8, 20), c[3]);
    EXPECT_EQ(Ch(5, 15), c[4]);
    EXPECT_EQ(Ch(6, 10), c[5]);
    EXPECT_EQ(Ch(8, 15), c[6]);
    EXPECT_EQ(Ch(7, 20), c[7]);
    EXPECT_EQ(At(5, 10), 0x34);
    // The inside is cleared to blanks in the default text attribute, so none of the dots filled in
    // above may remain.
    EXPECT_EQ(Ch(6, 15), ' ');
    EXPECT_EQ(At(6, 15), 0x30);
  }
}

// A text attribute of 0 means no fill: inside the border both the character and its colours stay.
TEST_F(ToolkitTest, DrawBoxWithTextAttrZeroKeepsInside) {
  Fill('.', 0x07);
  ctx.SetRect(5, 10, 8, 20);
  ctx.textAttr = 0;
  ctx.shadowAttr = 0;
  tk.DrawBox(ctx);
  EXPECT_EQ(Ch(6, 15), '.');
  EXPECT_EQ(At(6, 15), 0x07);
}

// With top and bottom on the same row, the top corners must survive and not be overwritten by the
// bottom ones, and the row below stays untouched.
TEST_F(ToolkitTest, OneRowBoxDrawsTopRowOnly) {
  Fill('.', 0x07);
  ctx.SetRect(5, 10, 5, 20);
  ctx.shadowAttr = 0;
  tk.DrawBox(ctx);
  EXPECT_EQ(Ch(5, 10), 218);
  EXPECT_EQ(Ch(5, 20), 191);
  EXPECT_EQ(Ch(6, 10), '.');
}

// The shadow is the box's outline moved one row down and two columns right. For this box that is
// row 9, columns 12 to 22, and columns 21 and 22 from row 6 down; the cells just before those
// starts keep their attribute.
TEST_F(ToolkitTest, DefaultShadowCoversRowBelowAndTwoColumnsRight) {
  Fill('.', 0x07);
  ctx.SetRect(5, 10, 8, 20);
  tk.DrawBox(ctx);
  EXPECT_EQ(At(9, 12), 8);
  EXPECT_EQ(At(9, 22), 8);
  EXPECT_EQ(At(9, 11), 0x07);
  EXPECT_EQ(At(6, 21), 8);
  EXPECT_EQ(At(6, 22), 8);
  EXPECT_EQ(At(5, 21), 0x07);
  EXPECT_EQ(Ch(9, 12), '.');  // a shadow keeps the character
}

// A monochrome display would show the shadow's colours as underlined text.
TEST(MonochromeShadow, IsPlainBlanks) {
  // Differs from the headless console only in what it reports about the display, which is enough
  // to switch the toolkit to its other kind of shadow.
  struct MonoConsole : HeadlessConsole {
    bool Monochrome() const override { return true; }
  } mono;
  Toolkit tk{mono};
  tk.Start();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) mono.Put(r, c, {'.', 0x07});
  for (int shadow : {1, 8, 9}) {
    SCOPED_TRACE(shadow);
    tk.DrawBox({5, 10, 8, 20}, {.style = 1, .border = 7, .fill = 7, .shadow = shadow});
    // Two cells of the strip below and two of the strip at the side. Unlike a colour shadow, this
    // one replaces the character too.
    for (const auto& [r, c] : {std::pair{9, 12}, {9, 22}, {6, 21}, {6, 22}}) {
      EXPECT_EQ(mono.Get(r, c), (Cell{' ', 0x07})) << r << "," << c;
    }
    EXPECT_EQ(mono.Get(9, 11), (Cell{'.', 0x07}));
  }
}

TEST_F(ToolkitTest, BoxAtRightEdgeGetsNoVerticalShadowAndSaveTakesNoExtraColumns) {
  Fill('.', 0x07);
  ctx.SetRect(5, 60, 8, 80);
  tk.DrawBox(ctx);
  EXPECT_EQ(At(7, 79), 0x30);  // inside
  EXPECT_EQ(At(9, 62), 0x07);  // horizontal strip would run off the screen: not drawn either
  // Zero stands for no saved region. A successful save stores its handle here, and a failed one
  // leaves the 0.
  ctx.saveHandle = 0;
  const auto h = tk.SaveRegion(ctx);
  ASSERT_GT(h, 0);
  const auto& b = *tk.RegionBytes(h);
  // Header numbers are 16-bit with the low byte first, so two bytes are joined. Column 60 is
  // stored as 59.
  EXPECT_EQ(b[10] | (b[11] << 8), 59);  // left, 0-based
  EXPECT_EQ(b[12] | (b[13] << 8), 79);  // right: no extra columns
  EXPECT_EQ(b[8] | (b[9] << 8), 8);     // bottom widened by the shadow row
}

TEST_F(ToolkitTest, ShadowAboveTheScreenDrawsNothing) {
  Fill('.', 0x07);
  ctx.SetRect(1, 10, 3, 20);
  ctx.shadowPosition = 2;
  tk.DrawBox(ctx);
  // This cell lies just right of the box. It keeps its colours, so a shadow that starts above row
  // 1 is not drawn in part either.
  EXPECT_EQ(At(2, 21), 0x07);
}

TEST_F(ToolkitTest, SavedRegionHeaderAndSize) {
  ctx.SetRect(2, 3, 4, 7);  // 3 rows x 5 columns
  ctx.shadowAttr = 0;
  ctx.param1 = 1;
  ctx.saveHandle = 0;
  const auto h = tk.SaveRegion(ctx);
  ASSERT_GT(h, 0);
  const auto& b = *tk.RegionBytes(h);
  // 15 cells of two bytes make 30, and 30 + 45 = 75; clearing the low four bits gives 64. The
  // block size is therefore a multiple of 16.
  EXPECT_EQ(b.size(), static_cast<std::size_t>((15 * 2 + 45) & ~15));
  EXPECT_EQ(ctx.lastSaveSize, static_cast<int>(b.size()));
  EXPECT_EQ(b[0], 0xDE);
  EXPECT_EQ(b[3], 0xEF);
  EXPECT_EQ(b[4], 1);  // tag
  // Top, bottom, left and right follow the tag, each one less than the screen's number: rows 2 to
  // 4 are stored as 1 and 3, columns 3 to 7 as 2 and 6. The low bytes are enough for values this
  // small.
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[8], 3);
  EXPECT_EQ(b[10], 2);
  EXPECT_EQ(b[12], 6);
  EXPECT_EQ(ctx.saveHandle, h);
}

TEST_F(ToolkitTest, SaveOffScreenFails) {
  // Row 0 lies outside the screen, as rows count from 1.
  ctx.SetRect(0, 1, 3, 10);
  ctx.saveHandle = 0;
  EXPECT_EQ(tk.SaveRegion(ctx), -1);
  EXPECT_EQ(tk.LastScreenError(), -1);
  EXPECT_EQ(ctx.saveHandle, 0);
}

TEST_F(ToolkitTest, SaveFailsWithError8WhenMemoryRunsOut) {
  // A full screen needs 4000 bytes for its cells alone, far above this budget.
  tk.SetRegionBudget(100);
  ctx.SetRect(1, 1, 25, 80);
  ctx.saveHandle = 0;
  EXPECT_EQ(tk.SaveRegion(ctx), -1);
  EXPECT_EQ(tk.LastScreenError(), 8);
}

TEST_F(ToolkitTest, RestoreRepeatsWhileKeptAndReleasesWithParam1Zero) {
  Fill('.', 0x07);
  ctx.SetRect(1, 1, 25, 80);
  ctx.shadowAttr = 0;
  ctx.saveHandle = 0;
  const auto h = tk.SaveRegion(ctx);
  const auto before = con.Cells();
  tk.PrintAt("changed", 3, 3, 0x4F);
  ctx.saveHandle = h;
  // A nonzero param1 keeps the region after the restore, so it can be put back again; 0 frees it
  // once it is drawn. With param2 at 0 it goes back to where it was saved.
  ctx.param1 = 1;
  ctx.param2 = 0;
  EXPECT_EQ(tk.RestoreRegion(ctx), 0);
  EXPECT_EQ(con.Cells(), before);
  tk.PrintAt("again", 3, 3, 0x4F);
  ctx.param1 = 0;
  EXPECT_EQ(tk.RestoreRegion(ctx), 0);
  EXPECT_EQ(con.Cells(), before);
  // The handle is dead after the releasing restore. Restoring or releasing it again fails with -1,
  // just as a number that was never a handle does.
  EXPECT_EQ(tk.RestoreRegion(ctx), -1);  // released
  EXPECT_EQ(tk.ReleaseRegion(h), -1);
  EXPECT_EQ(tk.ReleaseRegion(1234), -1);
}

TEST_F(ToolkitTest, RestoreAtAnOffset) {
  Fill('.', 0x07);
  tk.PrintAt("AB", 2, 2, 0x1E);
  ctx.SetRect(2, 2, 2, 3);
  ctx.shadowAttr = 0;
  ctx.saveHandle = 0;
  tk.SaveRegion(ctx);
  ctx.param1 = 1;
  // With param2 at 1 the region is drawn with its top left corner at row param3, column param4,
  // here moving A to 10,20 and B to 10,21.
  ctx.param2 = 1;
  ctx.param3 = 10;
  ctx.param4 = 20;
  EXPECT_EQ(tk.RestoreRegion(ctx), 0);
  EXPECT_EQ(Ch(10, 20), 'A');
  EXPECT_EQ(At(10, 21), 0x1E);
  const auto before = con.Cells();
  // Two columns from column 80 would need column 81. The call checks this before drawing, so the
  // screen stays as it was.
  ctx.param3 = 25;
  ctx.param4 = 80;  // the block would run past the right edge
  EXPECT_EQ(tk.RestoreRegion(ctx), -1);
  EXPECT_EQ(tk.LastScreenError(), -2);
  EXPECT_EQ(con.Cells(), before);
}

TEST_F(ToolkitTest, TypedSaveAndRestoreWorkAsTheContextCalls) {
  Fill('.', 0x07);
  ctx.SetRect(5, 10, 8, 20);
  ctx.shadowAttr = 8;
  ctx.param1 = 1;
  ctx.saveHandle = 0;
  const auto viaContext = tk.SaveRegion(ctx);
  const auto typed = tk.Save({5, 10, 8, 20}, 8);  // the shadow where the defaults cast it
  ASSERT_GT(typed, 0);
  // Comparing whole blocks covers the header as well, so the typed call must use the same tag and
  // widen the area for the shadow in the same way.
  EXPECT_EQ(*tk.RegionBytes(typed), *tk.RegionBytes(viaContext));
  const auto before = con.Cells();
  tk.PrintAt("changed", 6, 11, 0x4F);
  // The last argument says whether to release the region, the reverse of param1, where 0 releases.
  EXPECT_EQ(tk.Restore(typed, false), 0);
  EXPECT_EQ(con.Cells(), before);
  tk.PrintAt("XXXX", 6, 11, 0x4F);
  EXPECT_EQ(tk.RestorePart(typed, {6, 11, 6, 12}, false), 0);
  EXPECT_EQ(con.Text(6, 11, 4), "..XX");
  EXPECT_EQ(tk.RestorePart(typed, {6, 11, 6, 30}, false), -1);  // beyond the saved area: nothing drawn
  EXPECT_EQ(tk.LastScreenError(), -2);
  EXPECT_EQ(con.Text(6, 11, 4), "..XX");
  EXPECT_EQ(tk.Restore(typed, true), 0);
  EXPECT_EQ(con.Cells(), before);
  EXPECT_EQ(tk.RegionBytes(typed), nullptr);
  EXPECT_EQ(tk.Restore(typed, true), -1);
}

TEST_F(ToolkitTest, RestorePartialPutsBackOnlyTheRectangle) {
  Fill('.', 0x07);
  ctx.SetRect(1, 1, 25, 80);
  ctx.shadowAttr = 0;
  ctx.saveHandle = 0;
  tk.SaveRegion(ctx);
  tk.PrintAt("XXXX", 5, 5, 0x4F);
  // The rectangle now picks the part to put back. The region remembers its own position, so
  // changing the context after the save does no harm.
  ctx.SetRect(5, 5, 5, 6);
  ctx.param1 = 1;
  ctx.param2 = 0;
  EXPECT_EQ(tk.RestorePartialRegion(ctx), 0);
  EXPECT_EQ(Ch(5, 5), '.');
  EXPECT_EQ(Ch(5, 7), 'X');
}

TEST_F(ToolkitTest, PaintRegionRecolours) {
  Fill('.', 0x07);
  ctx.SetRect(3, 3, 4, 5);
  // For this call param1 carries the new attribute; characters stay as they are.
  ctx.param1 = 0x4F;
  tk.PaintRegion(ctx);
  EXPECT_EQ(At(4, 5), 0x4F);
  EXPECT_EQ(Ch(4, 5), '.');
  EXPECT_EQ(At(4, 6), 0x07);
}

TEST_F(ToolkitTest, ReadScreenTextModesAndLimit) {
  Fill('.', 0x07);
  tk.PrintAt("Hi", 1, 80, 0x1F);
  ctx.SetRect(1, 80, 1, 80);
  // The length in cells decides how much is read, not the rectangle's lower right corner: the
  // second cell is row 2, column 1.
  ctx.fieldLength = 2;
  ctx.param1 = 1;
  EXPECT_EQ(ReadScreenText(tk, ctx), "Hi");
  // With param1 at 0 each character is followed by its attribute byte, so two cells give four
  // bytes.
  ctx.param1 = 0;
  EXPECT_EQ(ReadScreenText(tk, ctx), std::string("H\x1Fi\x1F"));
  // 600 cells with attributes would be 1200 bytes. The result is cut at 1024, which is 512 cells,
  // and the error is set.
  ctx.fieldLength = 600;
  EXPECT_EQ(ReadScreenText(tk, ctx).size(), 1024u);
  EXPECT_EQ(tk.LastScreenError(), -1);
}

// The number is given as text, with a leading blank where a minus sign would stand.
struct NumberCase {
  const char* number;
  const char* mask;
  int fill;
  std::string expected;
};
// A number too wide for its mask keeps its last digits behind a percent sign: 123 in two places is
// %3. Rounding comes first, so 9.995 becomes 10.00 and no longer fits one place. A nonzero fill
// replaces leading blanks. The literal with B0 is split because a hex escape would otherwise take
// in the 7.
const NumberCase kNumberCases[] = {
    {" 7", "##", 0, " 7"},
    {" 123", "##", 0, "%3"},
    {" 15", "###", 0, " 15"},
    {" 3.14159", "##.##", 0, " 3.14"},
    {" 7", "##", 176,
     "\xB0"
     "7"},
    {" 10", "#", 0, "%"},
    {"-5", "###", 0, " -5"},
    {" 2.995", "#.##", 0, "3.00"},
    {" 9.995", "#.##", 0, "%.00"},
    {" 0", "##", 32, " 0"},
    {" 1234567", "#########,", 0, " 1,234,567"},
};

TEST(FormatNumber, Examples) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(Toolkit::FormatNumber(c.number, c.mask, c.fill), c.expected) << c.number << " " << c.mask;
  }
  EXPECT_EQ(Toolkit::NumberText(15), " 15");
  EXPECT_EQ(Toolkit::NumberText(-5), "-5");
}

TEST_F(ToolkitTest, PrintNumberUsesFillAndTextAttr) {
  ctx.SetRect(7, 22, 7, 22);
  ctx.textAttr = 0x30;
  // Replaces the default fill of 176, so the unused place is a blank.
  ctx.numberFill = 32;
  PrintNumber(tk, ctx, Toolkit::NumberText(4), "##");
  EXPECT_EQ(con.Text(7, 22, 2), " 4");
  EXPECT_EQ(At(7, 23), 0x30);
}

TEST_F(ToolkitTest, MouseHitTestStopsAtEndMarker) {
  // Each zone is top row, bottom row, left column, right column, and the zone of zeros ends the
  // list. Results count from 1, with 0 for no hit.
  const HitZone zones[] = {{1, 1, 1, 5}, {2, 2, 1, 5}, {0, 0, 0, 0}, {3, 3, 1, 5}, {4, 4, 1, 5}};
  ctx.param1 = 1;
  ctx.count = 5;
  // The pointer's row is passed in asciiCode and its column in scanCode, the same fields a mouse
  // press is reported in.
  ctx.asciiCode = 2;
  ctx.scanCode = 3;
  EXPECT_EQ(MouseHitTest(tk, zones, 1, ctx), 2);
  ctx.asciiCode = 4;
  EXPECT_EQ(MouseHitTest(tk, zones, 1, ctx), 0);  // zone 5 is never looked at
  ctx.param1 = 2;
  ctx.asciiCode = 1;
  EXPECT_EQ(MouseHitTest(tk, zones, 1, ctx), 0);  // the search starts at zone 2
  ctx.asciiCode = 2;
  EXPECT_EQ(MouseHitTest(tk, zones, 1, ctx), 2);
  ctx.param1 = 4;
  ctx.asciiCode = 4;
  EXPECT_EQ(MouseHitTest(tk, zones, 1, ctx), 5);  // past the marker when it starts beyond it
  // The result counts from the start of the span passed in, so the fifth zone of the array is
  // number 2 here.
  EXPECT_EQ(tk.ZoneAt(std::span(zones).subspan(3), 4, 3), 2);
  EXPECT_EQ(tk.ZoneAt(zones, 4, 3), 0);
  HeadlessConsole noMouse(false);
  Toolkit t2(noMouse);
  ScreenContext c2;
  t2.InitScreenContext(c2);
  // Without a mouse the answer is -1, distinct from the 0 of a miss.
  EXPECT_EQ(MouseHitTest(t2, zones, 1, ctx), -1);
  EXPECT_EQ(c2.mouseButtons, 0);
}

TEST_F(ToolkitTest, KeyTextForExtendedAndPlainKeys) {
  std::string key;
  con.Push(keys::Ext(Scan::F10));
  GetKeyOrMouse(tk, ctx, key);
  EXPECT_EQ(ctx.scanCode, 68);
  EXPECT_EQ(ctx.asciiCode, 0);
  // An extended key's text is a zero byte and the scan code. The length is given because the
  // string would otherwise end at that zero.
  EXPECT_EQ(key, std::string("\0\x44", 2));
  con.Push(KeyPress{28, 13, 0});  // keypad Enter
  GetKeyOrMouse(tk, ctx, key);
  EXPECT_EQ(ctx.scanCode, 28);
  EXPECT_EQ(key, "\r");
  // The 224 that marks a grey cursor key is turned into 0, so callers need only one test for Up.
  con.Push(KeyPress{72, 224, 0});  // grey Up
  GetKeyOrMouse(tk, ctx, key);
  EXPECT_EQ(ctx.asciiCode, 0);
  EXPECT_EQ(key, std::string("\0\x48", 2));
  // This press arrives with no codes at all and is reported as scan code 70.
  con.Push(KeyPress{0, 0, 0});  // Ctrl+Break
  GetKeyOrMouse(tk, ctx, key);
  EXPECT_EQ(ctx.scanCode, 70);
  EXPECT_FALSE(con.KeyWaiting());
}

TEST_F(ToolkitTest, MouseButtonReportsPositionAndKeyWinsOverMouse) {
  std::string key;
  con.Push(MouseState{1, 5, 12});
  GetKeyOrMouse(tk, ctx, key);
  // For a press the column is in scanCode and the row in asciiCode. The empty key text tells it
  // from a key with the same numbers.
  EXPECT_EQ(ctx.scanCode, 12);
  EXPECT_EQ(ctx.asciiCode, 5);
  EXPECT_EQ(ctx.leftButton, 1);
  EXPECT_EQ(ctx.rightButton, 0);
  EXPECT_TRUE(key.empty());
  con.Push(keys::Char('y'));  // pressed while the button is still held
  GetKeyOrMouse(tk, ctx, key);
  EXPECT_EQ(key, "y");
  // Cleared although no release was queued, so a caller does not take the key for another click.
  EXPECT_EQ(ctx.leftButton, 0);
  EXPECT_FALSE(con.KeyWaiting());
}

TEST_F(ToolkitTest, HideShowIsAFlagNotACount) {
  tk.HideMouse();
  tk.HideMouse();
  tk.ShowMouse();
  EXPECT_TRUE(tk.MouseShown());
}

TEST_F(ToolkitTest, WaitMouseReleaseReturnsWhenButtonsUp) {
  con.Push(MouseState{1, 3, 3});
  std::string key;
  // This read takes the press first, so the wait below starts with the button down and must pass
  // over the move to reach the release.
  GetKeyOrMouse(tk, ctx, key);
  con.Push(MouseState{1, 4, 3});
  con.Push(MouseState{0, 4, 3});
  tk.WaitMouseRelease();
  EXPECT_EQ(con.Pending(), 0u);
}

TEST_F(ToolkitTest, PlaySoundEffect11AndUnknownEffect) {
  tk.PlaySound(11);
  // Each effect played adds one list of tones, so an unknown number must leave the count
  // unchanged.
  ASSERT_EQ(con.sounds.size(), 1u);
  ASSERT_EQ(con.sounds[0].size(), 2u);
  EXPECT_EQ(con.sounds[0][0].hz, 884);
  EXPECT_EQ(con.sounds[0][1].hz, 702);
  EXPECT_EQ(con.sounds[0][1].ticks, 1);
  tk.PlaySound(12);
  EXPECT_EQ(con.sounds.size(), 1u);
}

TEST_F(ToolkitTest, ShiftKeysReportHeldKeys) {
  con.keys_held = 0x40;
  std::array<std::int16_t, 8> f{};
  tk.ReadShiftKeys(f);
  // A held key is reported as -1 and one not held as 0.
  EXPECT_EQ(f[1], -1);
  EXPECT_EQ(f[0], 0);
}

}  // namespace
}  // namespace quirno

namespace quirno {
namespace {

// Ctrl+L is the terminal's repaint wherever a key is read, never a key itself.
TEST(RedrawKey, RepaintsAndIsNoKeyWhereverKeysAreRead) {
  HeadlessConsole con;
  Toolkit tk{con};
  tk.Start();
  // Both letters give the same control code, and each press repaints once before the read goes on
  // to x.
  con.Push(keys::Ctrl('L'));
  con.Push(keys::Ctrl('l'));
  con.Push(keys::Char('x'));
  EXPECT_EQ(tk.NextKey().key, keys::Char('x'));
  EXPECT_EQ(con.repaints, 2);

  con.Push(keys::Ctrl('L'));
  con.Push(keys::Char('y'));
  // The key is matched without regard to case and returned as it stands in the list.
  EXPECT_EQ(WaitForKey(tk, "YN|"), "Y");
  EXPECT_EQ(con.repaints, 3);

  // A typed ♀ (code 12 from the terminal's character set) is a character.
  con.Push(keys::Typed(12));
  // The code equals that of Ctrl+L, so the check for a repaint cannot go by the ASCII value alone.
  EXPECT_EQ(tk.NextKey().key.ascii, 12);
  EXPECT_EQ(con.repaints, 3);
}

}  // namespace
}  // namespace quirno
