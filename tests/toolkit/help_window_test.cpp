// F1's help window: long lines wrap under their explanation instead of being cut.
#include "toolkit/help_window.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "toolkit/theme.h"

namespace quirno {
namespace {

std::string Screen(const HeadlessConsole& c) {
  std::string s;
  for (int r = 1; r <= Console::kRows; ++r) s += c.RowText(r) + "\n";
  return s;
}

TEST(HelpWindow, ALineLongerThanTheWindowWraps) {
  constexpr std::string_view kLines[] = {
      "Ins               insert or overwrite (the cursor is a block while inserting)",
      "Mouse             click a file to highlight it, click it again to choose it; drag the scroll bar",
      "Short",
      "Averyveryverylongwordwithoutanyblankinsideitthatcannotbebrokenatablankatallreally",
  };
  HeadlessConsole con;
  Toolkit tk{con};
  tk.Start();
  con.Push(keys::kEscape);
  ShowHelp(tk, Theme{}, {"Keys", kLines});
  // The window was drawn, then put away: read it from a run that stops inside it.
  HeadlessConsole open;
  Toolkit tk2{open};
  tk2.Start();
  EXPECT_THROW(ShowHelp(tk2, Theme{}, {"Keys", kLines}), ScriptExhausted);
  const std::string screen = Screen(open);
  // 74 columns of text inside the frame, from column 4.
  auto rowOf = [&](std::string_view text) {
    for (int r = 1; r <= 25; ++r) {
      if (open.RowText(r).find(text) != std::string::npos) return r;
    }
    return 0;
  };
  const int ins = rowOf("Ins               insert or overwrite (the cursor is a block while");
  ASSERT_GT(ins, 0) << screen;
  EXPECT_EQ(open.Text(ins + 1, 4, 28), "                  inserting)");
  const int mouse = rowOf("Mouse             click a file to highlight it, click it again to choose");
  ASSERT_GT(mouse, 0) << screen;
  EXPECT_EQ(open.Text(mouse + 1, 4, 41), "                  it; drag the scroll bar");
  EXPECT_EQ(open.Text(mouse + 2, 4, 5), "Short");
  // A word longer than the window is cut where it must be, and goes on below.
  EXPECT_EQ(open.Text(mouse + 3, 4, 74), std::string(kLines[3].substr(0, 74)));
  EXPECT_EQ(open.Text(mouse + 4, 4, 8), "lreally ");
  EXPECT_EQ(con.RowText(10), std::string(80, ' '));  // the first window was put away
}

// Centred as every dialog box is: an exact half of the free space goes to the even neighbour.
TEST(HelpWindow, IsCentredWithHalvesToTheEvenSide) {
  const std::string line(73, 'x');  // a box 77 wide (3 columns free) and 5 high (19 rows free above the help line)
  const std::string_view lines[] = {line};
  HeadlessConsole open;
  Toolkit tk{open};
  tk.Start();
  EXPECT_THROW(ShowHelp(tk, Theme{}, {"Keys", lines}), ScriptExhausted);
  EXPECT_EQ(open.Text(12, 5, 73), line) << Screen(open);  // frame at row 11, column 3
  EXPECT_EQ(open.Text(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(open.Text(12, 1, 2), "  ");
  EXPECT_NE(open.Text(12, 3, 1), " ");
}

// 21 rows fit in the window; more go on pages, each row whole, never dropped.
TEST(HelpWindow, RowsBeyondTheWindowGoOnAPageOfTheirOwn) {
  std::vector<std::string> text;
  for (int i = 1; i <= 25; ++i) text.push_back("Key " + std::to_string(i) + "            what it does");
  const std::vector<std::string_view> lines(text.begin(), text.end());
  for (int pages = 0; pages < 2; ++pages) {
    HeadlessConsole con;
    Toolkit tk{con};
    tk.Start();
    if (pages == 1) con.Push(keys::Ext(Scan::PgDn));
    EXPECT_THROW(ShowHelp(tk, Theme{}, {"Keys", lines}), ScriptExhausted);
    const std::string screen = Screen(con);
    const int first = pages == 0 ? 1 : 22, last = pages == 0 ? 21 : 25;
    for (int i = 1; i <= 25; ++i) {
      const bool shown = screen.find("Key " + std::to_string(i) + " ") != std::string::npos;
      EXPECT_EQ(shown, i >= first && i <= last) << i << "\n" << screen;
    }
    EXPECT_NE(screen.find("page " + std::to_string(pages + 1) + " of 2"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace quirno
