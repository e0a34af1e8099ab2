// The colour and code pickers on the headless console: where they open, the
// keys and the mouse that move, what Enter and a click choose, Escape, and the
// screen put back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/test_support.h"
#include "toolkit/code_picker.h"
#include "toolkit/color_picker.h"

namespace quirno {
namespace {

class Pickers : public ::testing::Test {
 protected:
  HeadlessConsole con;
  Toolkit tk{con};
  void SetUp() override {
    tk.Start();
    for (int r = 1; r <= Console::kRows; ++r) tk.PrintAt(std::string(80, '.'), r, 1, 0x17);
    before = con.Cells();
  }
  void ExpectScreenBack() { EXPECT_EQ(test::GridDiff(before, con.Cells()), ""); }
  std::array<Cell, Console::kRows * Console::kCols> before{};
};

TEST_F(Pickers, ColourOpensOnTheGivenColourAndMovesToTheChosenOne) {
  con.Push(keys::Ext(Scan::Right));
  con.Push(keys::Ext(Scan::Down));
  ASSERT_FALSE(test::RunUntilIdle([&] { ChooseColor(tk, Theme{}, {14, 1}); }));
  // Row of background 2, the cell of foreground 15: bracketed, in its own colours.
  EXPECT_EQ(con.Text(9, 69, 4), "[2F]");
  EXPECT_EQ(con.Get(9, 70).attr, 0x2F);
  EXPECT_EQ(con.Text(8, 65, 4), " 1E ");
  EXPECT_EQ(con.Get(8, 66).attr, 0x1E);
  EXPECT_NE(con.RowText(15).find("@2F@  white on green"), std::string::npos) << con.RowText(15);

  before = con.Cells();  // a picker stopped mid-way leaves its box: the next one puts that back
  con.Push(keys::kEnter);
  std::optional<ColorPair> chosen;
  ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseColor(tk, Theme{}, {14, 1}); }));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, ColorPair(14, 1));
  ExpectScreenBack();
}

TEST_F(Pickers, ColourKeysTabToBlinkingAndClicks) {
  struct Case {
    std::vector<KeyPress> keys;
    ColorPair expected;
  };
  const std::vector<Case> cases = {
      {{keys::Ext(Scan::Home), keys::Ext(Scan::PgDn), keys::kEnter}, {0, 7}},
      {{keys::Ext(Scan::End), keys::Ext(Scan::Up), keys::kEnter}, {15, 7}},  // up from row 0 wraps to row 7
      {{keys::kTab, keys::kEnter}, {7, 8}},                                  // blinking page: background 8
      {{keys::kTab, keys::kTab, keys::Ext(Scan::Left), keys::kEnter}, {6, 0}},
  };
  for (const Case& c : cases) {
    for (const KeyPress& k : c.keys) con.Push(k);
    std::optional<ColorPair> chosen;
    ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseColor(tk, Theme{}, {7, 0}); }));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, c.expected) << chosen->Foreground() << " " << chosen->CodedBackground();
  }
  // A click on foreground 4 of background row 3 chooses it at once.
  con.Click(10, 9 + 4 * 4 + 1);
  std::optional<ColorPair> chosen;
  ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseColor(tk, Theme{}, {7, 0}); }));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, ColorPair(4, 3));
  ExpectScreenBack();
}

TEST_F(Pickers, ColourEscapeChoosesNothing) {
  con.Push(keys::Ext(Scan::Right));
  con.Push(keys::kEscape);
  std::optional<ColorPair> chosen{ColorPair{}};
  ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseColor(tk, Theme{}, {7, 0}); }));
  EXPECT_FALSE(chosen);
  ExpectScreenBack();
}

const std::vector<CodeEntry> kCodes = {
    {"VER", "3.00P"},
    {"BBS", "Kelvane BBS"},
    {"USER", "TAVIN ORLAMY"},
    {"UPK", "83428"},
    {"PAUSE", "waits for a key at the page prompt"},
};

