// The real program on a real terminal emulator (tmux) at 80 x 25: it starts,
// shows its main screen, quits, and leaves the terminal as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"
#include "support/tmux_session.h"

extern char** environ;

namespace quirno {
namespace {

using test::TmuxSession;

const std::u32string kShade10(10, U'\u2591');

TEST(StartupE2e, MainScreenThenQuitLeavesTheScreenAndASaneTerminal) {
  test::TempDir dir;
  TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForRowText(4, " Edit ")) << s.ScreenText();

  // The title box and its title, the menu bar, the light-shade background.
  const std::u32string row1 = s.RowGlyphs(1), row2 = s.RowGlyphs(2), row3 = s.RowGlyphs(3);
  ASSERT_EQ(row1.size(), 80u) << s.ScreenText();
  EXPECT_EQ(row1[0], U'\u250C');
  EXPECT_EQ(row1[79], U'\u2510');
  EXPECT_EQ(row1.substr(1, 78), std::u32string(78, U'\u2500'));
  EXPECT_EQ(row2[0], U'\u2502');
  EXPECT_EQ(row2.substr(1, 28), kShade10 + U" Quirno " + kShade10) << s.ScreenText();
  EXPECT_EQ(row3[0], U'\u2514');
  EXPECT_EQ(row3[79], U'\u2518');
  EXPECT_NE(s.Row(4).find(" File "), std::string::npos) << s.ScreenText();
  for (int row = 5; row <= 25; ++row) {
    if (row == 24) continue;  // the menu's help line
    EXPECT_EQ(s.RowGlyphs(row).at(79), U'\u2591') << "row " << row << "\n" << s.ScreenText();
  }
  EXPECT_EQ(s.Format("#{cursor_flag}"), "0");  // hidden while the menu runs
  EXPECT_EQ(s.Format("#{mouse_sgr_flag}"), "1");
  EXPECT_EQ(s.Format("#{alternate_on}"), "0");  // the normal screen, so the picture stays at exit

  // The menu opens on File; the first Escape closes the drop-down, the second quits.
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"Escape"});
  for (int i = 0; i < 100 && s.Screen()[5].find("Open File") != std::string::npos; ++i) usleep(20000);
  EXPECT_EQ(s.Row(6).find("Open File"), std::string::npos) << s.ScreenText();
  EXPECT_FALSE(s.Exited());
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitStatus(), 0);

  // The last screen stays, one row up for the prompt below it; the cursor shows again.
  EXPECT_EQ(s.RowGlyphs(1).substr(1, 28), kShade10 + U" Quirno " + kShade10) << s.ScreenText();
  EXPECT_EQ(s.RowGlyphs(11).at(40), U'\u2591');
  test::ExpectTerminalRestored(s);
}

// The terminal's mouse reports reach the menu: a click on the Edit title opens its drop-down.
TEST(StartupE2e, MouseClickOpensTheEditMenu) {
  test::TempDir dir;
  TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  const int col = static_cast<int>(s.Row(4).find("Edit")) + 1;
  ASSERT_GT(col, 0);
  const std::string at = std::to_string(col) + ";4";
  s.SendBytes("\x1b[<0;" + at + "M");
  s.SendBytes("\x1b[<0;" + at + "m");
  EXPECT_TRUE(s.WaitForText("Header & Footer")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

// Without a terminal the program says why and fails, instead of drawing into a file.
TEST(StartupE2e, NoTerminalIsAClearError) {
  const char* binary = std::getenv("QUIRNO_BINARY");
  ASSERT_NE(binary, nullptr);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  char* argv[] = {const_cast<char*>(binary), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, binary, &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(err[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  EXPECT_NE(message.find("terminal"), std::string::npos) << message;
}

}  // namespace
}  // namespace quirno
