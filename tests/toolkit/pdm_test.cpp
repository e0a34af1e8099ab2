#include "toolkit/pdm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/test_support.h"
#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

using test::GridDiff;
using test::RunUntilIdle;

constexpr std::uint8_t kShade = 176, kBack = 0x13;
constexpr int kBar = 4, kHelp = 24;
constexpr std::uint8_t kNormal = 0x30, kAccent = 0x34, kHighlight = 0x4F, kHot = 0x31, kBarHot = 0x34;

// Two menus shaped like the program's: File with separators at 5 and 8, Edit with one at 4.
MenuTables ProgramLikeTables() {
  MenuTables t;
  const std::vector<std::vector<std::string>> texts = {
      {},
      {"File", "Save Current File", "Open File", "Create New File", "Delete File", "-", "Header/Footer Configure",
       "BBS Data Configure", "-", "Quit"},
      {"Edit", "Header & Footer", "Bulletin Text", "File Info", "-", "View Bulletin", "Write Bulletin"},
  };
  for (std::size_t m = 1; m < texts.size(); ++m) {
    for (std::size_t i = 0; i < texts[m].size(); ++i) {
      t.text[m][i] = texts[m][i];
      t.hotPos[m][i] = texts[m][i] == "-" ? 0 : 1;
      if (texts[m][i] != "-") t.help[m][i] = "Help " + std::to_string(m) + "." + std::to_string(i);
    }
  }
  t.exitKeys = {std::string("\0\x44", 2), "\r"};
  return t;
}

class PdmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tk.InitScreenContext(ctx);
    tk.PrintAt(std::string(2000, static_cast<char>(kShade)), 1, 1, kBack);
    ctx.mode = 0;
    ctx.top = kBar;
    ctx.helpRow = kHelp;
    ctx.errorSound = 1;
    ctx.textAttr = kNormal;
    ctx.borderAttr = kAccent;
    ctx.shadowAttr = 1;
    before = con.Cells();
  }
  // One call with the selection to start from; false when it was still waiting for input.
  // A call stopped mid-way leaves its menu on the screen; the next one starts from the background.
  bool Run(int menu, int item) {
    if (stopped) Repaint();
    ctx.menu = static_cast<std::int16_t>(menu);
    ctx.item = static_cast<std::int16_t>(item);
    stopped = !RunUntilIdle([&] { PullDownMenu(pdm, tk, ctx, tables); });
    return !stopped;
  }
  void Repaint() {
    for (int r = 1; r <= Console::kRows; ++r) {
      for (int c = 1; c <= Console::kCols; ++c) {
        con.Put(r, c, before[static_cast<std::size_t>((r - 1) * Console::kCols + c - 1)]);
      }
    }
  }
  void Keys(std::initializer_list<KeyPress> keys) {
    for (const KeyPress& k : keys) con.Push(k);
  }
  std::uint8_t Ch(int r, int c) const { return con.Get(r, c).ch; }
  std::uint8_t At(int r, int c) const { return con.Get(r, c).attr; }
  bool Highlighted(int row, int left, int right) const {
    for (int c = left; c <= right; ++c) {
      if (At(row, c) != kHighlight) return false;
    }
    return true;
  }

  HeadlessConsole con;
  Toolkit tk{con};
  ScreenContext ctx;
  MenuSystem pdm;
  MenuTables tables = ProgramLikeTables();
  test::Grid before{};
  bool stopped = false;
};