TEST_F(Pickers, CodeTypeAheadArrowsEnterAndEscape) {
  struct Case {
    const char* typed;
    std::vector<KeyPress> keys;
    std::optional<std::size_t> expected;
  };
  const std::vector<Case> cases = {
      {"", {keys::kEnter}, 0},
      {"us", {keys::kEnter}, 2},
      {"up", {keys::kEnter}, 3},  // a second letter narrows the search
      {"ux", {keys::kEnter}, 2},  // a letter that fits nothing is refused; U stays
      {"p", {keys::Ext(Scan::Up), keys::kEnter}, 3},
      {"", {keys::Ext(Scan::End), keys::kEnter}, 4},
      {"b", {keys::kEscape}, std::nullopt},
  };
  for (const Case& c : cases) {
    con.Type(c.typed);
    for (const KeyPress& k : c.keys) con.Push(k);
    std::optional<std::size_t> chosen{99};
    ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseCode(tk, Theme{}, kCodes); })) << c.typed;
    EXPECT_EQ(chosen, c.expected) << c.typed;
  }
  ExpectScreenBack();
}

TEST_F(Pickers, CodeShowsWordsNotesAndChoosesByClick) {
  con.Type("us");
  ASSERT_FALSE(test::RunUntilIdle([&] { ChooseCode(tk, Theme{}, kCodes); }));
  EXPECT_EQ(con.Text(6, 12, 26), " @USER@     TAVIN ORLAMY  ");
  EXPECT_EQ(con.Get(6, 13).attr, tk.Highlight());
  EXPECT_EQ(con.Text(9, 14, 4), "\xb4US\xc3");  // the letters typed, on the bottom border
  EXPECT_EQ(con.Text(8, 13, 7), "@PAUSE@");
  EXPECT_NE(con.RowText(8).find("waits for a key at the page prompt"), std::string::npos);

  con.Click(5, 20);  // the row of BBS
  std::optional<std::size_t> chosen;
  ASSERT_TRUE(test::RunUntilIdle([&] { chosen = ChooseCode(tk, Theme{}, kCodes); }));
  EXPECT_EQ(chosen, 1u);
}

// F1 explains each picker over it, and Escape there goes back to the picker as it was.
TEST_F(Pickers, F1ExplainsEachPickerAndGivesItBack) {
  auto screen = [this] {
    std::string all;
    for (int r = 1; r <= Console::kRows; ++r) all += con.RowText(r) + "\n";
    return all;
  };
  const std::vector<CodeEntry> codes = {{"USER", "TAVIN ORLAMY"}, {"PAUSE", "waits for a key"}};
  const std::function<void()> pickers[] = {[this] {
                                             ChooseColor(tk, Theme{}, {7, 0});
                                           },
                                           [this, &codes] { ChooseCode(tk, Theme{}, codes); }};
  const char* titles[] = {"Colour picker keys", "Code word keys"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(titles[i]);
    HeadlessConsole plain;
    Toolkit tk2(plain);
    tk2.Start();
    ASSERT_FALSE(test::RunUntilIdle([&] {
      if (i == 0)
        ChooseColor(tk2, Theme{}, {7, 0});
      else
        ChooseCode(tk2, Theme{}, codes);
    }));
    con.Push(keys::Ext(Scan::F1));
    ASSERT_FALSE(test::RunUntilIdle(pickers[i]));
    EXPECT_NE(screen().find(titles[i]), std::string::npos) << screen();
    HeadlessConsole closed;
    Toolkit tk3(closed);
    tk3.Start();
    closed.Push(keys::Ext(Scan::F1));
    closed.Push(keys::kEscape);  // closes the help; the picker waits on
    ASSERT_FALSE(test::RunUntilIdle([&] {
      if (i == 0)
        ChooseColor(tk3, Theme{}, {7, 0});
      else
        ChooseCode(tk3, Theme{}, codes);
    }));
    EXPECT_EQ(test::GridDiff(plain.Cells(), closed.Cells()), "");
  }
}

}  // namespace
}  // namespace quirno
