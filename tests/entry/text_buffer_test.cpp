// The text buffer on its own, with no console: word wrap, the edits, undo and redo, and the edit history.
#include "entry/text_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/editor_cases.h"

namespace quirno {
namespace {

using namespace test;

// The keys of a script on the text alone, as the editor runs them: a word
// wrap run when an edit asks for one, and Backspace's pending delete.
Outcome EditTextAlone(const std::vector<std::string>& before, std::string_view keys) {
  std::vector<std::string> body = Body(before);
  TextBuffer text(body, {.wrapWidth = 78, .lineOutput = true, .tabWidth = 8, .shownWidth = 78});
  Outcome o;
  for (const Token& t : Tokens(keys)) {
    if (t.named == nullptr) {
      if (text.StartTyping()) {
        text.Put(TextBuffer::Typed(t.typed));
        text.MovePastTyped();
      }
    } else if (t.named->edit != nullptr) {
      (text.*t.named->edit)();
    } else {
      ADD_FAILURE() << t.named->name << " needs the window";
    }
    text.SettleAll();
    o.errorSignals += text.TakeEffects().signals;
  }
  o.row = text.Line();
  o.col = text.Column();
  o.count = std::move(text).Output(body);
  o.all = body;
  for (int i = 1; i <= o.count; ++i) o.lines.push_back(body[static_cast<std::size_t>(i)]);
  return o;
}

// The text alone, without a console.
class WordWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WordWrapTest, LinesAndCursorAfterKeys) {
  const WrapCase& c = GetParam();
  ExpectOutcome(EditTextAlone(c.before, c.keys), c);
}

INSTANTIATE_TEST_SUITE_P(TextBuffer, WordWrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- undo and redo

// The keys before the last undo, and the same keys with that undo redone.
std::pair<std::string, std::string> WithoutAndRedone(const std::string& keys) {
  const std::string undo = "{AltU}";
  const std::string without = keys.substr(0, keys.size() - undo.size());
  return {without, keys + "{AltE}"};
}

class UndoTest : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoTest, PutsBackTheTextAndTheCursorAndRedoDoesItAgain) {
  const UndoCase& c = GetParam();
  ExpectUndone(EditTextAlone(c.before, c.keys), c);
  if (!c.redoable) return;
  const auto [without, redone] = WithoutAndRedone(c.keys);
  const Outcome edited = EditTextAlone(c.before, without), again = EditTextAlone(c.before, redone);
  EXPECT_EQ(again.lines, edited.lines);
  EXPECT_EQ(std::pair(again.row, again.col), std::pair(edited.row, edited.col));
}

INSTANTIATE_TEST_SUITE_P(TextBuffer, UndoTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });
// At the 50-line limit nothing typed, wrapped or pasted costs text: after each
// edit that adds text (insert mode) the characters that were there (blanks
// aside) are still there in their order, in 50 lines of at most 78 columns.
TEST(TextBuffer, AFullBodyNeverLosesText) {
  auto text = [](const TextBuffer& t) {
    std::string s;
    for (int i = 1; i <= t.MaxLines(); ++i) {
      for (const char c : t.Text(i)) {
        if (c != ' ' && c != TextBuffer::kMark) s.push_back(c);
      }
    }
    return s;
  };
  auto within = [](const std::string& was, const std::string& now) {  // `was` a subsequence of `now`
    std::size_t k = 0;
    for (const char c : now) k += k < was.size() && was[k] == c;
    return k == was.size();
  };
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::string> body(kLines + 1);
    for (int i = 1; i <= kLines; ++i) {
      while (static_cast<int>(body[static_cast<std::size_t>(i)].size()) < 40 + pick(34)) {
        body[static_cast<std::size_t>(i)] += Rep(static_cast<char>('a' + pick(26)), 1 + pick(9)) + " ";
      }
    }
    TextBuffer t(body, {.wrapWidth = 78, .insert = true});
    std::string was = text(t);
    int refused = 0;
    for (int step = 0; step < 200; ++step) {
      const int kind = pick(12);
      if (kind < 5) {
        for (int k = pick(12); k >= 0; --k) {
          if (t.StartTyping() && t.Put("xy -"[pick(4)])) t.MovePastTyped();
        }
      } else if (kind == 5) {
        t.Enter();
      } else if (kind == 6) {
        t.Tab();
      } else if (kind == 7) {
        t.Paste(pick(2) ? "pasted words\rand more" : Rep('p', pick(200)));
      } else if (kind == 8) {
        t.OpenLine();
      } else {
        t.MoveTo(1 + pick(kLines), 1 + pick(80));
      }
      refused += t.TakeEffects().full;
      const std::string now = text(t);
      ASSERT_TRUE(within(was, now)) << "seed " << seed << ", step " << step;
      was = now;
      ASSERT_LE(t.Count(), kLines);
      for (int i = 1; i <= kLines; ++i) {
        const std::string& s = t.Text(i);
        ASSERT_LE(s.size() - (!s.empty() && s.back() == TextBuffer::kMark), 78u) << "line " << i;
      }
    }
    EXPECT_GT(refused, 0) << "seed " << seed;  // the limit was met
  }
}