TEST_F(PdmTest, BarAndFileDropDownLayout) {
  EXPECT_FALSE(Run(1, 1));
  // The bar: blanks across the row, " File " highlighted at 2-7, " Edit " at 8-13 with its hot E.
  EXPECT_EQ(con.Text(kBar, 1, 14), "  File  Edit  ");
  EXPECT_EQ(At(kBar, 1), kNormal);
  EXPECT_EQ(At(kBar, 80), kNormal);
  for (int c = 2; c <= 7; ++c) EXPECT_EQ(At(kBar, c), kHighlight) << c;
  EXPECT_EQ(At(kBar, 8), kNormal);
  EXPECT_EQ(At(kBar, 9), kBarHot);
  EXPECT_EQ(At(kBar, 10), kNormal);
  EXPECT_EQ(At(kBar, 14), kNormal);

  // The box: width of "Header/Footer Configure" + 4 = 27, from column 1, rows 5-15 for 9 items.
  EXPECT_EQ(Ch(5, 1), 218);
  EXPECT_EQ(Ch(5, 27), 191);
  EXPECT_EQ(Ch(15, 1), 192);
  EXPECT_EQ(Ch(15, 27), 217);
  EXPECT_EQ(At(5, 1), kAccent);
  EXPECT_EQ(con.Text(6, 2, 25), " Save Current File       ");
  EXPECT_TRUE(Highlighted(6, 2, 26));
  EXPECT_EQ(con.Text(7, 2, 25), " Open File               ");
  EXPECT_EQ(At(7, 2), kNormal);
  EXPECT_EQ(At(7, 3), kHot);
  EXPECT_EQ(At(7, 4), kNormal);
  // Separators join the borders.
  EXPECT_EQ(Ch(10, 1), 195);
  EXPECT_EQ(Ch(10, 2), 196);
  EXPECT_EQ(Ch(10, 27), 180);
  EXPECT_EQ(At(10, 14), kAccent);
  EXPECT_EQ(con.Text(14, 2, 6), " Quit ");
  // Shadow in attribute 1: the row below from column 3, and columns 28-29 from row 6.
  EXPECT_EQ(At(16, 2), kBack);
  EXPECT_EQ(At(16, 3), 1);
  EXPECT_EQ(At(16, 29), 1);
  EXPECT_EQ(At(6, 28), 1);
  EXPECT_EQ(At(5, 28), kBack);
  EXPECT_EQ(Ch(16, 3), kShade);
  // The help line of the highlighted item, padded across the row.
  EXPECT_EQ(con.RowText(kHelp), " Help 1.1" + std::string(71, ' '));
  EXPECT_EQ(At(kHelp, 80), kNormal);
  EXPECT_EQ(con.RowText(25), std::string(80, static_cast<char>(kShade)));
}

TEST_F(PdmTest, EditDropDownSitsUnderItsTitle) {
  EXPECT_FALSE(Run(2, 1));
  EXPECT_EQ(Ch(5, 7), 218);   // title column 9 - 2
  EXPECT_EQ(Ch(5, 25), 191);  // "Header & Footer" + 4 = 19 wide
  EXPECT_TRUE(Highlighted(kBar, 8, 13));
  EXPECT_EQ(At(kBar, 3), kBarHot);
}

TEST_F(PdmTest, TenItemsMakeABoxFromRow5To16AndATrailingSeparatorIsDropped) {
  for (std::size_t i = 1; i <= 10; ++i) tables.text[2][i] = "Item " + std::to_string(i % 10);
  EXPECT_FALSE(Run(2, 10));
  EXPECT_EQ(Ch(5, 7), 218);
  EXPECT_EQ(Ch(16, 7), 192);
  EXPECT_EQ(con.Text(6, 8, 7), " Item 1");
  EXPECT_EQ(con.Text(15, 8, 7), " Item 0");
  EXPECT_TRUE(Highlighted(15, 8, 15));

  tables.text[2][10] = "-";
  EXPECT_FALSE(Run(2, 9));
  EXPECT_EQ(Ch(15, 7), 192);  // nine items, the box ends a row earlier
}

struct StepCase {
  int item;
  std::vector<KeyPress> keys;
  int chosen;
};

