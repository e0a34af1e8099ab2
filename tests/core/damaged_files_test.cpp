// Form and configuration files come from disks and other tools: whatever
// bytes they hold, every command must run to its end without a fault, keep
// the screen intact and write only where it should.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/bulletin_commands.h"
#include "core/bulletin_text.h"
#include "core/design_commands.h"
#include "core/file_commands.h"
#include "core/quirno.h"
#include "domain/bulletin_writer.h"
#include "output/design_screens.h"
#include "output/preview.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

// A form of random bytes, with a bulletin name that is a plain file name so
// that the commands that need an open bulletin run.
BulletinForm RandomForm(std::mt19937& rng) {
  BulletinForm f;
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : f.Bytes()) b = static_cast<std::uint8_t>(byte(rng));
  f.SetBulletinName("RANDOM");
  return f;
}

// Enough keys to leave any screen of the program: Escape ends the editor and
// the design screens, N answers the unsaved-changes question, Enter and a
// letter pass the preview's pauses and any warning box.
void PushLeavingKeys(HeadlessConsole& c) {
  for (int i = 0; i < 120; ++i) {
    c.Push(keys::kEscape);
    c.Push(keys::Char('N'));
    c.Push(keys::kEnter);
  }
}

TEST(DamagedFiles, RandomFormsNeverFaultAnyCommand) {
  std::mt19937 rng(20261223);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    test::Session s;
    Program& p = s.p();
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
    const BulletinForm form = RandomForm(rng);
    s.dir.Write("RANDOM.FRM", std::string(form.Bytes().begin(), form.Bytes().end()));
    LoadFileList(p);
    p.selection = 1;
    ASSERT_TRUE(test::RunUntilIdle([&] { LoadSelectedForm(p); }));
    const auto before = s.console.Cells();

    (void)BulletinText(p.current);
    for (auto command : {CmdViewBulletin, CmdBulletinText, CmdHeaderFooter, CmdWriteBulletin}) {
      PushLeavingKeys(s.console);
      const std::size_t pushed = s.console.Pending();
      EXPECT_TRUE(test::RunUntilIdle([&] { command(p); }));
      EXPECT_LT(s.console.Pending(), pushed);  // the command ran and waited for the user
      EXPECT_EQ(test::GridDiff(before, s.console.Cells()), "");
    }
    EXPECT_GE(p.current.LineCount(), 0);
    EXPECT_LE(p.current.LineCount(), 50);
  }
}

TEST(DamagedFiles, RandomConfigurationsNeverFaultTheScreensThatUseThem) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    test::Session s;
    std::string cfg(ProgramConfig::kSize, '\0');
    for (char& c : cfg) c = static_cast<char>(byte(rng));
    s.dir.Write("Quirno.Cfg", cfg);
    Program& p = s.p();
    PushLeavingKeys(s.console);
    p.current = BulletinForm{};
    // Start the whole program, open nothing, and leave at once.
    s.console.Push(keys::kEscape);
    s.console.Push(keys::kEscape);
    EXPECT_TRUE(test::RunUntilIdle([&] { RunQuirno(p); }));
    EXPECT_EQ(std::string(p.config.Bytes().begin(), p.config.Bytes().end()), cfg);

    test::Session t;
    t.dir.Write("Quirno.Cfg", cfg);
    t.p().tk.Start();
    t.p().config = ProgramConfig::Defaults();
    std::copy(cfg.begin(), cfg.end(), t.p().config.Bytes().begin());
    t.p().current = MakeNewForm(t.p().config);
    t.p().current.SetBulletinName("X");
    const auto before = t.console.Cells();
    for (auto command : {CmdViewBulletin, CmdBbsDataConfigure, CmdHeaderFooterConfigure}) {
      PushLeavingKeys(t.console);
      EXPECT_TRUE(test::RunUntilIdle([&] { command(t.p()); }));
      EXPECT_EQ(test::GridDiff(before, t.console.Cells()), "");
    }
    EXPECT_EQ(t.dir.Read("Quirno.Cfg"), cfg);  // Escape writes nothing
  }
}

}  // namespace
}  // namespace quirno