// The history on its own, as a buffer drives it: a recorded step undone and
// done again in the history's text, the cursor where the step puts it; a
// record that changes no byte makes no step, only the lines in use follow.
TEST(EditHistory, RecordsUndoesAndRedoesWithoutABuffer) {
  const std::string m(1, TextBuffer::kMark);
  const std::vector<std::string> opened = {"", "one" + m, "two" + m, m, m};
  const std::vector<std::string> edited = {"", "one" + m, "twice and" + m, "more" + m, m};
  EditHistory h;
  h.Start(opened, 2);
  EXPECT_FALSE(h.Undo());
  h.Record(edited, 3, {2, 4}, {3, 5});
  h.Record(edited, 4, {3, 5}, {4, 1});  // the cursor went below the text
  EXPECT_EQ(h.UndoSteps(), 1u);
  EXPECT_EQ(h.Used(), 4);
  EXPECT_EQ(h.Undo(), (TextPos{2, 4}));
  EXPECT_EQ(h.Text(), opened);
  EXPECT_EQ(h.Used(), 2);
  EXPECT_FALSE(h.Undo());
  EXPECT_EQ(h.Redo(), (TextPos{3, 5}));
  EXPECT_EQ(h.Text(), edited);
  EXPECT_EQ(h.Used(), 4);
  EXPECT_FALSE(h.Redo());
  h.Undo();
  h.Record({"", "new" + m, m, m, m}, 1, {1, 1}, {1, 4});  // a new step ends the redo history
  EXPECT_EQ(h.RedoSteps(), 0u);
  EXPECT_EQ(h.UndoSteps(), 1u);
}

TEST(EditHistory, KeepsTheLast1000Steps) {
  std::vector<std::string> body(kLines + 1);
  EditHistory history;
  TextBuffer text(body, {.wrapWidth = 78, .insert = true}, &history);
  for (int i = 0; i < 1100; ++i) {
    for (const char c : std::string("w ")) {
      if (text.StartTyping()) text.Put(c);
      text.MovePastTyped();
    }
    text.TakeEffects();
    if (i % 30 == 29) text.Enter();
  }
  text.EndStep();
  EXPECT_EQ(history.UndoSteps(), EditHistory::kMaxSteps);
}