TEST_F(PdmTest, UpAndDownWrapAndStepOverSeparators) {
  const StepCase cases[] = {
      {1, {keys::Ext(Scan::Up)}, 9},
      {9, {keys::Ext(Scan::Down)}, 1},
      {4, {keys::Ext(Scan::Down)}, 6},
      {6, {keys::Ext(Scan::Up)}, 4},
      {7, {keys::Ext(Scan::Down)}, 9},
      {9, {keys::Ext(Scan::Up)}, 7},
      // Home and PgDn mean nothing here.
      {2, {keys::Ext(Scan::Home), keys::Ext(Scan::PgDn), keys::Ext(Scan::Down)}, 3},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.item);
    for (const KeyPress& k : c.keys) con.Push(k);
    con.Push(keys::kEnter);
    ASSERT_TRUE(Run(1, c.item));
    EXPECT_EQ(ctx.menu, 1);
    EXPECT_EQ(ctx.item, c.chosen);
    EXPECT_EQ(ctx.scanCode, 28);
    EXPECT_EQ(ctx.asciiCode, 13);
  }
}

struct HotCase {
  int menu;
  KeyPress key;
  int item;
  int scan, ascii;
};

TEST_F(PdmTest, HotLettersChooseAtOnceWithOrWithoutAlt) {
  const HotCase cases[] = {
      {1, keys::Char('q'), 9, 16, 'Q'}, {1, keys::Alt('Q'), 9, 16, 0}, {1, keys::Char('B'), 7, 48, 'B'},
      {2, keys::Char('v'), 5, 47, 'V'}, {2, keys::Alt('w'), 6, 17, 0},
  };
  for (const HotCase& c : cases) {
    SCOPED_TRACE(c.item);
    con.Push(c.key);
    ASSERT_TRUE(Run(c.menu, 1));
    EXPECT_EQ(ctx.menu, c.menu);
    EXPECT_EQ(ctx.item, c.item);
    EXPECT_EQ(ctx.scanCode, c.scan);
    EXPECT_EQ(ctx.asciiCode, c.ascii);
    EXPECT_EQ(GridDiff(before, con.Cells()), "");  // mode 0 puts the screen back
  }
  EXPECT_EQ(tk.RegionCount(), 0u);
  EXPECT_TRUE(con.sounds.empty());
}

TEST_F(PdmTest, ErrorSignalForInvalidKeysAndDisabledItems) {
  tables.disabled[1][2] = 1;
  Keys({keys::Char('x'), keys::Char('o'), keys::Ext(Scan::Down), keys::kEnter});
  EXPECT_FALSE(Run(1, 1));
  ASSERT_EQ(con.sounds.size(), 3u);     // x, the disabled item's O, and Enter on it
  ASSERT_EQ(con.sounds[0].size(), 2u);  // effect 11: 884 Hz, then 702 Hz
  EXPECT_EQ(con.sounds[0][0].hz, 884);
  EXPECT_EQ(con.sounds[0][1].hz, 702);
  // The disabled item is drawn in disabledAttr under the highlight, its hot letter uncoloured.
  EXPECT_EQ(At(7, 2), ctx.disabledHighlightAttr);
  EXPECT_EQ(At(7, 3), ctx.disabledHighlightAttr);

  con.sounds.clear();
  ctx.errorSound = 0;
  con.Push(keys::Char('x'));
  con.Push(keys::Char('Q'));
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(ctx.item, 9);
  EXPECT_TRUE(con.sounds.empty());
}

