// Other boards' codes: a small reader for each target gives back the colour at
// every character of the display file and its codes in the target's names; the
// characters a target would read as a code still show as themselves.
#include "domain/export/board_codes.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/export.h"
#include "domain/export_test_forms.h"

namespace quirno {
namespace {

// What a caller's screen gets from one line: each character with its attribute
// (background 8-15 as bit 7, the blink the boards show), and the codes in order.
struct Shown {
  std::vector<std::pair<unsigned char, int>> chars;
  std::vector<std::string> codes;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

int Hex(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'A' + 10; }
bool IsHex(char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); }
bool IsUpperWord(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// @X + background and foreground hex digits, but @X00 saves the colour and
// @XFF brings the saved one back; @MACRO@.
std::vector<Shown> ReadPcBoard(const std::string& bytes) {
  std::vector<Shown> out;
  int attr = 0x07, saved = 0x07;
  for (const std::string& line : SplitLines(bytes)) {
    Shown s;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '@' && i + 3 < line.size() + 0 && line[i + 1] == 'X' && IsHex(line[i + 2]) && IsHex(line[i + 3])) {
        const int code = Hex(line[i + 2]) << 4 | Hex(line[i + 3]);
        if (code == 0x00) {
          saved = attr;
        } else if (code == 0xFF) {
          attr = saved;
        } else {
          attr = code;
        }
        i += 3;
      } else if (const std::size_t close = line.find('@', i + 1);
                 line[i] == '@' && close != std::string::npos && IsUpperWord(line.substr(i + 1, close - i - 1))) {
        s.codes.push_back(line.substr(i, close - i + 1));
        i = close;
      } else {
        s.chars.push_back({static_cast<unsigned char>(line[i]), attr});
      }
    }
    out.push_back(s);
  }
  return out;
}

// |00-|15 foreground, |16-|31 background (24-31 blinking), |PI a pipe, |XX a code.
std::vector<Shown> ReadPipe(const std::string& bytes) {
  std::vector<Shown> out;
  int attr = 0x07;
  for (const std::string& line : SplitLines(bytes)) {
    Shown s;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const std::string next = line[i] == '|' ? line.substr(i + 1, 2) : "";
      if (next.size() == 2 && std::isdigit(static_cast<unsigned char>(next[0])) &&
          std::isdigit(static_cast<unsigned char>(next[1]))) {
        const int n = std::stoi(next);
        attr = n < 16 ? (attr & 0xF0) | n : (attr & 0x0F) | (n - 16) << 4;
        i += 2;
      } else if (next == "PI") {
        s.chars.push_back({'|', attr});
        i += 2;
      } else if (next.size() == 2 && IsUpperWord(next)) {
        s.codes.push_back("|" + next);
        i += 2;
      } else {
        s.chars.push_back({static_cast<unsigned char>(line[i]), attr});
      }
    }
    out.push_back(s);
  }
  return out;
}

// Ctrl-A codes as Synchronet applies them (background digits add to the
// background); @CODE@.
std::vector<Shown> ReadSynchronet(const std::string& bytes) {
  const std::string letters = "KBGCRMYW";  // PC colour order
  const std::map<char, int> backgrounds = {{'0', 0}, {'1', 4}, {'2', 2}, {'3', 6},
                                           {'4', 1}, {'5', 5}, {'6', 3}, {'7', 7}};
  std::vector<Shown> out;
  int attr = 0x07;
  for (const std::string& line : SplitLines(bytes)) {
    Shown s;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x01' && i + 1 < line.size()) {
        const char c = line[++i];
        if (c == 'N')
          attr = 0x07;
        else if (c == 'H')
          attr |= 0x08;
        else if (c == 'I')
          attr |= 0x80;
        else if (c == 'A')
          s.chars.push_back({1, attr});
        else if (c == 'L' || c == 'P')
          s.codes.push_back(std::string("^A") + c);
        else if (letters.find(c) != std::string::npos)
          attr = (attr & ~7) | static_cast<int>(letters.find(c));
        else if (backgrounds.count(c))
          attr |= backgrounds.at(c) << 4;
        else
          s.codes.push_back(std::string("^A?") + c);
      } else if (const std::size_t close = line.find('@', i + 1); line[i] == '@' && close != std::string::npos) {
        // "->" before the closing at sign asks for the value to wrap at the screen's edge, not be cut.
        std::string code = line.substr(i, close - i + 1);
        if (code.ends_with("->@")) code.erase(code.size() - 3, 2);
        s.codes.push_back(code);
        i = close;
      } else {
        s.chars.push_back({static_cast<unsigned char>(line[i]), attr});
      }
    }
    out.push_back(s);
  }
  return out;
}

