// ANSI art: libvterm, an independent terminal, shows the caller's view from the
// .ANS; only the sequences every BBS terminal knows are sent; the SAUCE record
// reads back.
#include "domain/export/ansi_art.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/export_test_forms.h"
#include "platform/codepage.h"
#include "support/vterm_screen.h"

namespace quirno {
namespace {

constexpr std::size_t kSauce = 128;

struct Split {
  std::string art, sauce;
  char eof = 0;
};

Split SplitFile(const std::string& ans) {
  EXPECT_GT(ans.size(), kSauce);
  return {ans.substr(0, ans.size() - kSauce - 1), ans.substr(ans.size() - kSauce), ans[ans.size() - kSauce - 1]};
}

// The escape sequences of the art, and the text between them.
struct Scanned {
  std::vector<std::string> sequences;  // without the ESC [
  std::string text;
};

Scanned Scan(const std::string& art) {
  Scanned s;
  for (std::size_t i = 0; i < art.size(); ++i) {
    if (art[i] != '\x1b') {
      s.text += art[i];
      continue;
    }
    std::size_t end = i + 2;
    while (end < art.size() && (std::isdigit(static_cast<unsigned char>(art[end])) || art[end] == ';')) ++end;
    s.sequences.push_back(art.substr(i + 1, end - i));
    i = end;
  }
  return s;
}

// Every sequence that is not one of SGR 0, 1, 5, 30-37, 40-47, ESC[2J, ESC[H or ESC[K.
std::string ForeignSequences(const std::string& art) {
  std::string foreign;
  for (const std::string& seq : Scan(art).sequences) {
    bool known = seq == "[2J" || seq == "[H" || seq == "[K";
    if (seq.size() > 2 && seq.front() == '[' && seq.back() == 'm') {
      known = true;
      std::stringstream params(seq.substr(1, seq.size() - 2));
      for (std::string p; std::getline(params, p, ';');) {
        const int n = p.empty() ? -1 : std::stoi(p);
        known = known && (n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47));
      }
    }
    if (!known) foreign += seq + "; ";
  }
  return foreign;
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c < 128) {
      out += static_cast<char>(c);
    } else {
      out += codepage::Utf8Of(c);
    }
  }
  return out;
}

