#include "output/design_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/bulletin_commands.h"
#include "core/config_file.h"
#include "core/design_commands.h"
#include "core/file_commands.h"
#include "domain/bulletin_writer.h"
#include "domain/program_config.h"
#include "output/preview.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using BF = BulletinForm;
constexpr std::uint8_t kNormal = 0x30, kAccent = 0x34, kEditing = 0x40;
const KeyPress kUp = keys::Ext(Scan::Up), kDown = keys::Ext(Scan::Down), kF10 = keys::Ext(Scan::F10);
const KeyPress kEnter = keys::kEnter, kEscape = keys::kEscape, kBackspace = keys::kBackspace;

std::string Rep(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }
std::string Rep(int n, std::uint8_t c) { return Rep(n, static_cast<char>(c)); }

std::string FormBytes(const BulletinForm& f) { return std::string(f.Bytes().begin(), f.Bytes().end()); }

// A bulletin whose sixteen style numbers all differ, so every value shows where it belongs.
BulletinForm DistinctForm() {
  BulletinForm f;
  f.SetHeaderText("Welcome");
  f.SetFooterText("Bye");
  f.SetBoxColor(11);
  f.SetBoxBackground(2);
  f.SetBoxType(3);
  f.SetHeaderTextColor(14);
  f.SetHeaderTextBackground(5);
  f.SetTextPosition(0);
  f.SetHeaderFillColor(13);
  f.SetHeaderFillBackground(6);
  f.SetHeaderFillChar(177);
  f.SetFooterTextColor(12);
  f.SetFooterTextBackground(1);
  f.SetFooterFillColor(10);
  f.SetFooterFillBackground(4);
  f.SetFooterFillChar(196);
  f.SetBodyTextBackground(7);
  f.SetBodyTextColor(15);
  f.SetScreenFlags(BulletinForm::kClearStartScreen | BulletinForm::kAbortableScreen);
  f.SetLineCount(1);
  f.SetBodyLine(1, "Body line");
  f.SetBulletinName("NEWS");
  f.SetBulletinPath("OUT");
  f.SetBulletinDescription("News of the week");
  return f;
}

class DesignScreens : public testing::Test {
 protected:
  DesignScreens() {
    p().tk.Start();
    p().config = ProgramConfig::Defaults();
    p().current = DistinctForm();
    // Something to be put back when the screen closes.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) con().Put(r, c, Cell{176, 0x13});
    }
  }

  Program& p() { return s.p(); }
  HeadlessConsole& con() { return s.console; }
  void Keys(std::initializer_list<KeyPress> keys) {
    for (const KeyPress& k : keys) con().Push(k);
  }
  void Keys(int times, KeyPress k) {
    for (int i = 0; i < times; ++i) con().Push(k);
  }
  // Runs the screen until it returns (true) or waits for more keys (false).
  bool HeaderFooter() {
    return test::RunUntilIdle([&] { CmdHeaderFooter(p()); });
  }
  bool Configure() {
    return test::RunUntilIdle([&] { CmdHeaderFooterConfigure(p()); });
  }
  bool BbsData() {
    return test::RunUntilIdle([&] { CmdBbsDataConfigure(p()); });
  }

  // Characters and one attribute of a run of cells.
  void ExpectCells(int row, int col, std::string_view text, std::uint8_t attr) {
    EXPECT_EQ(con().Text(row, col, static_cast<int>(text.size())), text) << "at " << row << "," << col;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      ASSERT_EQ(con().Get(row, col + i).attr, attr) << "attribute at " << row << "," << col + i;
    }
  }
  int RowsContaining(std::string_view text) {
    int n = 0;
    for (int r = 1; r <= 25; ++r) n += con().RowText(r).find(text) != std::string::npos;
    return n;
  }
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(con().CursorRow(), row);
    EXPECT_EQ(con().CursorCol(), col);
  }

  test::Session s;
};

// --- header and footer screen