// The codes of the fixtures in each target's names; "" where it has none.
struct Names {
  std::string pcboard, pipe, synchronet;
};
const std::map<std::string, Names> kNames = {
    {"CLS", {"@CLS@", "|CL", "@CLS@"}},
    {"NOPAUSE", {"@POFF@", "|PO", "@NOPAUSE@"}},
    {"STOP", {"@QON@", "", ""}},  // Synchronet's atcodes.cpp has no STOP or NOSTOP
    {"NOSTOP", {"@QOFF@", "|AO", ""}},
    {"PAUSE", {"@MORE@", "|PA", "@PAUSE@"}},
    {"USER", {"@USER@", "|UN", "@USER@"}},
    {"SYSOP", {"", "|SN", "@SYSOP@"}},
    {"BBS", {"@BOARDNAME@", "|BN", "@BBS@"}},
    {"NODExxx", {"", "", ""}},
    {"VER", {"", "|VR", "@VER@"}},
    {"NODE", {"@NODE@", "|ND", "@NODE@"}},
    {"FOO", {"", "", ""}},
    {"user", {"", "", ""}},
};

struct Target {
  const char* name;
  BoardCodes codes;
  std::vector<Shown> (*read)(const std::string&);
  std::string Names::*names;
};
const Target kTargets[] = {
    {"PCBoard", BoardCodes::kPcBoard, ReadPcBoard, &Names::pcboard},
    {"Pipe", BoardCodes::kPipe, ReadPipe, &Names::pipe},
    {"Synchronet", BoardCodes::kSynchronet, ReadSynchronet, &Names::synchronet},
};

// The display file as the preview reads it, the codes named as the target names them.
std::vector<Shown> Expected(const std::string& file, const Target& target, std::vector<std::string>& leftOut) {
  std::vector<Shown> out;
  int attr = 0x07;
  const std::vector<std::string_view> lines = PreviewLines(file);
  bool joined = false;  // the line before filled its row to column 80
  for (const std::string_view& line : lines) {
    Shown s;
    for (const DisplayToken& t : ScanDisplayLine(line)) {
      if (t.kind == DisplayToken::kColor) attr = t.background << 4 | t.foreground;
      if (t.kind == DisplayToken::kText) {
        for (unsigned char c : t.text) s.chars.push_back({c, attr});
      }
      if (t.kind != DisplayToken::kCode || t.text.empty()) continue;
      const auto it = kNames.find(t.text);
      if (it == kNames.end()) {
        ADD_FAILURE() << "no expected name for @" << t.text << "@";
        continue;
      }
      const std::string& name = it->second.*target.names;
      if (!name.empty()) {
        s.codes.push_back(name);
      } else if (IsCodeWord(t.text) && std::find(leftOut.begin(), leftOut.end(), "@" + t.text + "@") == leftOut.end()) {
        leftOut.push_back("@" + t.text + "@");  // a word Wildcat! shows nothing for is no code the board lacks
      }
    }
    // A row filled to column 80 ends by wrapping: the next line follows without
    // a line end, and shows a blank first when it shows nothing else.
    if (joined) {
      if (s.chars.empty()) s.chars.push_back({' ', 0x07});
      out.back().chars.insert(out.back().chars.end(), s.chars.begin(), s.chars.end());
      out.back().codes.insert(out.back().codes.end(), s.codes.begin(), s.codes.end());
    } else {
      out.push_back(s);
    }
    const int width = ShownWidth(line, ProgramConfig::Defaults());
    joined = width > 0 && width % 80 == 0 && &line != &lines.back();
  }
  return out;
}