std::uint32_t Number(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

class AnsiArtOf : public ::testing::TestWithParam<test::ExportForm> {};

#ifdef QUIRNO_HAVE_VTERM
// SGR 0 leaves the terminal's own colours: light grey on black on a PC.
int PcColor(const test::TermColor& c, int byDefault) {
  if (c.is_default) return byDefault;
  return ((c.index & 1) << 2) | (c.index & 2) | ((c.index & 4) >> 2);
}

// The terminal's rows 1.. against the view's rows from firstRow on; a blank
// shows only its background.
void ExpectShown(const test::VtermScreen& vt, const CallersView& view, int firstRow, int screenRows) {
  int wrong = 0;
  for (int row = 1; row <= screenRows && wrong < 5; ++row) {
    for (int col = 1; col <= 80 && wrong < 5; ++col) {
      const Cell c = view.At(firstRow + row - 1, col);
      const std::uint8_t attr = view.BoardAttr(firstRow + row - 1, col);
      const test::TermCell t = vt.Cell(row, col);
      const int fg = PcColor(t.fg, 7) | (t.bold ? 8 : 0), bg = PcColor(t.bg, 0);
      // A blank shows no foreground, but its blink bit shows in iCE viewers as a bright background.
      const bool ok = bg == ((attr >> 4) & 7) && t.blink == ((attr & 0x80) != 0) &&
                      (c.ch == ' ' || (t.ch == codepage::ToUnicode(c.ch) && fg == (attr & 15)));
      if (!ok) {
        ++wrong;
        ADD_FAILURE() << "row " << firstRow + row - 1 << ", column " << col << ": want code " << int(c.ch) << " attr "
                      << int(attr) << ", got U+" << std::hex << int(t.ch) << std::dec << " fg " << fg << " bg " << bg
                      << " blink " << t.blink;
      }
    }
  }
}

TEST_P(AnsiArtOf, ShowsTheCallersViewOnAnIndependentTerminal) {
  const CallersView view = ComputeCallersView(BulletinText(GetParam().form), ProgramConfig::Defaults());
  const Split file = SplitFile(AnsiArt(view, {"NEWS", "Tavin Orlamy", "Kelvane BBS", "20250102"}));
  EXPECT_EQ(file.eof, '\x1a');
  EXPECT_EQ(ForeignSequences(file.art), "");
  EXPECT_EQ(file.art.find("\x1b[2J") != std::string::npos, GetParam().form.ClearStartScreen());

  {
    test::VtermScreen vt(view.rows + 1, 80);  // room for the last line's CR LF
    vt.Feed(Utf8(file.art));
    EXPECT_EQ(vt.scrolled_lines, 0);
    ExpectShown(vt, view, 1, view.rows);
  }
  // On a screen smaller than the art the rows scroll in: none of them may keep
  // a colour the art did not give it.
  constexpr int kSmall = 6;
  if (view.rows > kSmall) {
    test::VtermScreen vt(kSmall, 80);
    vt.Feed(Utf8(file.art));
    std::string_view tail = file.art;
    if (tail.ends_with("\x1b[0m")) tail.remove_suffix(4);
    const bool endsWithNewLine = tail.ends_with("\r\n");  // else the last row is full and ends by wrapping
    const int shown = endsWithNewLine ? kSmall - 1 : kSmall;
    ExpectShown(vt, view, view.rows - shown + 1, shown);
  }
}
#endif

TEST_P(AnsiArtOf, SauceRecordReadsBack) {
  const ProgramConfig config = ProgramConfig::Defaults();
  const CallersView view = ComputeCallersView(BulletinText(GetParam().form), config);
  const std::string ans =
      AnsiArt(view, {"NEWS    ", "Tavin Orlamy", "A BBS Name Of Over Twenty Characters", "20250102"});
  const Split file = SplitFile(ans);
  const std::string& s = file.sauce;
  EXPECT_EQ(s.substr(0, 7), "SAUCE00");
  EXPECT_EQ(s.substr(7, 35), "NEWS" + std::string(31, ' '));
  EXPECT_EQ(s.substr(42, 20), "Tavin Orlamy        ");
  EXPECT_EQ(s.substr(62, 20), "A BBS Name Of Over T");
  EXPECT_EQ(s.substr(82, 8), "20250102");
  EXPECT_EQ(Number(s, 90, 4), file.art.size());
  EXPECT_EQ(s[94], 1);  // character
  EXPECT_EQ(s[95], 1);  // ANSi
  EXPECT_EQ(Number(s, 96, 2), 80u);
  EXPECT_EQ(Number(s, 98, 2), static_cast<std::uint32_t>(view.rows));
  EXPECT_EQ(Number(s, 100, 4), 0u);
  EXPECT_EQ(s[104], 0);  // no comments
  EXPECT_EQ(s[105], 0);  // backgrounds 8-15 blink: no iCE colours
  EXPECT_EQ(s.substr(106), "IBM VGA" + std::string(15, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Forms, AnsiArtOf, ::testing::ValuesIn(test::ExportForms()),
                         [](const auto& info) { return info.param.name; });

// Bytes that terminals act on never reach them raw: each glyph shows as a look-alike.
TEST(AnsiArt, ControlGlyphsAreNotSentAsControls) {
  std::string line;
  for (int c = 1; c < 256; ++c) {
    if (c != 26 && c != '@') line += static_cast<char>(c);
  }
  const CallersView view = ComputeCallersView(line + "\r\n" + std::string(1, '\0') + "\r\n", ProgramConfig::Defaults());
  const std::string art = SplitFile(AnsiArt(view, {"", "", "", "20250102"})).art;
  std::string rest;
  const std::string text = Scan(art).text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      ++i;
    } else {
      rest += text[i];
    }
  }
  for (char c : {'\0', '\a', '\b', '\t', '\n', '\r', '\x1a', '\x1b'}) {
    EXPECT_EQ(rest.find(c), std::string::npos) << "byte " << int(c);
  }
  EXPECT_NE(rest.find(static_cast<char>(249)), std::string::npos);  // the bullet of code 7
}

// A terminal that wraps as soon as column 80 is written (ANSI.SYS and its
// kind): the text of each row, the escape sequences skipped.
std::vector<std::string> RowsWrappingAtOnce(const std::string& art, int rows) {
  std::vector<std::string> screen(static_cast<std::size_t>(rows), std::string(80, ' '));
  int row = 0, col = 0;
  for (std::size_t i = 0; i < art.size(); ++i) {
    const char c = art[i];
    if (c == '\x1b') {
      while (i < art.size() && !std::isalpha(static_cast<unsigned char>(art[i + 1]))) ++i;
      if (art.compare(i + 1, 1, "K") == 0 && row < rows)
        screen[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(col), static_cast<std::size_t>(80 - col),
                                                      static_cast<std::size_t>(80 - col), ' ');
      ++i;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      ++row;
    } else {
      if (row < rows) screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c;
      if (++col == 80) {
        col = 0;
        ++row;
      }
    }
  }
  return screen;
}

// Only a row that reaches column 80 ends by wrapping; every other row, empty
// ones after a full row among them, ends with CR LF, and both kinds of
// terminal put every row where it belongs.
TEST(AnsiArt, OnlyAFullRowEndsByWrapping) {
  const std::string file = std::string(80, 'a') + "\r\nshort\r\n\r\n@1F@" + std::string(80, 'b') +
                           "\r\n@07@after\r\n\r\n@4E@" + std::string(80, 'c') + "\r\n\r\n@07@end\r\n";
  const CallersView view = ComputeCallersView(file, ProgramConfig::Defaults());
  ASSERT_EQ(view.rows, 9);
  const std::string art = SplitFile(AnsiArt(view, {"", "", "", "20250102"})).art;
  int lineEnds = 0;
  for (std::size_t at = art.find("\r\n"); at != std::string::npos; at = art.find("\r\n", at + 2)) ++lineEnds;
  EXPECT_EQ(lineEnds, 6);  // nine rows, three of them full
  EXPECT_EQ(ForeignSequences(art), "");

  const std::vector<std::string> atOnce = RowsWrappingAtOnce(art, view.rows + 1);
  for (int row = 1; row <= view.rows; ++row) {
    std::string want;
    for (int col = 1; col <= 80; ++col) want += static_cast<char>(view.At(row, col).ch);
    EXPECT_EQ(atOnce[static_cast<std::size_t>(row - 1)], want) << "row " << row;
  }
#ifdef QUIRNO_HAVE_VTERM
  test::VtermScreen tall(view.rows + 1, 80);  // libvterm holds the wrap back
  tall.Feed(art);
  EXPECT_EQ(tall.scrolled_lines, 0);
  ExpectShown(tall, view, 1, view.rows);
  test::VtermScreen small(3, 80);  // the full rows wrap into rows that scroll in
  small.Feed(art);
  ExpectShown(small, view, view.rows - 1, 2);
#endif
}

// `cat NEWS.ANS` shows the SAUCE record too: no control from a name or a sample value reaches the terminal.
TEST(AnsiArt, SauceFieldsHoldPrintableCharactersOnly) {
  const CallersView view = ComputeCallersView("x\r\n", ProgramConfig::Defaults());
  const Split file = SplitFile(AnsiArt(view, {"A\x1b]52;c;SGk=\aB", "Ann\x07", "Kel\x1b[2Jvane", "20250102"}));
  EXPECT_EQ(file.sauce.substr(7, 35), "A?]52;c;SGk=?B" + std::string(21, ' '));
  EXPECT_EQ(file.sauce.substr(42, 20), "Ann?" + std::string(16, ' '));
  EXPECT_EQ(file.sauce.substr(62, 20), "Kel?[2Jvane" + std::string(9, ' '));
}

// A box drawn with any control character shows, row for row, as look-alikes.
TEST(AnsiArt, ABoxOfAnyControlCharacterShowsAsLookAlikes) {
  for (int c = 1; c < 128; c = c == 31 ? 127 : c + 1) {
    SCOPED_TRACE("character " + std::to_string(c));
    BulletinForm form = test::BaseExportForm({"a" + test::Glyph(c) + "b"}, 0);
    form.SetBoxType(static_cast<std::int16_t>(c < 5 ? 256 + c : c));
    const CallersView view = ComputeCallersView(BulletinText(form), ProgramConfig::Defaults());
    const std::string art = SplitFile(AnsiArt(view, {"", "", "", "20250102"})).art;
    const std::vector<std::string> atOnce = RowsWrappingAtOnce(art, view.rows + 1);
    ASSERT_GE(view.rows, 4);
    for (const int row : {1, 3}) {  // the top and bottom lines of the box
      const std::string& shown = atOnce[static_cast<std::size_t>(row - 1)];
      EXPECT_EQ(shown.find_first_not_of(shown[0]), 79u) << "row " << row;  // 79 glyphs alike, then the blank
      EXPECT_FALSE(test::TerminalsActOn(static_cast<unsigned char>(shown[0]))) << "row " << row;
    }
    EXPECT_EQ(atOnce[3].substr(0, 3), std::string("a") + atOnce[0][0] + "b");
  }
}

}  // namespace
}  // namespace quirno
