// The body editor as Bulletin Text opens it, in the callers' colours: each
// cell's attribute from the code scanner, F5, a monochrome screen, the shown
// width on the bottom border, and the colour and code pickers' insertions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bulletin_text.h"
#include "core/file_commands.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

constexpr int kTextRow = 2, kTextCol = 2;  // the editor's first text cell
constexpr TextAttribute kBody = 0x1E;      // the body colour of the forms here: yellow on blue

BulletinForm Form(const std::vector<std::string>& body) {
  BulletinForm f;
  f.SetBulletinName("NEWS");
  f.SetBodyTextColor(14);
  f.SetBodyTextBackground(1);
  f.SetLineCount(static_cast<std::int16_t>(body.size()));
  for (std::size_t i = 0; i < body.size(); ++i) f.SetBodyLine(static_cast<int>(i + 1), body[i]);
  return f;
}

// A row's first `n` cells as runs of one attribute: "1E:3 70:6".
std::string Runs(const HeadlessConsole& c, int row, int n) {
  std::string out;
  int count = 0;
  TextAttribute run = c.Get(row, kTextCol).attr;
  auto flush = [&] {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", run);
    out += (out.empty() ? "" : " ") + std::string(hex) + ":" + std::to_string(count);
  };
  for (int i = 0; i < n; ++i) {
    const TextAttribute a = c.Get(row, kTextCol + i).attr;
    if (a != run) {
      flush();
      run = a;
      count = 0;
    }
    ++count;
  }
  flush();
  return out;
}

class LiveColors : public ::testing::Test {
 protected:
  test::Session s;
  Program& p = s.p();

  // The editor open on the body, stopped when the keys run out.
  void Edit(const std::vector<std::string>& body) {
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
    p.current = Form(body);
    ASSERT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  }
  std::string Body(int i) const { return std::string(record::TrimRight(p.current.BodyLine(i))); }
};