// A character in its foreground's own background colour shows the same whether it blinks or not.
std::pair<unsigned char, int> AsSeen(std::pair<unsigned char, int> c) {
  if ((c.second & 0x0F) == ((c.second >> 4) & 7)) c.second &= 0x7F;
  return c;
}

class BoardCodesOf : public ::testing::TestWithParam<test::ExportForm> {};

TEST_P(BoardCodesOf, EveryCharacterKeepsItsColourAndEveryCodeItsPlace) {
  const std::string file = BulletinText(GetParam().form);
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    std::vector<std::string> leftOut;
    const std::vector<Shown> expected = Expected(file, target, leftOut);
    const Exported e = TranslateDisplayFile(file, target.codes);
    ASSERT_TRUE(e.ok()) << e.error;
    const std::vector<Shown> got = target.read(e.bytes);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].codes, expected[i].codes) << "line " << i + 1;
      ASSERT_EQ(got[i].chars.size(), expected[i].chars.size()) << "line " << i + 1;
      for (std::size_t k = 0; k < got[i].chars.size(); ++k) {
        ASSERT_EQ(AsSeen(got[i].chars[k]), AsSeen(expected[i].chars[k])) << "line " << i + 1 << ", character " << k + 1;
      }
    }
    EXPECT_EQ(e.leftOut, leftOut);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, BoardCodesOf, ::testing::ValuesIn(test::ExportForms()),
                         [](const auto& info) { return info.param.name; });

TEST(BoardCodes, ColoursEscapesAndLeftOutCodes) {
  struct Case {
    const char* name;
    std::string line;
    std::string pcboard, pipe, synchronet;
  };
  const std::vector<Case> cases = {
      {"bright white on blue", "@1F@x", "@X1Fx", "|15|17x",
       "\x01N\x01"
       "4\x01Hx"},
      {"yellow on blinking blue", "@9E@x", "@X9Ex", "|14|25x",
       "\x01N\x01"
       "4\x01Y\x01H\x01Ix"},
      {"black on light grey", "@70@x", "@X70x", "|00|23x",
       "\x01N\x01"
       "7\x01Kx"},
      {"light grey on black", "@07@x", "@X07x", "|07|16x", "\x01Nx"},
      // Mystic shows "|PI" as a pipe: used wherever a pipe would open a code.
      {"pipes", "a|b || |12 |UN |PI end|", "a|b || |12 |UN |PI end|", "a|b |PI| |PI12 |PIUN |PIPI end|",
       "a|b || |12 |UN |PI end|"},
      {"pipe before a code", "x|@07@", "x|@X07", "x|PI|07|16", "x|\x01N"},
      {"Ctrl-A",
       "a\x01"
       "b",
       "a\x01"
       "b",
       "a\x01"
       "b",
       "a\x01"
       "Ab"},
      {"sample codes", "@USER@ @SYSOP@ @NODExxx@", "@USER@  ", "|UN |SN ", "@USER@ @SYSOP@ "},
      {"unclosed code", "Hi @USER", "Hi @USER@USER", "Hi |UNUSER", "Hi @USER@USER"},
      {"two at signs", "x@@y", "xy", "xy", "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TranslateDisplayFile(c.line + "\r\n", BoardCodes::kPcBoard).bytes, c.pcboard + "\r\n");
    EXPECT_EQ(TranslateDisplayFile(c.line + "\r\n", BoardCodes::kPipe).bytes, c.pipe + "\r\n");
    EXPECT_EQ(TranslateDisplayFile(c.line + "\r\n", BoardCodes::kSynchronet).bytes, c.synchronet + "\r\n");
  }

  const std::string file = "@STOP@@NOSTOP@@VER@\r\n@MLEVEL@@VER@@STOP@\r\n";
  EXPECT_EQ(TranslateDisplayFile(file, BoardCodes::kPcBoard).leftOut, (std::vector<std::string>{"@VER@", "@MLEVEL@"}));
  EXPECT_EQ(TranslateDisplayFile(file, BoardCodes::kPipe).leftOut, (std::vector<std::string>{"@STOP@", "@MLEVEL@"}));
  EXPECT_EQ(TranslateDisplayFile(file, BoardCodes::kSynchronet).leftOut,
            (std::vector<std::string>{"@STOP@", "@NOSTOP@", "@MLEVEL@"}));
}

// What is left of a file when CR LF and the target's own Ctrl-A codes are taken out.
std::string WithoutLineEndsAndCodes(const std::string& bytes, BoardCodes target) {
  std::string rest;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes.compare(i, 2, "\r\n") == 0 || (target == BoardCodes::kSynchronet && bytes[i] == '\x01')) {
      ++i;
      continue;
    }
    rest += bytes[i];
  }
  return rest;
}

