// Screens of other programs and boards into forms: each dialect on the grid,
// the grid into body lines within 78 bytes, and every export of Quirno's read
// back into the form it came from, shown the same cell for cell.
#include "domain/screen_import.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "domain/bulletin_import.h"
#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/export.h"
#include "domain/export_test_forms.h"
#include "platform/codepage.h"
#include "platform/terminal_codes.h"
#include "support/test_support.h"

namespace quirno {
namespace {

std::vector<std::string> BodyOf(const BulletinForm& f) {
  std::vector<std::string> lines;
  for (int i = 1; i <= f.LineCount(); ++i) lines.emplace_back(record::TrimRight(f.BodyLine(i)));
  return lines;
}

struct ReadCase {
  const char* name;
  ImportDialect dialect;
  std::string bytes;
  std::vector<std::string> body;
  int bodyColor;
  std::vector<std::string> losses;
  std::vector<std::string> notes = {};
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const ReadCase kReadCases[] = {
    {"AnsiColoursBecomeCodesWhereTheyChange",
     ImportDialect::kAnsi,
     "\x1b[1;33mHi\x1b[0m there\r\n",
     {"@0E@Hi @07@there"},
     0x07,
     {}},
    {"AnsiCursorForwardIndents", ImportDialect::kAnsi, "\x1b[5CX\r\n\x1b[2CY", {"     X", "  Y"}, 0x07, {}},
    {"AnsiSaveAndRestore", ImportDialect::kAnsi, "AB\x1b[s\x1b[3CZ\x1b[uC", {"ABC  Z"}, 0x07, {}},
    {"AnsiEraseLineAndUp", ImportDialect::kAnsi, "ABCDEF\r\nx\x1b[A\r\x1b[3C\x1b[K", {"ABC", "x"}, 0x07, {}},
    {"AnsiCursorPositionAndBackground",
     ImportDialect::kAnsi,
     "\x1b[2;3H\x1b[44m \x1b[31mX",
     {"", "@07@  @14@ X"},
     0x14,
     {}},
    {"AnsiClearScreenLaterOpensAPage", ImportDialect::kAnsi, "one\x1b[2J\x1b[1;1Htwo", {"one", "@CLS@two"}, 0x07, {}},
    {"AnsiFullRowWrapsOnceEitherWay",
     ImportDialect::kAnsi,
     std::string(80, 'a') + "\r\nb",
     {std::string(78, 'a'), "b"},
     0x07,
     {"row 1: 2 columns beyond the 78 a body line holds left out"}},
    {"AnsiBlinkIsABackgroundOfEightOrMore", ImportDialect::kAnsi, "\x1b[5;37;41mA\x1b[0mb", {"@C7@A@07@b"}, 0x07, {}},
    {"AnsiTrailingBackgroundKeptAsNoBreakSpace", ImportDialect::kAnsi, "x\x1b[42m  ", {"x@27@ \xFF"}, 0x07, {}},
    {"PipeColoursAndCodes",
     ImportDialect::kPipe,
     "|14Hi|07 |UN |PI |XY",
     {"@0E@Hi @07@@USER@ | |XY"},
     0x07,
     {},
     {"Mystic's |XY has no Wildcat! code (kept as text)"}},
    {"PipeBackgroundsSixteenOn", ImportDialect::kPipe, "|15|17Hi|07|16 lo", {"@1F@Hi@07@ lo"}, 0x07, {}},
    {"PcBoardColoursAndCodes",
     ImportDialect::kPcBoard,
     "@X1FHello@X07 @USER@ @OPTEXT@ @X80x",
     {"@1F@Hello@07@ @USER@ @OPTEXT@ @00@x"},
     0x07,
     {},
     {"PCBoard's @OPTEXT@ has no Wildcat! code (kept as text)"}},
    {"PcBoardMoreIsAPause", ImportDialect::kPcBoard, "@CLS@@X0Ea@MORE@b", {"a@PAUSE@b"}, 0x0E, {}},
    {"SynchronetCtrlA",
     ImportDialect::kSynchronet,
     "\x01H\x01YHi\x01N @ALIAS@ \x01"
     "4\x01Wz\x01Q",
     {"@0E@Hi @07@@USER@ @17@z"},
     0x07,
     {},
     {"Synchronet's Ctrl-A Q has no Wildcat! meaning (left out)"}},
    {"AvatarAttributeAndRepeat",
     ImportDialect::kAvatar,
     "\x16\x01\x1eHi\x19-\x05\r\n\x16\x01\x07x",
     {"Hi-----", "@07@x"},
     0x1E,
     {}},
    {"AvatarMovesAndClearToEnd",
     ImportDialect::kAvatar,
     "abcdef\x16\x05\x16\x05\x16\x07\x16\x08\x02\x03Z",
     {"abcd", "  Z"},
     0x07,
     {}},
    {"FiftyRowsAtMost",
     ImportDialect::kAnsi,
     Repeat("x\r\n", 55),
     std::vector<std::string>(50, "x"),
     0x07,
     {"rows 51-55 left out (5 rows beyond the 50 of a body)"}},
    // Red and green alternate: nine cells keep their codes, the green of the rest is lost.
    {"ColoursThatDoNotFitAreNamed",
     ImportDialect::kAnsi,
     Repeat("\x1b[31mr\x1b[32mg", 20),
     {Repeat("@04@r@02@g", 4) + "@04@r" + "g" + Repeat("rg", 15)},
     0x02,
     {"row 1: 16 columns of colour did not fit a body line"}},
};

class ScreenRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ScreenRead, DrawsTheBodyLines) {
  const ReadCase& c = GetParam();
  const ScreenImport out = ImportScreen(c.bytes, c.dialect, ProgramConfig::Defaults());
  ASSERT_TRUE(out.error.empty()) << out.error;
  EXPECT_FALSE(out.ownLayout);
  EXPECT_EQ(BodyOf(out.form), c.body);
  EXPECT_EQ(out.form.BodyTextColor() | out.form.BodyTextBackground() << 4, c.bodyColor);
  EXPECT_EQ(out.losses, c.losses);
  if (!c.notes.empty()) {
    EXPECT_EQ(out.notes, c.notes);
  }
  for (const std::string& line : BodyOf(out.form)) {
    EXPECT_LE(line.size(), BulletinForm::kLineWidth);
    for (const char ch : line) EXPECT_FALSE(CallersTerminalActsOn(static_cast<std::uint8_t>(ch))) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Dialects, ScreenRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

TEST(ScreenImport, DialectsAreFoundByContentThenExtension) {
  const std::string sauce = "x\x1a" + std::string("SAUCE00") + std::string(121, ' ');
  const struct {
    const char* file;
    std::string bytes;
    ImportDialect want;
  } cases[] = {
      {"a.txt", "\x1b[1mhi", ImportDialect::kAnsi},
      {"a.bbs", sauce, ImportDialect::kAnsi},
      {"A.PCB", "plain", ImportDialect::kPcBoard},
      {"a.pip", "plain", ImportDialect::kPipe},
      {"a.MSG", "plain", ImportDialect::kSynchronet},
      {"a.avt", "plain", ImportDialect::kAvatar},
      {"a.asc", "plain", ImportDialect::kAscii},
      {"a.bbs", "@1F@x", ImportDialect::kWildcat},
      {"a.txt", "\x16\x01\x1ex", ImportDialect::kAvatar},
      {"a", "\x01Hbright", ImportDialect::kSynchronet},
      {"a", "@X1Fx", ImportDialect::kPcBoard},
      {"a", "|14x", ImportDialect::kPipe},
      {"a.txt", "@1F@ | 99 plain", ImportDialect::kText},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectDialect(c.file, c.bytes), c.want) << c.file << " " << c.bytes;
  EXPECT_EQ(ImportDialectNamed("ANS"), ImportDialect::kAnsi);
  EXPECT_EQ(ImportDialectNamed("text"), ImportDialect::kText);
  EXPECT_EQ(ImportDialectNamed("gif"), std::nullopt);
}

std::string Sauce(std::string_view title, std::string_view author, int width, bool ice) {
  std::string s = "\x1aSAUCE00";
  auto put = [&](std::string_view t, std::size_t n) {
    std::string f(t);
    f.resize(n, ' ');
    s += f;
  };
  put(title, 35);
  put(author, 20);
  put("Group", 20);
  put("20261225", 8);
  s += std::string(4, '\0');
  s += '\x01';
  s += '\x01';
  s += static_cast<char>(width & 0xFF);
  s += static_cast<char>(width >> 8);
  s += std::string(6, '\0');
  s += '\0';
  s += ice ? '\x01' : '\0';
  s += std::string(22, '\0');
  return s;
}

// Made by hand as an ANSI editor writes it: a clear screen, indents by cursor
// moves, colours, a SAUCE record with a title and an author.
TEST(ScreenImport, HandMadeAnsiArtKeepsIndentsAndColoursAndNoSauce) {
  const std::string art =
      "\x1b[0m\x1b[2J\x1b[1;1H"
      "\x1b[1;37;44m SALE \x1b[0m\r\n"
      "\x1b[5C\x1b[1;33mEverything\x1b[0m half price\r\n"
      "\x1b[5C\x1b[32m"
      "\xDB\xDB\xDB\x1b[0m today only\r\n" +
      Sauce("Big Sale", "Ana", 80, false);
  const ScreenImport out = ImportScreen(art, DetectDialect("sale.ans", art), ProgramConfig::Defaults());
  ASSERT_TRUE(out.error.empty());
  EXPECT_TRUE(out.losses.empty());
  EXPECT_EQ(BodyOf(out.form), (std::vector<std::string>{"@1F@ SALE\xFF", "@0E@     Everything @07@half price",
                                                        "     @02@\xDB\xDB\xDB @07@today only"}));
  EXPECT_TRUE(out.form.ScreenFlags() & BulletinForm::kClearStartScreen);
  EXPECT_EQ(record::TrimRight(out.form.HeaderText()), "Big Sale");
  EXPECT_EQ(record::TrimRight(out.form.BulletinDescription()), "Big Sale by Ana");
  const std::string written = BulletinText(out.form);
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  EXPECT_EQ(written.find("SAUCE"), std::string::npos);
  EXPECT_EQ(written.find("Group"), std::string::npos);
}

TEST(ScreenImport, SauceWidthAndIceColours) {
  const std::string art = std::string(40, 'w') + "\x1b[5;41mX" + Sauce("", "", 40, true);
  const ScreenImport out = ImportScreen(art, ImportDialect::kAnsi, ProgramConfig::Defaults());
  EXPECT_EQ(BodyOf(out.form), (std::vector<std::string>{std::string(40, 'w'), "@C7@X"}));
  EXPECT_EQ(out.notes, (std::vector<std::string>{
                           "its bright backgrounds (iCE colours) became backgrounds 8-15, which blink on the board"}));
}

// What a caller sees of a form: the glyphs (look-alikes for what a terminal
// acts on, as every export writes them) and, where the format carries colour,
// the colours shown (a blank shows only its background, and no blinking).
struct Compared {
  long cells = 0, differences = 0;
};
Compared CompareViews(const BulletinForm& a, const BulletinForm& b, const ProgramConfig& config, bool colors) {
  const CallersView va = ComputeCallersView(BulletinText(a), config);
  const CallersView vb = ComputeCallersView(BulletinText(b), config);
  Compared c;
  const int rows = std::max(va.rows, vb.rows);
  for (int r = 1; r <= rows; ++r) {
    for (int col = 1; col <= CallerCursor::kCols; ++col) {
      ++c.cells;
      if (r > va.rows || r > vb.rows) {
        ++c.differences;
        continue;
      }
      const std::uint8_t ca = LookAlikeOf(va.At(r, col).ch), cb = LookAlikeOf(vb.At(r, col).ch);
      // A glyph in the colour of its background shows as a blank (PCBoard's black on black blinks).
      const auto hidden = [](std::uint8_t attr) { return (attr & 15) == ((attr >> 4) & 7); };
      const bool blank = ca == ' ' || ca == 255 || (hidden(va.BoardAttr(r, col)) && hidden(vb.BoardAttr(r, col)));
      bool same = ca == cb || (blank && (cb == ' ' || cb == 255 || hidden(vb.BoardAttr(r, col))));
      if (same && colors) {
        const std::uint8_t aa = va.BoardAttr(r, col), ab = vb.BoardAttr(r, col);
        same = blank ? (aa & 0x70) == (ab & 0x70) : aa == ab;
      }
      if (!same) ++c.differences;
    }
  }
  return c;
}

std::vector<test::ExportForm> RandomForms(int count) {
  std::mt19937 rng(29);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto glyph = [&] {
    int b;
    do b = pick(0, 3) ? pick(32, 126) : pick(1, 255);
    while (b == '@' || b == '|' || CallersTerminalActsOn(static_cast<std::uint8_t>(b)) || LookAlikeOf(b) != b ||
           b == 22 || b == 25 || b == 1);
    return static_cast<char>(b);
  };
  auto text = [&](int max) {
    std::string s;
    for (int n = pick(0, max); n > 0; --n) s += pick(0, 4) ? glyph() : ' ';
    return s;
  };
  const char* codes[] = {"@USER@", "@BBS@", "@CLS@", "@PAUSE@"};
  std::vector<test::ExportForm> forms;
  for (int i = 0; i < count; ++i) {
    BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
    f.SetBulletinName("R" + std::to_string(i));
    f.SetHeaderText(text(60));
    f.SetFooterText(text(70));
    const int boxes[] = {0, 1, 2, 3, 4, 177, 219, 'A'};
    f.SetBoxType(static_cast<std::int16_t>(boxes[pick(0, 7)]));
    f.SetTextPosition(static_cast<std::int16_t>(pick(0, 2)));
    f.SetHeaderFillChar(static_cast<std::int16_t>(pick(0, 1) ? ' ' : glyph()));
    f.SetFooterFillChar(static_cast<std::int16_t>(pick(0, 1) ? 196 : glyph()));
    for (std::size_t off = BulletinForm::kBoxColor; off < BulletinForm::kStyleSize - 2; off += 2) {
      if (off == BulletinForm::kBoxType || off == BulletinForm::kTextPosition) continue;
      record::PutInt16(f.Bytes(), off, static_cast<std::int16_t>(pick(0, 15)));
    }
    f.SetHeaderFillChar(static_cast<std::int16_t>(pick(0, 1) ? ' ' : glyph()));
    f.SetFooterFillChar(static_cast<std::int16_t>(pick(0, 1) ? 196 : glyph()));
    f.SetScreenFlags(static_cast<std::int16_t>(pick(0, 7)));
    const int lines = pick(0, 12);
    f.SetLineCount(static_cast<std::int16_t>(lines));
    for (int l = 1; l <= lines; ++l) {
      std::string line = text(40);
      if (pick(0, 2) == 0) line += ColorCode(pick(0, 15), pick(0, 15)) + text(10);
      if (pick(0, 3) == 0) line += codes[pick(0, 1)];
      f.SetBodyLine(l, line);
    }
    forms.push_back({"random" + std::to_string(i), f});
  }
  return forms;
}

BulletinForm FixtureForm(const char* file) { return *FormFromDisplayFile(test::Fixture(file)); }

// Every export of Quirno's that a board or terminal shows, read back: the same
// text, and where the format has colours the same colours, cell for cell.
TEST(ScreenImport, EveryExportComesBackAsItsForm) {
  const ProgramConfig config = ProgramConfig::Defaults();
  std::vector<test::ExportForm> forms = test::ExportForms();
  for (const char* fixture : {"welcome.bbs", "welcome_designed.bbs"}) forms.push_back({fixture, FixtureForm(fixture)});
  for (test::ExportForm& f : RandomForms(200)) forms.push_back(std::move(f));
  const struct {
    ExportFormat format;
    bool colors;
  } formats[] = {{ExportFormat::kAnsiArt, true},    {ExportFormat::kPcBoard, true}, {ExportFormat::kPipeCodes, true},
                 {ExportFormat::kSynchronet, true}, {ExportFormat::kAvatar, true},  {ExportFormat::kPlainAscii, false}};
  // A line a caller sees wider than 80 columns wraps in every format: its row
  // no longer fits a body line, and the screen comes in as the body.
  const std::vector<std::string> drawnWraps = {"LinesThatWrap"};
  for (const auto& fmt : formats) {
    const std::string_view ext = ExportExtension(fmt.format);
    Compared total;
    int layouts = 0, namedForms = 0;
    long namedDifferences = 0;
    for (const test::ExportForm& f : forms) {
      const Exported out = ExportBulletin(fmt.format, f.form, config, "20261225");
      const ImportDialect dialect = DetectDialect("X" + std::string(ext), out.bytes);
      const ScreenImport in = ImportScreen(out.bytes, dialect, config);
      const bool drawn = fmt.format == ExportFormat::kAnsiArt || fmt.format == ExportFormat::kAvatar ||
                         fmt.format == ExportFormat::kPlainAscii;
      if (std::find(drawnWraps.begin(), drawnWraps.end(), f.name) != drawnWraps.end()) continue;
      EXPECT_TRUE(in.ownLayout) << ext << " " << f.name;
      EXPECT_TRUE(in.losses.empty()) << ext << " " << f.name << (in.losses.empty() ? "" : ": " + in.losses[0]);
      layouts += in.ownLayout;
      const Compared c = CompareViews(f.form, in.form, config, fmt.colors);
      // Codes the board lacks are left out of the export and named there: they cannot come back.
      // The abort switch's codes change no cell, so leaving them out exempts nothing.
      const bool named =
          !out.standIns.empty() || std::any_of(out.leftOut.begin(), out.leftOut.end(),
                                               [](const std::string& c) { return c != "@STOP@" && c != "@NOSTOP@"; });
      if (named) {
        ++namedForms;
        namedDifferences += c.differences;
      } else {
        EXPECT_EQ(c.differences, 0) << ext << " " << f.name;
        total.differences += c.differences;
      }
      total.cells += c.cells;
      // The switches each format carries.
      // Synchronet has no code for the abort switch.
      const std::int16_t carried = drawn || fmt.format == ExportFormat::kSynchronet
                                       ? BulletinForm::kClearStartScreen | BulletinForm::kAllowPausing
                                       : 7;
      EXPECT_EQ(in.form.ScreenFlags() & carried, f.form.ScreenFlags() & carried) << ext << " " << f.name;
    }
    std::cout << "round trip " << ext << ": " << forms.size() << " forms, " << layouts << " layouts, " << total.cells
              << " cells compared, " << total.differences << " differences; " << namedForms
              << " forms with codes the board lacks (named), " << namedDifferences << " cells differ there\n";
  }
}

// Whatever bytes come in, the form holds no byte a terminal acts on and no
// line longer than a body line.
TEST(ScreenImport, RandomBytesLeaveNoTerminalControlInTheForm) {
  std::mt19937 rng(7);
  const std::string alphabet = "\x1b[;0123456789mHJKABCDsu@X|\x01\x16\x19\x0c\r\n\x1a AbHUSER#?";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int n = std::uniform_int_distribution<int>(0, 300)(rng); n > 0; --n) {
      bytes += std::uniform_int_distribution<int>(0, 3)(rng)
                   ? alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)]
                   : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    for (const ImportDialect d : {ImportDialect::kAnsi, ImportDialect::kPcBoard, ImportDialect::kPipe,
                                  ImportDialect::kSynchronet, ImportDialect::kAvatar, ImportDialect::kAscii}) {
      const ScreenImport out = ImportScreen(bytes, d, ProgramConfig::Defaults());
      if (!out.error.empty()) continue;
      const std::string written = BulletinText(out.form);
      ASSERT_LE(out.form.LineCount(), BulletinForm::kMaxLines);
      for (int i = 1; i <= out.form.LineCount(); ++i) {
        for (const char c : out.form.BodyLine(i)) {
          ASSERT_FALSE(c != '\0' && CallersTerminalActsOn(static_cast<std::uint8_t>(c))) << round;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quirno