TEST_F(DesignScreens, HeaderFooterOpensWithValuesPreviewAndHints) {
  EXPECT_FALSE(HeaderFooter());
  // Labels come from the stored image.
  ExpectCells(5, 1, "Header Text:", kNormal);
  ExpectCells(22, 1, "Clear Start Screen:", kNormal);
  ExpectCells(23, 1, Rep(80, std::uint8_t{196}), kAccent);
  // The header text is being edited; the other values are in the normal colour.
  ExpectCells(6, 1, "Welcome" + Rep(60, ' '), kEditing);
  ExpectCursor(6, 1);
  ExpectCells(14, 1, "Bye" + Rep(74, ' '), kNormal);
  struct Shown {
    int row, col;
    std::string_view text;
  };
  for (const Shown& v : std::initializer_list<Shown>{{7, 22, "11"},
                                                     {8, 22, " 2"},
                                                     {9, 21, "  3"},
                                                     {7, 45, "14"},
                                                     {8, 45, " 5"},
                                                     {9, 46, "0"},
                                                     {7, 68, "13"},
                                                     {8, 68, " 6"},
                                                     {9, 67, "177"},
                                                     {15, 21, "12"},
                                                     {16, 21, " 1"},
                                                     {15, 46, "10"},
                                                     {16, 46, " 4"},
                                                     {15, 67, "196"},
                                                     {20, 21, " 7"},
                                                     {20, 46, "15"},
                                                     {22, 22, "Y"},
                                                     {22, 47, "N"},
                                                     {22, 69, "Y"}}) {
    ExpectCells(v.row, v.col, v.text, kNormal);
  }
  ExpectCells(24, 20, "ESC)ape to EXIT without making any changes.", kAccent);
  ExpectCells(25, 25, "F10 to EXIT and SAVE all changes.", kAccent);

  // Preview: box type 3 in 11 on 2, title on the left after 4 fill characters.
  const std::uint8_t box = 0x2B;
  ExpectCells(2, 1, "\xD5" + Rep(77, std::uint8_t{205}) + "\xB8", box);
  ExpectCells(3, 1, "\xB3", box);
  ExpectCells(3, 79, "\xB3", box);
  ExpectCells(4, 1, "\xD4" + Rep(77, std::uint8_t{205}) + "\xBE", box);
  ExpectCells(3, 2, Rep(4, std::uint8_t{177}), 0x6D);
  ExpectCells(3, 6, " Welcome ", 0x5E);
  ExpectCells(3, 15, Rep(64, std::uint8_t{177}), 0x6D);
  ExpectCells(2, 80, " ", kNormal);
  // Footer: " Bye " centred over 79 columns, 37 fill characters each side.
  ExpectCells(12, 1, Rep(37, std::uint8_t{196}), 0x4A);
  ExpectCells(12, 38, " Bye ", 0x1C);
  ExpectCells(12, 43, Rep(37, std::uint8_t{196}), 0x4A);
  ExpectCells(19, 1, "Test Sample" + Rep(68, ' '), 0x7F);
}

TEST_F(DesignScreens, EscapePutsTheScreenBackAndWritesNothing) {
  const auto before = con().Cells();
  Keys({kEscape});
  EXPECT_TRUE(HeaderFooter());
  EXPECT_EQ(test::GridDiff(before, con().Cells()), "");
  EXPECT_EQ(p().current, DistinctForm());
  Keys({kEscape});
  EXPECT_TRUE(BbsData());
  EXPECT_EQ(test::GridDiff(before, con().Cells()), "");
  EXPECT_EQ(p().config, ProgramConfig::Defaults());
  EXPECT_TRUE(s.dir.Names().empty());
}

