// The caller's speed: View Bulletin paces the bytes of the caller's stream
// (the .ANS art of the bulletin, colours and all, SAUCE aside) at 10 bits a
// byte through the console's timed wait, + and - step the speed, Space draws
// the rest of the page at once; quirno show --baud paces its rows the same
// way, whatever it prints. All on virtual time: no timed assertions.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <sstream>

#include "core/bulletin_commands.h"
#include "core/cli.h"
#include "domain/bulletin_writer.h"
#include "domain/export/ansi_art.h"
#include "domain/export/export.h"
#include "output/preview.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

// Timed waits run to their end unless a key is due by then; waits without a
// limit take the script's next event. It notes when the last prompt appears.
class PacingConsole : public HeadlessConsole {
 public:
  bool WaitInput(int timeout_ms) override {
    if (promptAt < 0) {
      for (int r = 1; r <= kRows; ++r) screen[static_cast<std::size_t>(r)] = RowText(r);
      for (int r = 1; r <= kRows; ++r) {
        if (screen[static_cast<std::size_t>(r)].starts_with(kReturnPrompt)) promptAt = static_cast<long long>(NowMs());
      }
    }
    if (timeout_ms < 0) return HeadlessConsole::WaitInput(timeout_ms);
    ++timedWaits;
    const std::uint64_t until = NowMs() + static_cast<std::uint64_t>(timeout_ms);
    if (!arrivals.empty() && arrivals.front().first <= until) {
      SleepMs(static_cast<int>(arrivals.front().first - NowMs()));
      QueueKey(arrivals.front().second);
      arrivals.pop_front();
      return true;
    }
    SleepMs(timeout_ms);
    return false;
  }
  std::deque<std::pair<std::uint64_t, KeyPress>> arrivals;  // keys pressed at these times
  long long promptAt = -1;
  std::array<std::string, kRows + 1> screen;  // the rows when the last prompt appeared
  int timedWaits = 0;
};

// 19 lines of 78 characters and a line with a colour code and a code word:
// 19 x 80 + "Hi TAVIN!" (9) + CR LF = 1531 characters, and the colours.
std::string Sample() {
  std::string file;
  for (int i = 0; i < 19; ++i) file += std::string(78, 'x') + "\r\n";
  return file + "@1F@Hi @FIRST@!\r\n";
}

// The bytes of the caller's stream: the .ANS art up to its end-of-file mark.
long long StreamBytes(const std::string& ans) { return static_cast<long long>(ans.find('\x1a')); }

long long SampleStream() { return StreamBytes(AnsiArt(ComputeCallersView(Sample(), ProgramConfig::Defaults()), {})); }

class CallerSpeed : public ::testing::Test {
 protected:
  PacingConsole con;
  Toolkit tk{con};
  const ProgramConfig config = ProgramConfig::Defaults();
  void SetUp() override { tk.Start(); }
  void View(int& speed) {
    con.Push(keys::kEnter);  // the last prompt
    ASSERT_TRUE(test::RunUntilIdle([&] { EXPECT_TRUE(ViewBulletin(tk, config, Sample(), &speed)); }));
  }
};

TEST_F(CallerSpeed, At2400TheBytesTakeTenBitsEach) {
  int speed = 2400;
  View(speed);
  EXPECT_GT(SampleStream(), 1531);  // the colours count
  EXPECT_EQ(con.promptAt, SampleStream() * 10 * 1000 / 2400);
  EXPECT_EQ(speed, 2400);
  EXPECT_GT(con.timedWaits, 100);  // drawn a little at a time, as it arrives
}

TEST_F(CallerSpeed, UnlimitedWaitsForNothing) {
  int speed = 0;
  View(speed);
  EXPECT_EQ(con.promptAt, 0);
  EXPECT_EQ(con.timedWaits, 0);
}

TEST_F(CallerSpeed, SpaceDrawsTheRestOfThePageAtOnce) {
  int speed = 2400;
  con.arrivals.push_back({1000, keys::Char(' ')});
  View(speed);
  EXPECT_EQ(con.promptAt, 1000);
  EXPECT_EQ(con.screen[20].substr(0, 9), "Hi TAVIN!");
}