// A box drawn with each control character, and the character in the body:
// every cell still shows, as a glyph that no terminal acts on.
TEST(BoardCodes, ABoxOfAnyControlCharacterReachesNoTerminalAsAControl) {
  std::vector<int> codes(32);
  for (int c = 0; c < 32; ++c) codes[static_cast<std::size_t>(c)] = c;
  codes.push_back(127);
  for (const int c : codes) {
    SCOPED_TRACE("character " + std::to_string(c));
    BulletinForm form = test::BaseExportForm({"a" + test::Glyph(c) + "b"}, 0);
    form.SetBoxType(static_cast<std::int16_t>(c < 5 ? 256 + c : c));  // 0-4 name the line styles
    const std::string file = BulletinText(form);
    for (const Target& target : kTargets) {
      SCOPED_TRACE(target.name);
      const Exported e = TranslateDisplayFile(file, target.codes);
      for (const char b : WithoutLineEndsAndCodes(e.bytes, target.codes)) {
        ASSERT_FALSE(test::TerminalsActOn(static_cast<unsigned char>(b)))
            << "byte " << int(static_cast<unsigned char>(b));
      }
      if (c == 26) continue;  // the display file ends at its first Ctrl-Z, on the board as in the preview
      const std::vector<Shown> got = target.read(e.bytes);
      ASSERT_GE(got.size(), 4u);
      ASSERT_EQ(got[0].chars.size(), 79u);  // the top line of the box
      const unsigned char shown = got[0].chars.front().first;
      EXPECT_FALSE(test::TerminalsActOn(shown));
      if (!test::TerminalsActOn(static_cast<unsigned char>(c))) {
        EXPECT_EQ(shown, c);
      }
      for (const auto& cell : got[0].chars) EXPECT_EQ(cell.first, shown);
      ASSERT_EQ(got[3].chars.size(), 3u);  // the body line
      EXPECT_EQ(got[3].chars[1].first, shown);
    }
  }
}

// Where a terminal puts what a board file sends: the characters of each line
// (as the target's reader gives them) and the line ends, on a terminal that
// wraps at once after column 80 or on one that holds the wrap back until the
// next character. Cells nothing was written to are blanks in light grey.
struct Grid {
  std::vector<std::array<std::pair<unsigned char, int>, 80>> rows;
  int row = 0, col = 0;  // 0-based
  bool pending = false;
  void Put(std::pair<unsigned char, int> cell, bool holdsWrap) {
    if (pending) {
      pending = false;
      ++row;
      col = 0;
    }
    while (static_cast<int>(rows.size()) <= row) rows.emplace_back().fill({' ', 0x07});
    rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = cell;
    if (++col == 80) {
      if (holdsWrap) {
        col = 79;
        pending = true;
      } else {
        ++row;
        col = 0;
      }
    }
  }
  void LineEnd() {
    pending = false;
    col = 0;
    ++row;
  }
};