// Where the editor of each field sits: text and Y/N fields put the cursor on
// their first column, numbers on their last.
constexpr std::array<std::array<int, 2>, 21> kEditCursor{{
    {6, 1},   {7, 23},  {8, 23},  {9, 23},  {7, 46},  {8, 46},  {9, 46},  {7, 69},  {8, 69},  {9, 69},  {14, 1},
    {15, 22}, {16, 22}, {15, 47}, {16, 47}, {15, 69}, {20, 22}, {20, 47}, {22, 22}, {22, 47}, {22, 69},
}};

TEST_F(DesignScreens, DownVisitsTheFieldsInOrder) {
  for (int i = 0; i < 21; ++i) {
    test::Session fresh;
    fresh.p().tk.Start();
    fresh.p().current = DistinctForm();
    for (int k = 0; k < i; ++k) fresh.console.Push(k % 2 ? kDown : kEnter);
    EXPECT_FALSE(test::RunUntilIdle([&] { CmdHeaderFooter(fresh.p()); }));
    EXPECT_EQ(fresh.console.CursorRow(), kEditCursor[static_cast<std::size_t>(i)][0]) << "field " << i;
    EXPECT_EQ(fresh.console.CursorCol(), kEditCursor[static_cast<std::size_t>(i)][1]) << "field " << i;
    EXPECT_EQ(fresh.console.Get(fresh.console.CursorRow(), fresh.console.CursorCol()).attr, kEditing);
  }
}

TEST_F(DesignScreens, UpAndDownWrapAround) {
  struct Case {
    std::initializer_list<KeyPress> keys;
    int row, col;
  };
  const Case cases[] = {
      {{kUp}, 22, 69},       // header text -> Abortable Screen
      {{kUp, kDown}, 6, 1},  // and back
      {{kUp, kEnter}, 6, 1}, {{kUp, kUp}, 22, 47}, {{kDown, kUp, kUp}, 22, 69},
  };
  for (const Case& c : cases) {
    test::Session fresh;
    fresh.p().tk.Start();
    fresh.p().current = DistinctForm();
    for (const KeyPress& k : c.keys) fresh.console.Push(k);
    EXPECT_FALSE(test::RunUntilIdle([&] { CmdHeaderFooter(fresh.p()); }));
    EXPECT_EQ(fresh.console.CursorRow(), c.row);
    EXPECT_EQ(fresh.console.CursorCol(), c.col);
  }
}

TEST_F(DesignScreens, CentredTitlesRoundHalvesToEven) {
  p().current.SetHeaderText("Hi");
  p().current.SetTextPosition(1);
  p().current.SetFooterText("");
  EXPECT_FALSE(HeaderFooter());
  // 77 - 4 = 73: 36 before, 37 after.
  ExpectCells(3, 2, Rep(36, std::uint8_t{177}), 0x6D);
  ExpectCells(3, 38, " Hi ", 0x5E);
  ExpectCells(3, 42, Rep(37, std::uint8_t{177}), 0x6D);
  // An all-blank footer: a title of two blanks, 38 before and 39 after.
  ExpectCells(12, 1, Rep(38, std::uint8_t{196}), 0x4A);
  ExpectCells(12, 39, "  ", 0x1C);
  ExpectCells(12, 41, Rep(39, std::uint8_t{196}), 0x4A);
}