TEST_F(CallerSpeed, PlusWhileDrawingStepsUpAndShowsTheSpeedForAMoment) {
  int speed = 2400;
  con.arrivals.push_back({1000, keys::Char('+')});
  View(speed);
  EXPECT_EQ(speed, 9600);
  // What was left after 1000 ms (all but about 240 bytes) came at 9600 bps.
  EXPECT_GT(con.promptAt, 1000 + (SampleStream() - 250) * 10 * 1000 / 9600);
  EXPECT_LE(con.promptAt, 1000 + (SampleStream() - 239) * 10 * 1000 / 9600);
  // Shown at the right end of row 1, over the bulletin's first line.
  EXPECT_EQ(con.screen[1], std::string(70, 'x') + " 9600 bps ");
}

TEST_F(CallerSpeed, MinusStopsAtUnlimitedAndPlusAtTheTop) {
  int speed = 0;
  con.Push(keys::Char('-'));  // at the last prompt: the bulletin again, still unlimited
  View(speed);
  EXPECT_EQ(speed, 0);
  speed = 33600;
  con.Push(keys::Char('+'));
  View(speed);
  EXPECT_EQ(speed, 33600);
}

TEST(CallerSpeedProgram, PlusAtTheLastPromptDrawsItAgainAndTheSpeedStaysForTheRun) {
  test::TempDir dir;
  PacingConsole con;
  FileSystem fs{dir.str()};
  Program p(con, fs);
  p.tk.Start();
  p.config = ProgramConfig::Defaults();
  p.current = MakeNewForm(p.config);
  p.current.SetBulletinName("NEWS");
  con.Push(keys::Char('+'));  // unlimited: at once at the prompt; + draws it again at 300
  con.Push(keys::kEnter);
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdViewBulletin(p); }));
  EXPECT_EQ(p.callerSpeed, 300);
  EXPECT_GT(con.NowMs(), 1000u);  // the second showing took its time
}

TEST(CallerSpeedShow, BaudPacesTheRowsAndPrintsTheSame) {
  test::TempDir dir;
  FileSystem fs(dir.str(), dir.str());
  BulletinForm form = MakeNewForm(ProgramConfig::Defaults());
  form.SetBulletinName("NEWS");
  form.SetLineCount(2);
  form.SetBodyLine(1, "Hello @USER@, " + std::string(70, '=') + " wraps");
  form.SetBodyLine(2, "@PAUSE@Bye");
  dir.Write("NEWS.FRM", std::string(reinterpret_cast<const char*>(form.Bytes().data()), form.Bytes().size()));

  auto show = [&](std::vector<const char*> args, long long* slept) {
    std::ostringstream out, err;
    CommandLineSurroundings around{false, "", "20250102"};
    if (slept) around.sleep = [slept](int ms) { *slept += ms; };
    EXPECT_EQ(RunCommandLine(static_cast<int>(args.size()), args.data(), fs, out, err, around), kExitOk);
    EXPECT_EQ(err.str(), "");
    return out.str();
  };
  long long slept = 0;
  const std::string paced = show({"quirno", "show", "--baud", "2400", "NEWS"}, &slept);
  EXPECT_EQ(paced, show({"quirno", "show", "NEWS"}, nullptr));

  // The form's .ANS export is the caller's stream, at every speed.
  const long long bytes =
      StreamBytes(ExportBulletin(ExportFormat::kAnsiArt, form, ProgramConfig::Defaults(), "20250102").bytes);
  EXPECT_EQ(slept, bytes * 10 * 1000 / 2400);
  for (const char* baud : {"300", "33600"}) {
    slept = 0;
    show({"quirno", "show", "--baud", baud, "NEWS"}, &slept);
    EXPECT_EQ(slept, bytes * 10 * 1000 / std::atoi(baud)) << baud;
  }
}

}  // namespace
}  // namespace quirno