TEST_F(LiveColors, EachCellInTheColourCallersSeeItIn) {
  const std::string x75(75, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> body;
    std::vector<std::string> rows;  // the runs of each row, over the line's length + 2 cells (78 at most)
  };
  const std::vector<Case> cases = {
      {"plain text", {"Hello"}, {"1E:5 07:2"}},
      {"a colour code", {"A@4E@B"}, {"1E:1 4E:5 07:2"}},
      {"two codes", {"@1F@x@20@y"}, {"1F:5 20:5 07:2"}},
      {"a background 9 code shows background 1", {"@9A@z"}, {"1A:5 07:2"}},
      {"a code word", {"Hi @USER@!"}, {"1E:3 70:6 1E:1 07:2"}},
      {"a lower-case code word", {"@user@"}, {"4F:6 07:2"}},
      {"an unclosed at sign", {"a @USER"}, {"1E:2 4F:1 1E:4 07:2"}},
      {"a colour carries on to the next line", {"@2F@a", "b"}, {"2F:5 07:2", "2F:1 07:2"}},
      {"odd colour digits set a colour all the same", {"@1f@z"}, {"4F:4 10:1 07:2"}},
      // As word wrap leaves a word of 81 characters: broken after column 78, in the middle of the code.
      // "@US" is then an unclosed colour code (0 on 0), and "US" shows black on black.
      {"a code split across a wrap", {x75 + "@US", "ER@"}, {"1E:75 4F:1 00:2", "00:2 4F:1 07:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::Session fresh;
    std::swap(s.program, fresh.program);  // a new program on the same console each time
    s.console = HeadlessConsole();
    p.tk.Start();
    p.config = ProgramConfig::Defaults();
    p.current = Form(c.body);
    ASSERT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const std::string shown = s.console.RowText(kTextRow + static_cast<int>(r)).substr(1, 78);
      const int length = static_cast<int>(shown.find_last_not_of(std::string(" \xff", 2)) + 1);
      EXPECT_EQ(Runs(s.console, kTextRow + static_cast<int>(r), std::min(length + 2, 78)), c.rows[r]) << shown;
    }
    std::swap(s.program, fresh.program);
  }
}

// A colour code typed on line 1 draws the lines after it again in the colour
// they now start in, and taken away again, in the body colour.
TEST_F(LiveColors, TheLinesAfterAnEditFollowItsColour) {
  s.console.Push(keys::Ext(Scan::End));
  s.console.Type("@2F@");
  Edit({"a", "b", "c"});
  EXPECT_EQ(Runs(s.console, kTextRow, 7), "1E:1 2F:4 07:2");
  EXPECT_EQ(Runs(s.console, kTextRow + 1, 3), "2F:1 07:2");
  EXPECT_EQ(Runs(s.console, kTextRow + 2, 3), "2F:1 07:2");
  s.console.Push(keys::Ext(Scan::End));
  s.console.Type("@2F@");
  for (int i = 0; i < 4; ++i) s.console.Push(keys::kBackspace);
  Edit({"a", "b", "c"});
  EXPECT_EQ(Runs(s.console, kTextRow, 3), "1E:1 07:2");
  EXPECT_EQ(Runs(s.console, kTextRow + 1, 3), "1E:1 07:2");
  EXPECT_EQ(Runs(s.console, kTextRow + 2, 3), "1E:1 07:2");
}

TEST_F(LiveColors, F5SwitchesToOneColourForTheRestOfTheRun) {
  s.console.Push(keys::Ext(Scan::F5));
  Edit({"@4E@red"});
  EXPECT_EQ(Runs(s.console, kTextRow, 10), "30:10");
}

TEST_F(LiveColors, TheChoiceLastsForTheRun) {
  s.console.Push(keys::Ext(Scan::F5));
  s.console.Push(keys::kEscape);
  p.tk.Start();
  p.current = Form({"@4E@red"});
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_FALSE(p.liveColors);
  Edit({"@4E@red"});
  EXPECT_EQ(Runs(s.console, kTextRow, 10), "30:10");
  s.console.Push(keys::Ext(Scan::F5));
  Edit({"@4E@red"});
  EXPECT_EQ(Runs(s.console, kTextRow, 9), "4E:7 07:2");
}

class MonochromeConsole : public HeadlessConsole {
 public:
  bool Monochrome() const override { return true; }
};

TEST(LiveColorsMonochrome, OneColourAndF5DoesNothing) {
  test::TempDir dir;
  MonochromeConsole console;
  FileSystem fs{dir.str()};
  Program p(console, fs);
  p.tk.Start();
  p.current = Form({"@4E@red"});
  console.Push(keys::Ext(Scan::F5));
  ASSERT_FALSE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  const TextAttribute fill = console.Get(kTextRow, kTextCol).attr;
  for (int c = 0; c < 10; ++c) EXPECT_EQ(console.Get(kTextRow, kTextCol + c).attr, fill) << c;
  EXPECT_EQ(console.sounds.size(), 0u);
}

// Where the bottom border shows the width callers see: left of the INS field.
std::string WidthField(const HeadlessConsole& c) { return c.Text(24, 63, 11); }

TEST_F(LiveColors, TheBottomBorderShowsTheWidthCallersSee) {
  const std::string seventy(70, 'w');
  s.console.Push(keys::Ext(Scan::Down));
  s.console.Push(keys::Ext(Scan::Down));
  Edit({"Hello @USER@!", "no codes", seventy + "@USER@"});
  // Line 3: 76 typed, and the sample value TAVIN ORLAMY (12) for the code (6): 82.
  EXPECT_EQ(WidthField(s.console), "\xb4shown 82\xc3\xc4");
  EXPECT_EQ(s.console.Get(24, 64).attr, kMistakeAttr);
}

// A caller's screen holds 80 columns: a line that fills it exactly is no mistake.
TEST_F(LiveColors, OnlyALineWiderThan80ColumnsIsFlagged) {
  struct Case {
    int typed;  // w's before the code word, whose sample value TAVIN ORLAMY shows 12 wide
    const char* field;
    bool flagged;
  };
  const Case cases[] = {{68, "\xb4shown 80\xc3\xc4", false}, {69, "\xb4shown 81\xc3\xc4", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Edit({std::string(static_cast<std::size_t>(c.typed), 'w') + "@USER@"});
    EXPECT_EQ(WidthField(s.console), c.field);
    EXPECT_EQ(s.console.Get(24, 64).attr, c.flagged ? kMistakeAttr : p.theme.accent);
  }
}

TEST_F(LiveColors, TheWidthFieldFollowsTheCursorsLine) {
  Edit({"Hello @USER@!", "no codes"});
  EXPECT_EQ(WidthField(s.console), "\xb4shown 19\xc3\xc4");  // 13 typed; 19 shown
  EXPECT_EQ(s.console.Get(24, 64).attr, p.theme.accent);
  s.console.Push(keys::Ext(Scan::Down));
  Edit({"Hello @USER@!", "no codes"});
  EXPECT_EQ(WidthField(s.console), std::string(11, '\xc4'));  // as typed: nothing to say
}

TEST_F(LiveColors, F3InsertsTheColourCodeAtTheCursor) {
  // The cursor after "@1E@ab": the picker opens on 1E; Right, Down make it 2F.
  for (int i = 0; i < 6; ++i) s.console.Push(keys::Ext(Scan::Right));
  s.console.Push(keys::Ext(Scan::F3));
  s.console.Push(keys::Ext(Scan::Right));
  s.console.Push(keys::Ext(Scan::Down));
  s.console.Push(keys::kEnter);
  s.console.Push(keys::kEscape);
  s.console.Type("n");  // the edited lines are in the form; nothing is saved
  p.tk.Start();
  p.current = Form({"@1E@abcd"});
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "@1E@ab@2F@cd");
}

TEST_F(LiveColors, F3OpensOnTheColourInEffectAtTheCursor) {
  for (int i = 0; i < 6; ++i) s.console.Push(keys::Ext(Scan::Right));
  s.console.Push(keys::Ext(Scan::F3));
  Edit({"@1E@abcd"});
  const std::string status = s.console.RowText(15);
  EXPECT_NE(status.find("@1E@  yellow on blue"), std::string::npos) << status;
}

TEST_F(LiveColors, F4InsertsTheCodeWordAndEscapeInsertsNothing) {
  s.console.Push(keys::Ext(Scan::End));
  s.console.Type(" ");
  s.console.Push(keys::Ext(Scan::F4));
  s.console.Type("us");
  s.console.Push(keys::kEnter);
  s.console.Push(keys::Ext(Scan::F4));
  s.console.Push(keys::kEscape);
  s.console.Push(keys::Ext(Scan::F3));
  s.console.Push(keys::kEscape);
  s.console.Push(keys::kEscape);
  s.console.Type("n");
  p.tk.Start();
  p.config = ProgramConfig::Defaults();
  p.current = Form({"Hi "});
  ASSERT_TRUE(test::RunUntilIdle([&] { CmdBulletinText(p); }));
  EXPECT_EQ(Body(1), "Hi @USER@");
}

TEST_F(LiveColors, TheCodeListHasEverySampleCodeAndTheScreenCodes) {
  ProgramConfig config = ProgramConfig::Defaults();
  config.SetSample("USER", "ANN LEE");
  const std::vector<CodeEntry> codes = CodeWordEntries(config);
  ASSERT_EQ(codes.size(), 43u);
  EXPECT_EQ(codes[13].word, "USER");
  EXPECT_EQ(codes[13].note, "ANN LEE");
  std::vector<std::string> last;
  for (std::size_t i = 38; i < codes.size(); ++i) last.push_back(codes[i].word);
  EXPECT_EQ(last, (std::vector<std::string>{"PAUSE", "CLS", "NOPAUSE", "STOP", "NOSTOP"}));
}

}  // namespace
}  // namespace quirno