// Lines of exactly 80 and 160 columns, each before an empty line, a short one
// and a full one, in colours: both kinds of terminal show the caller's view.
TEST(BoardCodes, FullRowsShowTheSameOnTerminalsThatWrapAtOnceAndThoseThatHoldTheWrap) {
  const std::string file = "@07@" + std::string(80, 'a') + "\r\n\r\n@1E@" + std::string(80, 'b') + "\r\n\r\n@2F@" +
                           std::string(160, 'c') + "\r\nshort\r\n" + std::string(80, 'd') + "\r\n" +
                           std::string(80, 'e') + "\r\n" + std::string(79, 'f') + "\r\n@07@end\r\n";
  const CallersView view = ComputeCallersView(file, ProgramConfig::Defaults());
  for (const Target& target : kTargets) {
    for (const bool holdsWrap : {false, true}) {
      SCOPED_TRACE(std::string(target.name) + (holdsWrap ? ", holding the wrap" : ", wrapping at once"));
      Grid grid;
      for (const Shown& line : target.read(TranslateDisplayFile(file, target.codes).bytes)) {
        for (const auto& cell : line.chars) grid.Put(cell, holdsWrap);
        grid.LineEnd();
      }
      EXPECT_EQ(grid.row, view.rows);  // the cursor below the last row, as the view leaves it
      ASSERT_LE(static_cast<int>(grid.rows.size()), view.rows);
      int wrong = 0;
      for (int r = 1; r <= view.rows && wrong < 3; ++r) {
        for (int c = 1; c <= 80; ++c) {
          const auto got = static_cast<std::size_t>(r - 1) < grid.rows.size()
                               ? grid.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]
                               : std::pair<unsigned char, int>{' ', 0x07};
          const std::pair<unsigned char, int> want{view.At(r, c).ch, view.BoardAttr(r, c)};
          if (AsSeen(got) != AsSeen(want)) {
            ++wrong;
            ADD_FAILURE() << "row " << r << ", column " << c << ": want '" << want.first << "' " << want.second
                          << ", got '" << got.first << "' " << got.second;
            break;
          }
        }
      }
    }
  }
}

// PCBoard saves the colour at @X00 and brings it back at @XFF.
TEST(BoardCodes, PcBoardsReservedColoursAreWrittenAsWhatShowsTheSame) {
  const Exported e = TranslateDisplayFile("@00@x@FF@y@07@z\r\n", BoardCodes::kPcBoard);
  EXPECT_EQ(e.bytes, "@X80x@X7Fy@X07z\r\n");
  const std::vector<Shown> got = ReadPcBoard(e.bytes);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].chars.size(), 3u);
  EXPECT_EQ(AsSeen(got[0].chars[0]), AsSeen({'x', 0x00}));                 // black on black, blinking or not
  EXPECT_EQ(got[0].chars[1], (std::pair<unsigned char, int>{'y', 0x7F}));  // white on grey, not blinking
  EXPECT_EQ(got[0].chars[2], (std::pair<unsigned char, int>{'z', 0x07}));
  EXPECT_EQ(e.standIns, (std::vector<Exported::StandIn>{{"@FF@", "@X7F, not blinking"}}));
  EXPECT_EQ(ExportNotices("NEWS.PCB", ExportFormat::kPcBoard, e),
            std::vector<std::string>{"NEWS.PCB: PCBoard has no @FF@ (written as @X7F, not blinking)"});
}

// Synchronet reads the Wildcat! codes its atcodes.cpp lists: not STOP, NOSTOP,
// MLEVEL or NODExxx, which would show as written; a code word Wildcat! shows
// nothing for is left out for that reason.
TEST(BoardCodes, SynchronetGetsOnlyTheCodesItListsAndTheNoticeNamesTheRest) {
  const std::string file =
      "@CLS@@NOPAUSE@@NOSTOP@x@STOP@@PAUSE@@MEMO2@@NODExxx@@LASTCALL@@MAXDL@\r\n"
      "@ <html> @@kelvane.example today@@MLEVEL@@SYS#1@\r\n";
  const Exported e = TranslateDisplayFile(file, BoardCodes::kSynchronet);
  EXPECT_EQ(e.bytes, "@CLS@@NOPAUSE@x@PAUSE@@MEMO2@@LASTCALL@@MAXDL@\r\n\r\n");
  EXPECT_EQ(ExportNotices("NEWS.MSG", ExportFormat::kSynchronet, e),
            (std::vector<std::string>{
                "NEWS.MSG: Synchronet has no @NOSTOP@ (left out)", "NEWS.MSG: Synchronet has no @STOP@ (left out)",
                "NEWS.MSG: Synchronet has no @NODExxx@ (left out)", "NEWS.MSG: Synchronet has no @MLEVEL@ (left out)",
                "NEWS.MSG: @SYS#1@ left out: Wildcat! shows nothing for it"}));
}

