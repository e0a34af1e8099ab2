// The console's key queue with pastes, and the headless console's script and virtual time.
#include "platform/headless_console.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace quirno {
namespace {

const KeyPress kPasteKey = keys::Ext(Scan::Paste);

TEST(HeadlessConsole, PasteArrivesAsOneKeyWithItsText) {
  HeadlessConsole con;
  con.PushPaste("line\rnext", 2);
  ASSERT_TRUE(con.WaitInput(Console::kForever));
  EXPECT_EQ(con.PopKey(), kPasteKey);
  EXPECT_EQ(con.TakePaste(), (PastedText{"line\rnext", 2}));
  EXPECT_EQ(con.TakePaste(), PastedText{});
  EXPECT_FALSE(con.KeyWaiting());
}

// A paste passed over by whoever took its key never turns up for a later paste key.
TEST(HeadlessConsole, PastesKeepInStepWithTheirKeys) {
  HeadlessConsole con;
  con.PushPaste("first");
  con.Push(keys::Char('x'));
  con.PushPaste("second");
  con.PushPaste("third");
  for (int i = 0; i < 4; ++i) con.WaitInput(0);
  EXPECT_EQ(con.PopKey(), kPasteKey);  // a screen that ignores pastes
  EXPECT_EQ(con.PopKey(), keys::Char('x'));
  // Taken after a look at the key, before the key itself.
  ASSERT_EQ(con.PeekKey(), kPasteKey);
  EXPECT_EQ(con.TakePaste().cp437, "second");
  EXPECT_EQ(con.PopKey(), kPasteKey);
  EXPECT_EQ(con.PopKey(), kPasteKey);
  EXPECT_EQ(con.TakePaste().cp437, "third");
  // A bare paste key always comes with a text, if an empty one.
  con.Push(kPasteKey);
  con.WaitInput(0);
  EXPECT_EQ(con.PopKey(), kPasteKey);
  EXPECT_EQ(con.TakePaste(), PastedText{});
}

TEST(HeadlessConsole, WaitsWithoutALimitInVirtualTime) {
  HeadlessConsole con;
  con.Push(Idle{});
  EXPECT_FALSE(con.WaitInput(Console::kForever));
  EXPECT_EQ(con.NowMs(), static_cast<std::uint64_t>(HeadlessConsole::kIdleForeverMs));
  con.Push(Idle{});
  EXPECT_FALSE(con.WaitInput(250));
  EXPECT_EQ(con.NowMs(), HeadlessConsole::kIdleForeverMs + 250u);
  EXPECT_THROW(con.WaitInput(Console::kForever), ScriptExhausted);
}

TEST(HeadlessConsole, PlaysATerminalOf24Rows) {
  HeadlessConsole con;
  EXPECT_EQ(con.VisibleRows(), 25);
  EXPECT_FALSE(con.BottomRowsShown());
  con.visible_rows = 24;
  con.ShowBottomRows(true);
  EXPECT_EQ(con.VisibleRows(), 24);
  EXPECT_TRUE(con.BottomRowsShown());
}

}  // namespace
}  // namespace quirno
