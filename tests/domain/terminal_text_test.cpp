// The caller's view as terminal text: exact bytes for a small view, and
// libvterm, an independent terminal, showing every test bulletin's cells.
#include "domain/export/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/bulletin_writer.h"
#include "domain/export_test_forms.h"
#include "domain/terminal_check.h"
#include "platform/codepage.h"
#include "support/vterm_screen.h"

namespace quirno {
namespace {

using namespace std::string_literals;

const char* ModeName(TerminalColors colors) {
  switch (colors) {
    case TerminalColors::kNone:
      return "None";
    case TerminalColors::kSixteen:
      return "Sixteen";
    case TerminalColors::kTrueColor:
      return "TrueColor";
  }
  return "?";
}

// Bright red on black follows blinking yellow on blue: blink goes off with SGR 25; the blanks on green
// stay, the black ones after them do not; code page 437 glyphs come as UTF-8.
TEST(TerminalText, SendsAttributesWhereTheyChangeAndEndsEveryLineWithSgr0) {
  const CallersView view =
      ComputeCallersView("@1F@ab@1F@c@9E@d@0C@e@20@  \r\n@07@\x01\xDB\x00x\r\n\r\n"s, ProgramConfig::Defaults());
  ASSERT_EQ(view.rows, 3);
  struct Case {
    TerminalColors colors;
    std::string bytes;
  };
  const Case cases[] = {
      {TerminalColors::kNone, "abcde  \n\xE2\x98\xBA\xE2\x96\x88 x\n\n"},
      {TerminalColors::kSixteen,
       "\x1b[97;44mabc\x1b[93;5md\x1b[91;40;25me\x1b[30;42m  \x1b[0m\n"
       "\x1b[37;40m\xE2\x98\xBA\xE2\x96\x88 x\x1b[0m\n"
       "\x1b[0m\n"},
      {TerminalColors::kTrueColor,
       "\x1b[38;2;255;255;255;48;2;0;0;170mabc\x1b[38;2;255;255;85;5md\x1b[38;2;255;85;85;48;2;0;0;0;25me"
       "\x1b[38;2;0;0;0;48;2;0;170;0m  \x1b[0m\n"
       "\x1b[38;2;170;170;170;48;2;0;0;0m\xE2\x98\xBA\xE2\x96\x88 x\x1b[0m\n"
       "\x1b[0m\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalText(view, c.colors), c.bytes) << ModeName(c.colors);
}

#ifdef QUIRNO_HAVE_VTERM
struct ShownCase {
  test::ExportForm form;
  TerminalColors colors;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.form.name << ModeName(c.colors); }

std::vector<ShownCase> ShownCases() {
  std::vector<ShownCase> cases;
  for (const test::ExportForm& f : test::ExportForms()) {
    for (TerminalColors c : {TerminalColors::kNone, TerminalColors::kSixteen, TerminalColors::kTrueColor}) {
      cases.push_back({f, c});
    }
  }
  return cases;
}

class TerminalTextOf : public ::testing::TestWithParam<ShownCase> {};

// The tty turns each line feed into CR LF.
std::string AsTtySends(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST_P(TerminalTextOf, ShowsTheCallersViewOnAnIndependentTerminal) {
  const CallersView view = ComputeCallersView(BulletinText(GetParam().form.form), ProgramConfig::Defaults());
  const TerminalColors colors = GetParam().colors;
  const std::string text = TerminalText(view, colors);
  test::VtermScreen vt(view.rows + 1, 80);  // room for the last line feed
  vt.Feed(AsTtySends(text));
  EXPECT_EQ(vt.scrolled_lines, 0);
  EXPECT_EQ(vt.CursorRow(), view.rows + 1);

  EXPECT_EQ(test::CellsNotShown(vt, view, colors != TerminalColors::kNone), "");

  // Without colours no escape at all; with them one SGR where a row starts
  // and one at each change of attribute, and SGR 0 at the end of each line.
  if (colors == TerminalColors::kNone) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    return;
  }
  std::size_t start = 0;
  for (int row = 1; row <= view.rows; ++row) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    EXPECT_TRUE(line.ends_with("\x1b[0m")) << "row " << row;
    std::size_t sequences = 0;
    for (std::size_t at = line.find('\x1b'); at != std::string::npos; at = line.find('\x1b', at + 1)) ++sequences;
    int last = 80;
    while (last > 0 && codepage::ToUnicode(view.At(row, last).ch) == U' ' && (view.BoardAttr(row, last) & 0x70) == 0)
      --last;
    std::size_t changes = last > 0 ? 1 : 0;
    for (int col = 2; col <= last; ++col) changes += view.BoardAttr(row, col) != view.BoardAttr(row, col - 1);
    EXPECT_EQ(sequences, changes + 1) << "row " << row;
  }
  EXPECT_EQ(start, text.size());
}

INSTANTIATE_TEST_SUITE_P(Forms, TerminalTextOf, ::testing::ValuesIn(ShownCases()),
                         [](const auto& info) { return info.param.form.name + ModeName(info.param.colors); });
#endif

}  // namespace
}  // namespace quirno