// Synchronet's @NOPAUSE@ switches pausing off and on again: a body's second
// one (after the writer's own, pausing off) is left out and named.
TEST(BoardCodes, SynchronetGetsNoPauseOnce) {
  BulletinForm form = test::BaseExportForm({"one @NOPAUSE@ two", "@NOPAUSE@"}, 0);
  const Exported e = TranslateDisplayFile(BulletinText(form), BoardCodes::kSynchronet);
  std::size_t count = 0;
  for (std::size_t at = e.bytes.find("@NOPAUSE@"); at != std::string::npos; at = e.bytes.find("@NOPAUSE@", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(e.bytes.rfind("@NOPAUSE@", 0), 0u);  // the writer's, at the very start
  EXPECT_NE(std::find(e.notes.begin(), e.notes.end(),
                      "@NOPAUSE@ written once: on Synchronet a second one switches pausing back on"),
            e.notes.end());
  // With pausing on, the body's first one is written.
  form = test::BaseExportForm({"one @NOPAUSE@ two", "@NOPAUSE@"}, 2);
  EXPECT_NE(TranslateDisplayFile(BulletinText(form), BoardCodes::kSynchronet).bytes.find("one @NOPAUSE@ two"),
            std::string::npos);
}

// Synchronet turns "`[" and "\xA3[" into ESC [: they still show as written,
// the colour in force set again between them.
TEST(BoardCodes, SynchronetNeverGetsAnEscapeOutOfText) {
  const Exported e = TranslateDisplayFile("@1E@a`[2Jb\xA3[0mc` [d\r\n", BoardCodes::kSynchronet);
  EXPECT_EQ(e.bytes.find("`["), std::string::npos);
  EXPECT_EQ(e.bytes.find("\xA3["), std::string::npos);
  const std::vector<Shown> got = ReadSynchronet(e.bytes);
  ASSERT_EQ(got.size(), 1u);
  std::string shown;
  for (const auto& [ch, attr] : got[0].chars) {
    shown += static_cast<char>(ch);
    EXPECT_EQ(attr, 0x1E);
  }
  EXPECT_EQ(shown, "a`[2Jb\xA3[0mc` [d");
}

// Synchronet cuts a code's value at column 79 where Wildcat! lets it wrap:
// a value that could reach column 80 is asked to wrap ("->").
TEST(BoardCodes, SynchronetWrapsAValueThatCouldReachColumn80) {
  const ProgramConfig config = ProgramConfig::Defaults();  // USER is 30 wide
  const std::string early = "@USER@ " + std::string(40, 'x') + "\r\n";
  EXPECT_EQ(TranslateDisplayFile(early, BoardCodes::kSynchronet, config).bytes, early);
  const std::string late = std::string(49, 'x') + "@USER@\r\n";  // columns 50-79
  EXPECT_EQ(TranslateDisplayFile(late, BoardCodes::kSynchronet, config).bytes, late);
  const std::string reaching = std::string(50, 'x') + "@USER@\r\n";  // columns 51-80
  EXPECT_EQ(TranslateDisplayFile(reaching, BoardCodes::kSynchronet, config).bytes,
            std::string(50, 'x') + "@USER->@\r\n");
  // The columns count the sample values before it: Tavin Orlamy is 12 wide.
  const std::string after = "@SYSOP@" + std::string(38, 'x') + "@USER@\r\n";
  EXPECT_EQ(TranslateDisplayFile(after, BoardCodes::kSynchronet, config).bytes,
            "@SYSOP@" + std::string(38, 'x') + "@USER->@\r\n");
}

}  // namespace
}  // namespace quirno