TEST_F(PdmTest, ChooseRunsOnTheEntriesAndHandsBackTheCommand) {
  // A third menu, entries out of order, a disabled item: the table is the caller's as it stands.
  const MenuEntry entries[] = {
      {.menu = 3, .entry = 1, .text = "Cut", .hotPos = 1, .help = "Cut it", .command = 31},
      {.menu = 1, .entry = 0, .text = "File", .hotPos = 1, .command = 10},
      {.menu = 1, .entry = 1, .text = "Open", .hotPos = 1, .command = 11},
      {.menu = 2, .entry = 0, .text = "Edit", .hotPos = 1},
      {.menu = 2, .entry = 1, .text = "Undo", .hotPos = 1, .command = 21, .disabled = true},
      {.menu = 3, .entry = 0, .text = "Tools", .hotPos = 1},
      {.menu = 3, .entry = 2, .text = "Paste", .hotPos = 1, .help = "Paste it", .command = 32},
  };
  const KeyPress exitKeys[] = {keys::Ext(Scan::F10)};
  const MenuLook look{.barRow = kBar,
                      .helpRow = kHelp,
                      .errorSound = 1,
                      .box = {.style = 1, .border = kAccent, .fill = kNormal, .shadow = 1},
                      .notice = {}};
  MenuChoice choice;
  // Right twice opens Tools at Cut; Enter chooses it.
  Keys({keys::Ext(Scan::Right), keys::Ext(Scan::Right), keys::kEnter});
  ASSERT_TRUE(RunUntilIdle([&] { choice = pdm.Choose(tk, entries, exitKeys, look, 1, 1); }));
  EXPECT_EQ(choice.menu, 3);
  EXPECT_EQ(choice.item, 1);
  EXPECT_EQ(choice.command, 31);
  EXPECT_FALSE(choice.cancelled);
  EXPECT_EQ(GridDiff(before, con.Cells()), "");
  EXPECT_EQ(tk.RegionCount(), 0u);

  // The bar's third title, the help line of the highlighted item.
  Keys({keys::Ext(Scan::Down)});
  EXPECT_FALSE(RunUntilIdle([&] { choice = pdm.Choose(tk, entries, exitKeys, look, 3, 1); }));
  EXPECT_EQ(con.Text(kBar, 1, 21), "  File  Edit  Tools  ");
  EXPECT_EQ(con.RowText(kHelp).substr(0, 10), " Paste it ");
  Repaint();

  // The disabled Undo's hot letter sounds the error signal; an exit key hands back the highlighted entry.
  con.sounds.clear();
  Keys({keys::Char('u'), keys::Ext(Scan::Left), keys::Ext(Scan::F10)});
  ASSERT_TRUE(RunUntilIdle([&] { choice = pdm.Choose(tk, entries, exitKeys, look, 2, 1); }));
  EXPECT_EQ(con.sounds.size(), 1u);
  EXPECT_EQ(choice.menu, 1);
  EXPECT_EQ(choice.item, 1);
  EXPECT_EQ(choice.scan, Code(Scan::F10));
  EXPECT_EQ(choice.command, 11);
}

TEST_F(PdmTest, EscapeClosesTheDropDownThenEndsTheCall) {
  con.Push(keys::kEscape);
  EXPECT_FALSE(Run(1, 3));
  // The box and its shadow are gone; File stays highlighted with its help line.
  for (int r = 5; r <= 23; ++r) EXPECT_EQ(con.RowText(r), std::string(80, static_cast<char>(kShade))) << r;
  EXPECT_EQ(At(16, 29), kBack);
  EXPECT_TRUE(Highlighted(kBar, 2, 7));
  EXPECT_EQ(con.RowText(kHelp).substr(0, 10), " Help 1.0 ");

  Keys({keys::kEscape, keys::kEscape});
  ASSERT_TRUE(Run(1, 3));
  EXPECT_EQ(ctx.scanCode, 1);
  EXPECT_EQ(ctx.asciiCode, 27);
  EXPECT_EQ(ctx.menu, 1);
  EXPECT_EQ(ctx.item, 0);
  EXPECT_EQ(GridDiff(before, con.Cells()), "");
}

TEST_F(PdmTest, ExitKeysEndTheCallWithTheCurrentSelection) {
  con.Push(keys::Ext(Scan::F10));
  ASSERT_TRUE(Run(2, 3));
  EXPECT_EQ(ctx.menu, 2);
  EXPECT_EQ(ctx.item, 3);
  EXPECT_EQ(ctx.scanCode, 68);
  EXPECT_EQ(ctx.asciiCode, 0);

  Keys({keys::kEscape, keys::Ext(Scan::F10)});
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(ctx.menu, 1);
  EXPECT_EQ(ctx.item, 0);
  EXPECT_EQ(ctx.scanCode, 68);
}