// Random edits of every kind: undoing all of them gives the text as it was
// opened, redoing all of them the text as they left it.
TEST(EditHistory, RandomEditsUndoneAndRedoneInFull) {
  std::vector<std::string> start = Body(Numbered(30));
  start[3] = A70 + " bbbb cccc dd";
  start[10] = A76 + " " + Rep('e', 60) + " ff gg";
  using Snapshot = std::pair<std::vector<std::string>, int>;
  const TextEdit edits[] = {
      &TextBuffer::Enter,    &TextBuffer::Backspace,  &TextBuffer::Tab,        &TextBuffer::Delete,
      &TextBuffer::OpenLine, &TextBuffer::DeleteLine, &TextBuffer::DeleteWord, &TextBuffer::ToggleInsert,
      &TextBuffer::Up,       &TextBuffer::Down,       &TextBuffer::Left,       &TextBuffer::Right,
      &TextBuffer::WordLeft, &TextBuffer::WordRight,  &TextBuffer::Home,       &TextBuffer::End};
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    EditHistory history;
    TextBuffer text(start, {.wrapWidth = 78}, &history);
    auto snapshot = [&text] {
      Snapshot s{{}, text.Count()};
      for (int i = 1; i <= text.MaxLines(); ++i) s.first.push_back(text.Text(i));
      return s;
    };
    const Snapshot opened = snapshot();
    for (int step = 0; step < 400; ++step) {
      const int kind = pick(10);
      if (kind < 4) {
        const std::string chars = "ab -.:x ";
        for (int k = pick(6); k >= 0; --k) {
          if (text.StartTyping()) text.Put(chars[static_cast<std::size_t>(pick(8))]);
          text.MovePastTyped();
        }
      } else if (kind < 7) {
        (text.*edits[pick(16)])();
      } else if (kind == 7) {
        text.MoveTo(1 + pick(text.MaxLines()), 1 + pick(80));
      } else if (kind == 8) {
        text.Paste(pick(2) ? "pasted words\rand a line" : Rep('p', pick(90)));
      } else {
        text.Remove({1 + pick(40), 1 + pick(80)}, {1 + pick(40), 1 + pick(80)}, pick(2) == 0);
      }
      text.SettleAll();
      text.TakeEffects();
    }
    text.EndStep();
    const Snapshot edited = snapshot();
    ASSERT_LT(history.UndoSteps(), EditHistory::kMaxSteps);
    while (history.UndoSteps() > 0) text.Undo();
    EXPECT_EQ(snapshot(), opened) << "seed " << seed;
    while (history.RedoSteps() > 0) text.Redo();
    EXPECT_EQ(snapshot(), edited) << "seed " << seed;
    EXPECT_EQ(text.TakeEffects().signals, 0);
  }
}
// Find, replace and moving lines on the text alone: what they refuse leaves the text as it was.
TEST(TextBufferFind, MatchesRunAcrossSoftLineEndsButNeverAcrossHardReturns) {
  const std::vector<std::string> body = Body({Rep('a', 72) + " big dogs", "cat", "dog"});
  TextBuffer text(body, {.wrapWidth = 78, .lineOutput = true, .tabWidth = 8, .shownWidth = 78});
  ASSERT_EQ(text.Text(2), "dogs\xff");  // wrapped after "big "
  const auto soft = text.Find("big dogs", {1, 1});
  ASSERT_TRUE(soft);
  EXPECT_EQ(soft->from, (TextPos{1, 74}));
  EXPECT_EQ(soft->to, (TextPos{2, 5}));
  EXPECT_FALSE(text.Find("dogcat", {1, 1}));
  EXPECT_FALSE(text.Find("dog\rcat", {1, 1}));
  EXPECT_EQ(text.CountMatches("DOG"), 0);
  EXPECT_EQ(text.CountMatches("dog"), 2);
  EXPECT_EQ(text.CountMatches("aa"), 36);  // each character in one match at most
}

TEST(TextBufferFind, AReplacementThatWouldPushTextOutOfLine50IsRefusedWhole) {
  std::vector<std::string> full;
  for (int i = 1; i <= kLines; ++i) full.push_back("word " + Rep('x', 70));
  std::vector<std::string> body = Body(full);
  TextBuffer text(body, {.wrapWidth = 78, .lineOutput = true, .tabWidth = 8, .shownWidth = 78});
  EXPECT_FALSE(text.Replace({1, 1}, {1, 5}, "a much longer word"));
  EXPECT_EQ(text.TakeEffects().signals, 1);
  std::vector<std::string> out(kLines + 1);
  EXPECT_EQ(text.Copy(out), kLines);
  EXPECT_EQ(out[1], "word " + Rep('x', 70));
  EXPECT_EQ(out[50], "word " + Rep('x', 70));
  EXPECT_TRUE(text.Replace({1, 1}, {1, 5}, "WORD"));
  text.Copy(out);
  EXPECT_EQ(out[1], "WORD " + Rep('x', 70));
  EXPECT_FALSE(text.InsertWhole("one\rtwo\r"));
  text.Copy(out);
  EXPECT_EQ(out[1], "WORD " + Rep('x', 70));
}

TEST(TextBufferFind, MovingLinesPastTheEndsIsRefused) {
  std::vector<std::string> body = Body({"one", "two"});
  TextBuffer text(body, {.wrapWidth = 78, .lineOutput = true, .tabWidth = 8, .shownWidth = 78});
  EXPECT_FALSE(text.MoveLines(1, 1, -1));
  EXPECT_FALSE(text.MoveLines(1, 2, 1));
  EXPECT_TRUE(text.MoveLines(1, 1, 1));
  EXPECT_EQ(text.Line(), 2);
  std::vector<std::string> out(kLines + 1);
  text.Copy(out);
  EXPECT_EQ(out[1], "two");
  EXPECT_EQ(out[2], "one");
}

}  // namespace
}  // namespace quirno
