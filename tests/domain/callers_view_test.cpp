// The caller's view: the code scanner that keeps the code words, and the whole
// bulletin as cells, placed as the preview places it but without page prompts.
#include "domain/callers_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirno {
namespace {

DisplayToken Text(std::string t) { return {DisplayToken::kText, std::move(t), 0, 0}; }
DisplayToken Code(std::string t) { return {DisplayToken::kCode, std::move(t), 0, 0}; }
DisplayToken Color(int fg, int bg) { return {DisplayToken::kColor, {}, fg, bg}; }

TEST(ScanDisplayLine, KeepsTheCodeWords) {
  struct Case {
    const char* line;
    std::vector<DisplayToken> expected;
  };
  const std::vector<Case> cases = {
      {"Hello @USER@!", {Text("Hello "), Code("USER"), Text("!")}},
      {"@1F@A@ 5@B@ON@", {Color(15, 1), Text("A"), Color(5, 5), Text("B"), Color(0, 0)}},
      {"x@@y", {Text("x"), Code(""), Text("y")}},
      {"@CLS@@user@", {Code("CLS"), Code("user")}},
      {"Hi @USER", {Text("Hi "), Code("USER"), Text("USER")}},  // unclosed: carried out, then shown
      {"@1F", {Color(15, 1), Text("1F")}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanDisplayLine(c.line), c.expected) << c.line;
}

std::string RowText(const CallersView& v, int row) {
  std::string s;
  for (int col = 1; col <= 80; ++col) s += static_cast<char>(v.At(row, col).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

TEST(CallersView, OneRowPerLineWrappedAsThePreviewWraps) {
  const ProgramConfig config = ProgramConfig::Defaults();
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> rows;
  };
  std::vector<std::string> thirty;
  for (int i = 1; i <= 30; ++i) thirty.push_back("L" + std::to_string(i));
  const std::vector<Case> cases = {
      {"empty file", "", {""}},
      {"sample value", "Hello @USER@!\r\n", {"Hello TAVIN ORLAMY!"}},
      {"80 characters fill one row", std::string(80, 'w') + "\r\nY\r\n", {std::string(80, 'w'), "Y"}},
      {"81 characters wrap", std::string(81, 'w') + "\r\n", {std::string(80, 'w'), "w"}},
      {"empty lines keep their rows", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
      {"a paused line is blanked", "one\r\nbefore@PAUSE@after\r\nnext\r\n", {"one", "", "next"}},
      {"no page prompts", Lines(30), thirty},
      {"end-of-file mark",
       "ab\x1a"
       "cd\r\n",
       {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CallersView v = ComputeCallersView(c.file, config);
    ASSERT_EQ(v.rows, static_cast<int>(c.rows.size()));
    ASSERT_EQ(v.cells.size(), 80u * c.rows.size());
    ASSERT_EQ(v.blinking.size(), v.cells.size());
    for (int r = 1; r <= v.rows; ++r) EXPECT_EQ(RowText(v, r), c.rows[static_cast<std::size_t>(r - 1)]) << r;
  }
}

// The row a caller's "@PAUSE@" leaves: columns 1-79 blanked in the last colour
// code's pair (the prompt is gone, its colour is not), column 80 untouched,
// and the text after it on the next row in that colour.
TEST(CallersView, APauseRowIsBlankedInTheLastColourToColumn79) {
  const CallersView v = ComputeCallersView("@1F@" + std::string(80, 'x') + "\r\n@4E@half@9A@@PAUSE@\r\nnext\r\n",
                                           ProgramConfig::Defaults());
  ASSERT_EQ(v.rows, 3);
  for (int c = 1; c <= 79; ++c) {
    ASSERT_EQ(v.At(2, c), (Cell{' ', 0x1A})) << c;
    ASSERT_EQ(v.BoardAttr(2, c), 0x9A) << c;
  }
  EXPECT_EQ(v.At(2, 80), (Cell{' ', 0x07}));
  EXPECT_EQ(v.At(3, 1), (Cell{'n', 0x1A}));
}

TEST(CallersView, BackgroundsEightToFifteenBlinkOnTheBoard) {
  const CallersView v = ComputeCallersView("@9A@X@ 5@Y@F0@Z\r\n", ProgramConfig::Defaults());
  EXPECT_EQ(v.At(1, 1), (Cell{'X', 0x1A}));  // the preview's attribute: low three bits of the background
  EXPECT_EQ(v.BoardAttr(1, 1), 0x9A);
  EXPECT_EQ(v.At(1, 2), (Cell{'Y', 0x55}));
  EXPECT_EQ(v.BoardAttr(1, 2), 0x55);
  EXPECT_EQ(v.BoardAttr(1, 3), 0xF0);
  EXPECT_EQ(v.At(1, 4), (Cell{' ', 0x07}));  // as the preview clears its screen
  EXPECT_EQ(v.BoardAttr(1, 4), 0x07);
}

TEST(CallersView, ClearsTheScreenWhenTheFileOpensWithCls) {
  const ProgramConfig config = ProgramConfig::Defaults();
  EXPECT_TRUE(ComputeCallersView("@CLS@@NOSTOP@@1E@top\r\n", config).clearsScreen);
  EXPECT_TRUE(ComputeCallersView("@1E@@CLS@top\r\n", config).clearsScreen);
  EXPECT_FALSE(ComputeCallersView("@NOPAUSE@@STOP@@1E@top\r\n", config).clearsScreen);
  EXPECT_FALSE(ComputeCallersView("top@CLS@\r\n", config).clearsScreen);
  EXPECT_FALSE(ComputeCallersView("top\r\n@CLS@\r\n", config).clearsScreen);
}

}  // namespace
}  // namespace quirno