TEST_F(PdmTest, LeftAndRightMoveBetweenMenusAndWrap) {
  con.Push(keys::Ext(Scan::Right));
  EXPECT_FALSE(Run(1, 3));
  EXPECT_EQ(Ch(5, 7), 218);                                                  // Edit's box
  EXPECT_TRUE(Highlighted(6, 8, 24));                                        // at its first item
  EXPECT_EQ(con.Text(10, 1, 6), std::string(6, static_cast<char>(kShade)));  // File's box is gone
  EXPECT_EQ(At(kBar, 2), kNormal);

  Keys({keys::Ext(Scan::Left), keys::Ext(Scan::Down), keys::kEnter});
  ASSERT_TRUE(Run(1, 3));
  EXPECT_EQ(ctx.menu, 2);
  EXPECT_EQ(ctx.item, 2);
}

TEST_F(PdmTest, BarOnlyEnterOrDownOpensAtItem1) {
  for (KeyPress k : {keys::kEnter, keys::Ext(Scan::Down)}) {
    Keys({k, keys::kEnter});
    ASSERT_TRUE(Run(2, 0));
    EXPECT_EQ(ctx.menu, 2);
    EXPECT_EQ(ctx.item, 1);
  }
}

TEST_F(PdmTest, HotLetterOnTheBarOpensThatMenu) {
  // Right after a call that starts on the bar, the drop-down opens with nothing highlighted;
  // Enter then highlights item 1 instead of handing back item 0.
  Keys({keys::Char('f')});
  EXPECT_FALSE(Run(2, 0));
  EXPECT_EQ(Ch(5, 1), 218);
  EXPECT_EQ(At(6, 2), kNormal);
  EXPECT_TRUE(Highlighted(kBar, 2, 7));
  EXPECT_EQ(con.RowText(kHelp).substr(0, 10), " Help 1.0 ");

  // Escape closes it even with nothing highlighted.
  Keys({keys::Char('f'), keys::kEscape});
  EXPECT_FALSE(Run(2, 0));
  EXPECT_EQ(Ch(5, 1), kShade);
  EXPECT_EQ(Ch(6, 1), kShade);

  Keys({keys::Char('f'), keys::kEnter, keys::kEnter});
  ASSERT_TRUE(Run(2, 0));
  EXPECT_EQ(ctx.menu, 1);
  EXPECT_EQ(ctx.item, 1);

  // After the first change of menu with a drop-down open it opens at item 1.
  Keys({keys::kEscape, keys::Char('E'), keys::kEnter});
  ASSERT_TRUE(Run(1, 3));
  EXPECT_EQ(ctx.menu, 2);
  EXPECT_EQ(ctx.item, 1);
}

TEST_F(PdmTest, DragFromATitleDownTheDropDownAndRelease) {
  con.Push(MouseState{1, kBar, 10});  // press on Edit
  con.Push(MouseState{1, 6, 12});     // drag over Header & Footer
  con.Push(MouseState{1, 7, 12});     // and Bulletin Text
  EXPECT_FALSE(Run(1, 1));
  EXPECT_EQ(Ch(5, 7), 218);
  EXPECT_TRUE(Highlighted(kBar, 8, 13));
  EXPECT_EQ(At(6, 8), kNormal);
  EXPECT_TRUE(Highlighted(7, 8, 24));
  EXPECT_EQ(con.RowText(kHelp).substr(0, 10), " Help 2.2 ");

  con.Push(MouseState{1, kBar, 10});
  con.Push(MouseState{1, 7, 12});
  con.Push(MouseState{0, 7, 12});
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(ctx.menu, 2);
  EXPECT_EQ(ctx.item, 2);
  EXPECT_EQ(ctx.scanCode, 28);
  EXPECT_EQ(ctx.asciiCode, 13);
}

