// The terminal types beyond Debian's base set that the README names: the
// program finds their terminfo entries (scripts/deps.sh installs them) and
// draws its first screen; a type nobody knows is named, with a way out.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

class KnownTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KnownTerminal, ShowsTheFirstScreen) {
  test::TempDir dir;
  TmuxOptions options;
  options.term = GetParam();
  TmuxSession s(dir.str(), options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(1), U"\u250C" + std::u32string(78, U'\u2500') + U"\u2510") << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(25), std::u32string(80, U'\u2591')) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);
}

// xterm-kitty comes with kitty-terminfo, foot and foot-direct with foot-terminfo,
// alacritty with ncurses-term. xterm-256color inside tmux promises rep, which
// tmux 3.3 ignores after a character outside ASCII: the program finds that out
// and sends runs in full.
INSTANTIATE_TEST_SUITE_P(Types, KnownTerminal,
                         ::testing::Values("xterm-kitty", "foot", "foot-direct", "alacritty", "xterm-256color"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

TEST(UnknownTerminal, IsNamedWithAWayOut) {
  test::TempDir dir;
  TmuxOptions options;
  options.term = "no-such-terminal";
  TmuxSession s(dir.str(), options);
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 1);
  EXPECT_EQ(s.Row(1).find("quirno: terminal type 'no-such-terminal' is not in the terminfo database"), 0u)
      << s.ScreenText();
  EXPECT_EQ(s.Row(2).find("try TERM=xterm-256color "), 0u) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