TEST_F(DesignScreens, PreviewShowsEveryBoxType) {
  struct Case {
    int type;
    std::uint8_t topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
  };
  const Case cases[] = {
      {0, 32, 32, 32, 32, 32, 32, 32, 32},          {1, 218, 196, 191, 179, 179, 192, 196, 217},
      {2, 201, 205, 187, 186, 186, 200, 205, 188},  {5, 219, 223, 219, 221, 222, 219, 220, 219},
      {6, 220, 220, 220, 221, 222, 223, 223, 223},  {7, 219, 223, 219, 219, 219, 219, 220, 219},
      {65, 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'},
  };
  for (const Case& c : cases) {
    test::Session fresh;
    fresh.p().tk.Start();
    fresh.p().current = DistinctForm();
    fresh.p().current.SetBoxType(static_cast<std::int16_t>(c.type));
    EXPECT_FALSE(test::RunUntilIdle([&] { CmdHeaderFooter(fresh.p()); }));
    const Cell expected[] = {{c.topLeft, 0x2B}, {c.top, 0x2B},        {c.topRight, 0x2B}, {c.left, 0x2B},
                             {c.right, 0x2B},   {c.bottomLeft, 0x2B}, {c.bottom, 0x2B},   {c.bottomRight, 0x2B}};
    const Cell got[] = {fresh.console.Get(2, 1),  fresh.console.Get(2, 40), fresh.console.Get(2, 79),
                        fresh.console.Get(3, 1),  fresh.console.Get(3, 79), fresh.console.Get(4, 1),
                        fresh.console.Get(4, 40), fresh.console.Get(4, 79)};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << "box type " << c.type << " cell " << i;
  }
}

TEST_F(DesignScreens, PreviewFollowsAFieldOnceItIsLeft) {
  // Box type 3 -> 5: Backspace clears the 3, then 5. Not redrawn while the field is open.
  Keys(3, kDown);
  Keys({kBackspace, keys::Char('5')});
  EXPECT_FALSE(HeaderFooter());
  EXPECT_EQ(con().Get(2, 1).ch, 213);
  EXPECT_EQ(p().current.BoxType(), 3);
  // Leaving it stores the value and redraws the box.
  Keys(3, kDown);
  Keys({kBackspace, keys::Char('5'), kDown});
  EXPECT_FALSE(HeaderFooter());
  EXPECT_EQ(p().current.BoxType(), 5);
  EXPECT_EQ(con().Get(2, 1).ch, 219);
  EXPECT_EQ(con().Get(2, 2).ch, 223);
}

TEST_F(DesignScreens, PreviewColoursFollowTheAttributeRules) {
  p().current.SetHeaderTextColor(16);      // blinking black
  p().current.SetHeaderTextBackground(8);  // shows as 0
  p().current.SetBodyTextColor(0);
  p().current.SetBodyTextBackground(0);  // black on black, not the old colour
  EXPECT_FALSE(HeaderFooter());
  ExpectCells(3, 6, " Welcome ", 0x80);
  ExpectCells(19, 1, "Test Sample", 0x00);
}

// "ESC)ape to EXIT without making any changes.": the bulletin is as it was
// when the screen opened, and a later Write Bulletin writes the old look.
TEST_F(DesignScreens, EscapePutsTheBulletinBackAsItWasOpened) {
  const BulletinForm opened = p().current;
  Keys({keys::Alt('D')});
  con().Type("Hello");
  Keys({kDown, kBackspace, kBackspace, keys::Char('9'), kDown, kEscape});
  EXPECT_TRUE(HeaderFooter());
  EXPECT_EQ(p().current, opened);
  EXPECT_TRUE(s.dir.Names().empty());

  std::filesystem::create_directory(s.dir.path() / "OUT");
  EXPECT_TRUE(test::RunUntilIdle([&] { CmdWriteBulletin(p()); }));
  const std::string bbs = s.dir.Read("OUT/NEWS.BBS");
  EXPECT_EQ(bbs.find(" Hello "), std::string::npos) << bbs;
  EXPECT_NE(bbs.find(" Welcome "), std::string::npos) << bbs;
}

TEST_F(DesignScreens, CharacterCodesOutside0To255NeverLeaveTheField) {
  // Box type 3 -> 300 (Backspace, 3, 0, 0), then each key that leaves a field unchecked.
  auto typeBoxType300 = [&] {
    Keys(3, kDown);
    Keys({kBackspace, keys::Char('3'), keys::Char('0'), keys::Char('0')});
  };
  for (const KeyPress& leave : {kDown, kUp, kF10}) {
    const int bells = con().bells;
    typeBoxType300();
    Keys({leave});
    EXPECT_FALSE(HeaderFooter());
    EXPECT_EQ(con().bells, bells + 1);
    ExpectCursor(9, 23);
    ExpectCells(9, 21, "300", kEditing);
    EXPECT_EQ(p().current.BoxType(), 3);
    EXPECT_EQ(con().Get(2, 1).ch, 213);  // the preview never saw it
  }
  EXPECT_TRUE(s.dir.Names().empty());  // F10 saved nothing
  // A negative code is refused too.
  Keys(15, kDown);
  Keys(3, kBackspace);
  Keys({keys::Char('5'), keys::Char('-'), kDown});
  EXPECT_FALSE(HeaderFooter());
  ExpectCells(15, 67, " -5", kEditing);
  // Escape leaves the screen with the old code.
  typeBoxType300();
  Keys({kEscape});
  EXPECT_TRUE(HeaderFooter());
  EXPECT_EQ(p().current.BoxType(), 3);
  // 255 is taken.
  Keys(9, kDown);
  Keys(3, kBackspace);
  Keys({keys::Char('2'), keys::Char('5'), keys::Char('5'), kDown});
  EXPECT_FALSE(HeaderFooter());
  EXPECT_EQ(p().current.HeaderFillChar(), 255);
}

// A typed code that callers' terminals act on is refused as the editor refuses
// it (26 would end the display file there); Box Type's 0 is its blank style.
TEST_F(DesignScreens, CodesATerminalActsOnAreRefusedInTheCharacterFields) {
  s.dir.Write("NEWS.FRM", FormBytes(p().current));  // a taken code is kept by F10
  LoadFileList(p());
  p().selection = 1;
  ASSERT_TRUE(LoadSelectedForm(p()));
  struct Field {
    int downs;
    std::int16_t (BulletinForm::*get)() const;
  };
  for (const Field field :
       {Field{3, &BulletinForm::BoxType}, {9, &BulletinForm::HeaderFillChar}, {15, &BulletinForm::FooterFillChar}}) {
    const std::int16_t before = (p().current.*field.get)();
    for (const std::string code : {"26", "7", "13", "27", "0"}) {
      for (const KeyPress& leave : {kEnter, kDown}) {
        const int bells = con().bells;
        Keys(field.downs, kDown);
        Keys(3, kBackspace);
        for (const char c : code) Keys({keys::Char(c)});
        Keys({leave});
        if (field.downs == 3 && code == "0") {
          Keys({kF10});
          EXPECT_TRUE(HeaderFooter());
          EXPECT_EQ((p().current.*field.get)(), 0);
          p().current = DistinctForm();
          continue;
        }
        EXPECT_FALSE(HeaderFooter()) << code;  // still in the field
        EXPECT_EQ(con().bells, bells + 1) << code;
        Keys({kEscape});  // Escape in the refused field keeps the old code and leaves
        EXPECT_TRUE(HeaderFooter());
        EXPECT_EQ((p().current.*field.get)(), before) << code;
      }
    }
  }
  // A form made elsewhere that holds one keeps it while its field is only passed through.
  p().current.SetHeaderFillChar(26);
  Keys(10, kDown);
  Keys({kEscape});
  EXPECT_TRUE(HeaderFooter());
  EXPECT_EQ(p().current.HeaderFillChar(), 26);
}

TEST_F(DesignScreens, SwitchesTakeOnlyYOrN) {
  Keys({kUp, keys::Ext(Scan::Del), kDown});  // blank: the field opens again
  EXPECT_FALSE(HeaderFooter());
  ExpectCursor(22, 69);
  Keys({kUp, keys::Char('x'), kEscape});  // X is neither, whatever key
  EXPECT_FALSE(HeaderFooter());
  ExpectCursor(22, 69);
  EXPECT_EQ(p().current.ScreenFlags(), DistinctForm().ScreenFlags());
  // Lower case is taken as upper case; the other bits stay.
  constexpr int kOther = 0x0100;
  p().current.SetScreenFlags(kOther | BulletinForm::kClearStartScreen | BulletinForm::kAbortableScreen);
  Keys({kUp, keys::Char('n'), kUp, keys::Char('y'), kUp});
  EXPECT_FALSE(HeaderFooter());
  EXPECT_EQ(p().current.ScreenFlags(), kOther | BulletinForm::kClearStartScreen | BF::kAllowPausing);
}

TEST_F(DesignScreens, F10SavesTheFormFile) {
  s.dir.Write("NEWS.FRM", FormBytes(p().current));
  LoadFileList(p());
  p().selection = 1;
  ASSERT_TRUE(LoadSelectedForm(p()));
  con().Type("Hello");
  Keys({kF10});
  EXPECT_TRUE(HeaderFooter());
  const std::string saved = s.dir.Read("NEWS.FRM");
  ASSERT_EQ(saved.size(), BulletinForm::kSize);
  EXPECT_EQ(saved.substr(0, 5), "Hello");
  EXPECT_EQ(saved, FormBytes(p().current));
  EXPECT_FALSE(s.dir.Exists("Quirno.Cfg"));
}

TEST_F(DesignScreens, F10WithoutAPickedFileWarnsAndWritesNothing) {
  const auto before = con().Cells();
  Keys({keys::Char('X'), kF10, keys::Char(' ')});  // the space closes the warning
  EXPECT_TRUE(HeaderFooter());
  EXPECT_EQ(test::GridDiff(before, con().Cells()), "");
  EXPECT_EQ(p().current.HeaderText()[0], 'X');  // kept in memory
  EXPECT_TRUE(s.dir.Names().empty());
  // The warning shows over the screen.
  const int bells = con().bells;
  Keys({kF10});
  EXPECT_FALSE(HeaderFooter());
  EXPECT_EQ(con().bells, bells + 1);
  EXPECT_EQ(RowsContaining("-: WARNING :-"), 1);
}

// --- Header/Footer Configure

TEST_F(DesignScreens, ConfigureEditsTheDefaultsAndKeepsTheBulletin) {
  // The screen shows the defaults, and the bulletin's own switches.
  EXPECT_FALSE(Configure());
  ExpectCells(6, 1, "The Kelvane BBS", kEditing);
  ExpectCells(9, 21, "  2", kNormal);
  ExpectCells(22, 22, "Y", kNormal);

  // Escape after changes: the defaults change in memory only.
  test::Session fresh;
  Program& q = fresh.p();
  q.tk.Start();
  q.config = ProgramConfig::Defaults();
  q.current = DistinctForm();
  fresh.console.Push(keys::Alt('D'));
  fresh.console.Type("Quirno BBS");
  fresh.console.Push(kUp);
  fresh.console.Push(keys::Char('n'));  // the bulletin's switch: discarded
  fresh.console.Push(kEscape);
  EXPECT_TRUE(test::RunUntilIdle([&] { CmdHeaderFooterConfigure(q); }));
  EXPECT_EQ(q.current, DistinctForm());
  EXPECT_FALSE(fresh.dir.Exists("Quirno.Cfg"));
  // Only the default header text changed, and the next new form uses it.
  ProgramConfig expected = ProgramConfig::Defaults();
  BulletinForm style = MakeNewForm(expected);
  style.SetHeaderText("Quirno BBS");
  std::ranges::copy(style.Style(), expected.Style().begin());
  EXPECT_EQ(q.config, expected);
  EXPECT_EQ(record::TrimRight(MakeNewForm(q.config).HeaderText()), "Quirno BBS");
}

TEST_F(DesignScreens, ConfigureF10WritesTheDefaultsAndKeepsTheBulletin) {
  Keys(3, kDown);
  Keys({kBackspace, keys::Char('4'), kF10});
  EXPECT_TRUE(Configure());
  EXPECT_EQ(p().current, DistinctForm());
  const std::string cfg = s.dir.Read("Quirno.Cfg");
  ASSERT_EQ(cfg.size(), ProgramConfig::kSize);
  EXPECT_EQ(cfg, std::string(p().config.Bytes().begin(), p().config.Bytes().end()));
  EXPECT_EQ(p().config.StyleInt(BulletinForm::kBoxType), 4);
  EXPECT_EQ(p().config.SampleValue(1).substr(0, 11), "Kelvane BBS");
  EXPECT_FALSE(s.dir.Exists("NEWS.FRM"));
}

// --- BBS sample values screen

TEST_F(DesignScreens, BbsDataOpensWithValuesAndHints) {
  EXPECT_FALSE(BbsData());
  ExpectCells(1, 1, "System Codes:", kAccent);
  ExpectCells(14, 1, "NODE###", kNormal);
  ExpectCells(2, 10, "3.00P", kEditing);
  ExpectCursor(2, 10);
  ExpectCells(3, 10, "Kelvane BBS" + Rep(19, ' '), kNormal);
  ExpectCells(14, 10, "Tavin Orlamy from Brisdale, VA", kNormal);
  ExpectCells(17, 10, "TAVIN ORLAMY" + Rep(18, ' '), kNormal);
  ExpectCells(2, 49, "09/04/91", kNormal);
  ExpectCells(21, 49, "MEMO2" + Rep(25, ' '), kNormal);
  ExpectCells(24, 20, "ESC)ape to EXIT without making any changes.", kAccent);
  ExpectCells(25, 25, "F10 to EXIT and SAVE all changes.", kAccent);
}

TEST_F(DesignScreens, BbsDataMovesThroughAllFieldsAndWraps) {
  auto placeOf = [](int i) {
    if (i <= 12) return std::array<int, 2>{i + 2, 10};
    if (i <= 17) return std::array<int, 2>{i + 4, 10};
    return std::array<int, 2>{i - 16, 49};
  };
  for (int i = 0; i <= 38; ++i) {
    test::Session fresh;
    fresh.p().tk.Start();
    fresh.p().config = ProgramConfig::Defaults();
    for (int k = 0; k < i; ++k) fresh.console.Push(k % 2 ? kDown : kEnter);
    EXPECT_FALSE(test::RunUntilIdle([&] { CmdBbsDataConfigure(fresh.p()); }));
    const auto at = placeOf(i % 38);  // Enter or Down on MEMO2 wraps to VER
    EXPECT_EQ(fresh.console.CursorRow(), at[0]) << "field " << i;
    EXPECT_EQ(fresh.console.CursorCol(), at[1]) << "field " << i;
  }
  Keys({kUp});  // VER -> MEMO2
  EXPECT_FALSE(BbsData());
  ExpectCursor(21, 49);
}

TEST_F(DesignScreens, BbsValueIsKeptAfterEscapeAndWrittenByF10) {
  Keys({kDown, keys::Ext(Scan::End)});
  con().Type(" Online");
  Keys({kEscape});
  EXPECT_TRUE(BbsData());
  EXPECT_EQ(record::TrimRight(p().config.SampleValue(1)), "Kelvane BBS Online");
  EXPECT_FALSE(s.dir.Exists("Quirno.Cfg"));

  // The next View Bulletin shows it for @BBS@ (stopped at its last prompt).
  p().current.SetBodyLine(1, "Welcome to @BBS@!");
  EXPECT_FALSE(test::RunUntilIdle([&] { CmdViewBulletin(p()); }));
  EXPECT_EQ(RowsContaining("Welcome to Kelvane BBS Online!"), 1);

  Keys({kF10});
  EXPECT_TRUE(BbsData());
  const std::string cfg = s.dir.Read("Quirno.Cfg");
  ASSERT_EQ(cfg.size(), ProgramConfig::kSize);
  EXPECT_EQ(cfg.substr(181, 30), "Kelvane BBS Online" + Rep(12, ' '));
}

}  // namespace
}  // namespace quirno