TEST_F(PdmTest, ClickOnATitleOpensItAndReleaseHighlightsItem1) {
  con.Click(kBar, 10);  // Edit, the current title, from the bar
  EXPECT_FALSE(Run(2, 0));
  EXPECT_EQ(Ch(5, 7), 218);
  EXPECT_TRUE(Highlighted(6, 8, 24));

  con.Click(kBar, 2);  // File's left blank
  EXPECT_FALSE(Run(2, 0));
  EXPECT_EQ(Ch(5, 1), 218);
  EXPECT_TRUE(Highlighted(6, 2, 26));
}

TEST_F(PdmTest, ClickOnAnItemBelowASeparatorChoosesIt) {
  con.Click(14, 5);  // Quit
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(ctx.item, 9);
  EXPECT_EQ(ctx.scanCode, 28);
}

TEST_F(PdmTest, ClickOutsideWithTheDropDownOpen) {
  con.Push(MouseState{1, 20, 60});
  EXPECT_FALSE(Run(1, 3));
  EXPECT_EQ(Ch(5, 1), 218);      // stays open
  EXPECT_EQ(At(8, 2), kNormal);  // without a highlight
  for (int r = 6; r <= 14; ++r) EXPECT_NE(At(r, 5), kHighlight) << r;

  con.Click(20, 60);
  EXPECT_FALSE(Run(1, 3));
  EXPECT_TRUE(Highlighted(6, 2, 26));  // releasing highlights item 1

  // With clickOutsideExits the release ends the call.
  ctx.clickOutsideExits = 1;
  con.Click(20, 60);
  ASSERT_TRUE(Run(1, 3));
  EXPECT_EQ(ctx.leftButton, 1);
  EXPECT_EQ(ctx.item, 0);
  EXPECT_NE(ctx.scanCode, 1);
}

TEST_F(PdmTest, ClickOutsideTheBarWithoutADropDownCancels) {
  con.Push(MouseState{1, 20, 60});
  ASSERT_TRUE(Run(1, 0));
  EXPECT_EQ(ctx.scanCode, 1);
  EXPECT_EQ(ctx.asciiCode, 27);
  EXPECT_EQ(ctx.leftButton, 1);
  EXPECT_EQ(ctx.item, 0);
  EXPECT_EQ(GridDiff(before, con.Cells()), "");
}

TEST_F(PdmTest, RightButtonClosesTheDropDownThenCancelsWithTheEscapeCodes) {
  ctx.escapeScan = 9;
  ctx.escapeAscii = 5;
  con.Click(12, 40, 2);
  con.Click(12, 40, 2);
  ASSERT_TRUE(Run(1, 2));
  EXPECT_EQ(ctx.scanCode, 9);
  EXPECT_EQ(ctx.asciiCode, 5);
  EXPECT_EQ(ctx.item, 0);
}

TEST_F(PdmTest, NoHelpLineWithHelpRow0) {
  ctx.helpRow = 0;
  Keys({keys::Ext(Scan::Down), keys::kEscape});
  EXPECT_FALSE(Run(1, 1));
  EXPECT_EQ(con.RowText(kHelp), std::string(80, static_cast<char>(kShade)));
  EXPECT_EQ(con.RowText(25), std::string(80, static_cast<char>(kShade)));
}

TEST_F(PdmTest, KeptMenuModes) {
  // -3 initialises, shows the caller's selection and returns without reading input.
  ctx.mode = -3;
  ASSERT_TRUE(Run(1, 1));
  EXPECT_TRUE(pdm.Initialised());
  EXPECT_TRUE(Highlighted(6, 2, 26));
  // A changed item is redrawn, still without waiting.
  ASSERT_TRUE(Run(1, 3));
  EXPECT_EQ(At(6, 2), kNormal);
  EXPECT_TRUE(Highlighted(8, 2, 26));
  EXPECT_EQ(ctx.item, 3);
  // A changed menu opens its drop-down.
  ASSERT_TRUE(Run(2, 3));
  EXPECT_EQ(Ch(5, 7), 218);
  EXPECT_TRUE(Highlighted(8, 8, 24));
  // -2 goes on from there and leaves the menu on the screen.
  ctx.mode = -2;
  Keys({keys::Ext(Scan::Down), keys::kEnter});
  ASSERT_TRUE(Run(2, 3));
  EXPECT_EQ(ctx.item, 5);
  EXPECT_TRUE(Highlighted(10, 8, 24));
  EXPECT_EQ(tk.RegionCount(), 2u);
  // -4 puts the screen back and releases the saves.
  ctx.mode = -4;
  ASSERT_TRUE(Run(2, 5));
  EXPECT_EQ(GridDiff(before, con.Cells()), "");
  EXPECT_EQ(tk.RegionCount(), 0u);
  EXPECT_FALSE(pdm.Initialised());
}

TEST_F(PdmTest, DrawOnlyAndForgetModes) {
  ctx.mode = -1;
  ASSERT_TRUE(Run(2, 2));
  EXPECT_TRUE(Highlighted(7, 8, 24));
  EXPECT_EQ(tk.RegionCount(), 0u);
  EXPECT_FALSE(pdm.Initialised());

  tk.PrintAt(std::string(2000, static_cast<char>(kShade)), 1, 1, kBack);
  ctx.mode = -2;
  con.Push(keys::kEnter);
  ASSERT_TRUE(Run(1, 1));
  ctx.mode = -5;
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(tk.RegionCount(), 0u);
  EXPECT_EQ(Ch(5, 1), 218);  // left on the screen
}

TEST_F(PdmTest, ShadowOnTheLeftIsPutBackWhenTheDropDownCloses) {
  ctx.shadowPosition = 1;
  Keys({keys::kEscape});
  EXPECT_FALSE(Run(2, 1));
  for (int r = 5; r <= 23; ++r) EXPECT_EQ(con.RowText(r), std::string(80, static_cast<char>(kShade))) << r;
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(At(16, c), kBack) << c;
}

TEST_F(PdmTest, ShadowAboveKeepsTheBar) {
  ctx.shadowPosition = 3;
  Keys({keys::Ext(Scan::Right)});
  EXPECT_FALSE(Run(2, 1));
  EXPECT_EQ(con.Text(kBar, 1, 14), "  File  Edit  ");
  EXPECT_TRUE(Highlighted(kBar, 2, 7));
  EXPECT_EQ(At(kBar, 9), kBarHot);
  EXPECT_EQ(At(kBar, 13), kNormal);
}

TEST_F(PdmTest, FailedSaveReturnsAtOnceWithNothingDrawn) {
  tk.SetRegionBudget(100);
  ASSERT_TRUE(Run(1, 1));
  EXPECT_EQ(ctx.scanCode, 1);
  EXPECT_EQ(ctx.item, 0);
  EXPECT_EQ(GridDiff(before, con.Cells()), "");
  EXPECT_EQ(tk.RegionCount(), 0u);
}

TEST(HotKeyScanCodes, MapCharactersToTheirKeys) {
  EXPECT_EQ(HotKeyScanCode('0'), 11);
  EXPECT_EQ(HotKeyScanCode('1'), 2);
  EXPECT_EQ(HotKeyScanCode(':'), 39);
  EXPECT_EQ(HotKeyScanCode('@'), 88);
  EXPECT_EQ(HotKeyScanCode('a'), 30);
  EXPECT_EQ(HotKeyScanCode('Z'), 44);
  EXPECT_EQ(HotKeyScanCode('-'), 0);
  // Every letter matches what the keyboard reports for it.
  for (std::uint8_t c = 'a'; c <= 'z'; ++c) EXPECT_EQ(HotKeyScanCode(c), keys::ScanOfChar(c)) << c;
}

}  // namespace
}  // namespace quirno
