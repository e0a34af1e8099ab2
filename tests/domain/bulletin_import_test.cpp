// Display files back into forms (write, import, write gives the same bytes),
// foreign text into bodies, and the name and path a file gives by default.
#include "domain/bulletin_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "platform/terminal_codes.h"

namespace quirno {
namespace {

// The cast narrows the code to one byte, so Chr(219) is the single byte 0xDB. Codes spelled this
// way can stand next to any letter, whereas a hex escape in a literal would take a following A to
// F as one more digit.
std::string Chr(int code, int n = 1) { return std::string(static_cast<std::size_t>(n), static_cast<char>(code)); }

// A designed bulletin in the Welcome style, with a name, path and description
// that the display file does not carry.
BulletinForm Base() {
  // Other tests lean on these values: the box colours 14 on 1 give the code @1E@, and "Welcome"
  // and "Line one" are searched for in the written bytes. Change them here and those searches must
  // change too.
  BulletinForm f;
  f.SetHeaderText("Welcome");
  f.SetFooterText("Press a key");
  f.SetBoxColor(14);
  f.SetBoxBackground(1);
  f.SetBoxType(2);
  f.SetHeaderTextColor(15);
  f.SetHeaderTextBackground(1);
  f.SetTextPosition(1);
  f.SetHeaderFillColor(11);
  f.SetHeaderFillBackground(1);
  f.SetHeaderFillChar(177);
  f.SetBodyTextColor(7);
  f.SetBodyTextBackground(0);
  f.SetFooterTextColor(14);
  f.SetFooterTextBackground(0);
  f.SetFooterFillColor(8);
  f.SetFooterFillBackground(0);
  f.SetFooterFillChar(196);
  f.SetLineCount(2);
  f.SetBodyLine(1, "Line one");
  f.SetBodyLine(2, "  Line two");
  // Bit 1 clears the screen, bit 2 leaves pausing on and bit 4 lets the caller abort, so 3 is the
  // first two together.
  f.SetScreenFlags(3);
  f.SetBulletinName("WELCOME");
  f.SetBulletinPath("C:\\BBS");
  f.SetBulletinDescription("The first screen");
  return f;
}

// What the display file keeps of a form: name, path and description are not
// in it, nor body lines above LineCount.
BulletinForm Visible(BulletinForm f) {
  // Starts from a new form, so whatever is not copied below keeps the state of a field never
  // assigned, which is what an imported form has there.
  BulletinForm v;
  // Copied as raw bytes, titles included, so a field that was never assigned keeps its zero bytes.
  std::copy_n(f.Bytes().begin(), BulletinForm::kStyleSize, v.Bytes().begin());
  v.SetLineCount(f.LineCount());
  for (int i = 1; i <= f.LineCount(); ++i) v.SetBodyLine(i, f.BodyLine(i));
  // The display file carries three flag bits: 0x7F5 & 7 gives 5, as the case OtherFlagBitsDropped
  // expects.
  v.SetScreenFlags(static_cast<std::int16_t>(f.ScreenFlags() & 7));
  return v;
}

// One change to Base() and what the import must make of it. With no "same", the import must give
// back all that Visible() keeps; with one, several forms write the same bytes and "same" turns the
// expected form into the one the import picks.
struct RoundTripCase {
  const char* name;
  std::function<void(BulletinForm&)> make;
  // Where the display file cannot tell two forms apart: the answer import gives.
  std::function<void(BulletinForm&)> same = nullptr;
};

// As long as the header text field is wide, so such a title leaves no column for fill; substr(1)
// makes the 66-character title that leaves one.
const std::string k67(67, 'T');

// A case's name becomes part of its test's name, so it must be unique and hold just letters,
// digits and underscores. Box types 0 to 4 name line styles, so characters 0 to 4 are asked for as
// 256 plus the code: 257 is a box of character 1, and the import must answer 257 and not 1. For a
// fill character there is no such clash, and 256 + 65 = 321 comes back as plain 65.
const RoundTripCase kRoundTrips[] = {
    {"Welcome", [](BulletinForm&) {}},
    {"BoxNone", [](BulletinForm& f) { f.SetBoxType(0); }},
    {"BoxSingle", [](BulletinForm& f) { f.SetBoxType(1); }},
    {"BoxDouble", [](BulletinForm& f) { f.SetBoxType(2); }},
    {"BoxDoubleHorizontal", [](BulletinForm& f) { f.SetBoxType(3); }},
    {"BoxDoubleVertical", [](BulletinForm& f) { f.SetBoxType(4); }},
    {"BoxOfLetterA", [](BulletinForm& f) { f.SetBoxType(65); }},
    {"BoxOfCornerCharacter", [](BulletinForm& f) { f.SetBoxType(201); }},
    {"BoxOfBlanksReadsAsNone", [](BulletinForm& f) { f.SetBoxType(32); }, [](BulletinForm& f) { f.SetBoxType(0); }},
    {"BoxOfZeroBytes", [](BulletinForm& f) { f.SetBoxType(256); }},
    {"BoxOfCharacterOne", [](BulletinForm& f) { f.SetBoxType(257); }},
    {"BoxOfCharacterFour", [](BulletinForm& f) { f.SetBoxType(260); }},  // the last code that types 1-4 take
    {"TitleLeft", [](BulletinForm& f) { f.SetTextPosition(0); }},
    {"TitleCentred", [](BulletinForm& f) { f.SetTextPosition(1); }},
    {"TitleRight", [](BulletinForm& f) { f.SetTextPosition(2); }},
    {"TitleRightAnyValue", [](BulletinForm& f) { f.SetTextPosition(9); },
     [](BulletinForm& f) { f.SetTextPosition(2); }},
    {"BlankTitleLeft",
     [](BulletinForm& f) {
       // No third member here or in the next two cases: even with no title to see, the import must
       // find the position again.
       f.SetHeaderText("");
       f.SetTextPosition(0);
     }},
    {"BlankTitleCentred",
     [](BulletinForm& f) {
       f.SetHeaderText("");
       f.SetTextPosition(1);
     }},
    {"BlankTitleRightBlankFill",
     [](BulletinForm& f) {
       f.SetHeaderText("");
       f.SetTextPosition(2);
       f.SetHeaderFillChar(32);
     }},
    {"FullWidthTitleLeftReadsCentred",
     [](BulletinForm& f) {
       // Nothing is left beside a title of full width, so left, centred and right write the same
       // line; the import settles on centred.
       f.SetHeaderText(k67);
       f.SetTextPosition(0);
     },
     [](BulletinForm& f) { f.SetTextPosition(1); }},
    {"FullWidthTitleRightReadsCentred",
     [](BulletinForm& f) {
       f.SetHeaderText(k67);
       f.SetTextPosition(2);
     },
     [](BulletinForm& f) { f.SetTextPosition(1); }},
    {"TitleOf66LeftReadsCentred",
     [](BulletinForm& f) {
       // One column is spare, 67 - 66 = 1. Half of it rounds down to 0, so centred puts the title
       // where left does and the two read alike; right moves it by one column and stays distinct,
       // as the next case checks.
       f.SetHeaderText(k67.substr(1));
       f.SetTextPosition(0);
     },
     [](BulletinForm& f) { f.SetTextPosition(1); }},
    {"TitleOf66Right",
     [](BulletinForm& f) {
       f.SetHeaderText(k67.substr(1));
       f.SetTextPosition(2);
     }},
    {"TitleWithLeadingBlanks", [](BulletinForm& f) { f.SetHeaderText("   Indented"); }},
    {"NeverAssignedTitles",
     [](BulletinForm& f) {
       // Writes over the record's bytes directly, which relies on the header and footer texts
       // being its first two fields, one straight after the other.
       std::fill_n(f.Bytes().begin(), BulletinForm::kHeaderTextWidth + BulletinForm::kFooterTextWidth, 0);
     },
     [](BulletinForm& f) { f.SetFooterFillChar(32); }},  // a full-width footer shows no fill
    {"ZeroFillCharacter",
     [](BulletinForm& f) {
       f.SetHeaderFillChar(0);
       f.SetFooterFillChar(0);
     }},
    {"FillCodeAbove255", [](BulletinForm& f) { f.SetHeaderFillChar(256 + 65); },
     [](BulletinForm& f) { f.SetHeaderFillChar(65); }},
    {"AtSignsInTitlesFillsAndBody",
     [](BulletinForm& f) {
       // Titles, fills and body all hold what looks like a code. They must come back as plain
       // text, so an import that simply split the file at its at signs would fail here.
       f.SetHeaderText("@1F@ x @@");
       f.SetFooterText("@0E@@07@");
       f.SetHeaderFillChar('@');
       f.SetFooterFillChar('@');
       f.SetBodyLine(1, "@CLS@@PAUSE@");
     }},
    {"FullWidthFooterFillReadsBlank", [](BulletinForm& f) { f.SetFooterText(std::string(77, 'F')); },
     [](BulletinForm& f) { f.SetFooterFillChar(32); }},
    {"FooterOf76", [](BulletinForm& f) { f.SetFooterText(std::string(76, 'F')); }},
    {"BlankFooter", [](BulletinForm& f) { f.SetFooterText(""); }},
    {"ColoursOutOfRangeReadAsZero",
     [](BulletinForm& f) {
       // A colour is written as one hex digit, 0 to 15, so 16, -1 and 300 have no digit of their
       // own.
       f.SetBoxColor(16);
       f.SetBodyTextBackground(-1);
       f.SetFooterTextColor(300);
     },
     [](BulletinForm& f) {
       // What the import reads back: the digit 0 in the place of each of the three.
       f.SetBoxColor(0);
       f.SetBodyTextBackground(0);
       f.SetFooterTextColor(0);
     }},
    {"EveryColourDigit",
     [](BulletinForm& f) {
       // Twelve different values, one to a colour field, so two fields swapped by the writer or
       // the import show up as a wrong form. The first six take the letter digits A to F.
       f.SetBoxColor(10);
       f.SetBoxBackground(11);
       f.SetHeaderTextColor(12);
       f.SetHeaderTextBackground(13);
       f.SetHeaderFillColor(14);
       f.SetHeaderFillBackground(15);
       f.SetBodyTextColor(9);
       f.SetBodyTextBackground(8);
       f.SetFooterTextColor(6);
       f.SetFooterTextBackground(5);
       f.SetFooterFillColor(4);
       f.SetFooterFillBackground(3);
     }},
    {"Flags0", [](BulletinForm& f) { f.SetScreenFlags(0); }},
    {"Flags1ClearScreen", [](BulletinForm& f) { f.SetScreenFlags(1); }},
    {"Flags2Pausing", [](BulletinForm& f) { f.SetScreenFlags(2); }},
    {"Flags3", [](BulletinForm& f) { f.SetScreenFlags(3); }},
    {"Flags4Abortable", [](BulletinForm& f) { f.SetScreenFlags(4); }},
    {"Flags5", [](BulletinForm& f) { f.SetScreenFlags(5); }},
    {"Flags6", [](BulletinForm& f) { f.SetScreenFlags(6); }},
    {"Flags7", [](BulletinForm& f) { f.SetScreenFlags(7); }},
    {"OtherFlagBitsDropped", [](BulletinForm& f) { f.SetScreenFlags(0x7F5); },
     [](BulletinForm& f) { f.SetScreenFlags(5); }},
    {"EmptyBody", [](BulletinForm& f) { f.SetLineCount(0); }},
    {"EmptyBodyPausing",
     [](BulletinForm& f) {
       f.SetLineCount(0);
       f.SetScreenFlags(2);
     }},
    {"EmptyBodyNotPausing",
     [](BulletinForm& f) {
       f.SetLineCount(0);
       f.SetScreenFlags(0);
     }},
    {"BodyLinePausePausing",
     [](BulletinForm& f) {
       f.SetBodyLine(2, "@PAUSE@");
       f.SetScreenFlags(2);
     }},
    {"FiftyFullLines",
     [](BulletinForm& f) {
       f.SetLineCount(50);
       // Two lines of three are indented and come to 80 characters, more than the 78 a body line
       // holds; the others fill it exactly. The letter changes from line to line, so lines that
       // trade places are noticed.
       for (int i = 1; i <= 50; ++i)
         f.SetBodyLine(i, (i % 3 ? "  " : "") + std::string(78, static_cast<char>('A' + i % 26)));
     }},
    {"BlankLinesInsideTheBody",
     [](BulletinForm& f) {
       f.SetLineCount(5);
       f.SetBodyLine(1, "");
       f.SetBodyLine(3, "");
       f.SetBodyLine(4, "middle");
       f.SetBodyLine(5, "");
     }},
    {"StaleLinesAboveTheCount",
     [](BulletinForm& f) {
       // Base() has two lines, so 3 and 50 lie above the count. Visible() drops them and the
       // import must not bring them back.
       f.SetBodyLine(3, "stale");
       f.SetBodyLine(50, "old");
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoundTripCase; without it a failure would print the case as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, WriteImportWriteGivesTheSameBytesAndTheSameForm) {
  BulletinForm original = Base();
  GetParam().make(original);
  const std::string bytes = BulletinText(original);

  const auto imported = FormFromDisplayFile(bytes);
  ASSERT_TRUE(imported.has_value()) << "not recognised as a display file of Quirno's";
  // Holds for every case, also where the import picks another form than the original: that form
  // must still write the same file.
  EXPECT_EQ(BulletinText(*imported), bytes);

  // The order matters: "same" corrects the form after Visible() has dropped what the file does not
  // carry.
  BulletinForm expected = Visible(original);
  if (GetParam().same) GetParam().same(expected);
  EXPECT_EQ(*imported, expected);
  EXPECT_FALSE(imported->IsOpen());  // name, path and description are not in the file
}

INSTANTIATE_TEST_SUITE_P(Forms, RoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// Forms of random bytes (but no line-end character in a field, which would
// make a different number of lines): whatever the form, the import writes
// back the same file.
TEST(DisplayFileImport, RandomFormsWriteBackTheSameBytes) {
  // The fixed seed repeats the same forms on each run with the same standard library, so the round
  // number in a failure is enough to find the form again.
  std::mt19937 rng(1991);
  // Both ends are included.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto byte = [&] {
    int b;
    do b = pick(0, 255);
    while (b == '\r' || b == '\n');
    return static_cast<char>(b);
  };
  // Text as the editor and the fields take it: no code a terminal acts on, but a never-assigned zero byte.
  auto text = [&](int max) {
    std::string s(static_cast<std::size_t>(pick(0, max)), ' ');
    for (char& c : s) {
      // One character in four is a blank, so blanks at the start and end of a field, where
      // trimming matters, turn up often. A drawn character that a terminal acts on is drawn again;
      // zero is let through.
      do c = pick(0, 3) ? byte() : ' ';
      while (c != '\0' && CallersTerminalActsOn(static_cast<std::uint8_t>(c)));
    }
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    BulletinForm f;
    f.SetHeaderText(text(67));
    f.SetFooterText(text(77));
    // Goes through the style's two-byte fields from the box colour on. The range -3 to 20
    // overshoots the colours 0 to 15 on both sides.
    for (std::size_t off = BulletinForm::kBoxColor; off < BulletinForm::kStyleSize; off += 2) {
      record::PutInt16(f.Bytes(), off, static_cast<std::int16_t>(pick(-3, 20)));
    }
    int box, fill, footerFill;
    // The low byte of the box type is the character drawn, so the test is on that byte: 269 is 256
    // + 13 and would draw with a CR just as 13 would.
    do box = pick(0, 600);
    while ((box & 0xFF) == '\r' || (box & 0xFF) == '\n');
    do fill = pick(0, 255);
    while (fill == '\r' || fill == '\n');
    do footerFill = pick(0, 255);
    while (footerFill == '\r' || footerFill == '\n');
    // Set after the loop over the style fields, which would otherwise write its small numbers over
    // them.
    f.SetBoxType(static_cast<std::int16_t>(box));
    f.SetHeaderFillChar(static_cast<std::int16_t>(fill));
    f.SetFooterFillChar(static_cast<std::int16_t>(footerFill));
    f.SetScreenFlags(static_cast<std::int16_t>(pick(0, 0x7FFF)));
    f.SetLineCount(static_cast<std::int16_t>(pick(0, 50)));
    // Fills all 50 lines whatever the count, so most rounds also have text above the count that
    // must stay out of the file.
    for (int i = 1; i <= 50; ++i) f.SetBodyLine(i, text(78));
    const std::string bytes = BulletinText(f);
    const auto imported = FormFromDisplayFile(bytes);
    ASSERT_TRUE(imported.has_value()) << "round " << round;
    // Compares bytes and not forms: random values such as stray flag bits or colours out of range
    // come back as another form that writes the same file.
    ASSERT_EQ(BulletinText(*imported), bytes) << "round " << round;
  }
}

std::string WithLf(std::string crlf) {
  std::string lf;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    // Drops a CR just where an LF follows; a CR on its own stays, so no other byte of the file
    // changes.
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') continue;
    lf += crlf[i];
  }
  return lf;
}

TEST(DisplayFileImport, LfLineEndsAndADosEndOfFileByteAreStillQuirnosLayout) {
  const BulletinForm f = Base();
  const std::string bytes = BulletinText(f);
  // LF line ends, a closing Ctrl-Z, which DOS programs used to mark the end of a text, and both at
  // once.
  for (const std::string& variant : {WithLf(bytes), bytes + "\x1A", WithLf(bytes) + "\x1A"}) {
    const auto imported = FormFromDisplayFile(variant);
    ASSERT_TRUE(imported.has_value());
    // The variant is not remembered: the form writes CR LF and no Ctrl-Z again.
    EXPECT_EQ(BulletinText(*imported), bytes);
  }
}

// A file that differs from what the writer makes by one byte is not one of
// Quirno's display files: it then comes in as text.
TEST(DisplayFileImport, AnythingTheWriterWouldNotMakeIsNotItsLayout) {
  const std::string bytes = BulletinText(Base());
  // The position of the CR that ends the top line of the box: one before it is the corner, two
  // after it the second line starts.
  const auto firstLine = bytes.find("\r\n");
  auto changed = [&](std::size_t at, char c) {
    std::string b = bytes;
    b[at] = c;
    return b;
  };
  // The offset counts bytes, those of colour codes included, so another title or other colours in
  // Base() can change what stands there.
  EXPECT_FALSE(FormFromDisplayFile(changed(firstLine + 2 + 10, 'x')));   // one fill character of the header
  EXPECT_FALSE(FormFromDisplayFile(changed(firstLine - 1, 'x')));        // the box's last corner
  EXPECT_FALSE(FormFromDisplayFile(bytes.substr(0, bytes.size() - 2)));  // no line end at the end
  EXPECT_FALSE(FormFromDisplayFile(bytes + "extra\r\n"));
  EXPECT_FALSE(FormFromDisplayFile(""));
  std::string lower = bytes;
  // The box's colour code from Base(), background digit first. The writer uses capital hex digits,
  // so the same colour in small letters is already not its layout.
  lower.replace(lower.find("@1E@"), 4, "@1e@");
  EXPECT_FALSE(FormFromDisplayFile(lower));
  // The editor never takes a code a terminal acts on, and the writer writes
  // none: a body or title holding one is no display file of Quirno's.
  for (const std::string bad : {"\x1b[2J", "\a", "a\rb"}) {
    for (const std::string_view text : {"Line one", "Welcome"}) {
      std::string b = bytes;
      b.replace(b.find(text), text.size(), bad);
      EXPECT_FALSE(FormFromDisplayFile(b)) << text;
    }
  }
  std::string trailingBlank = bytes;
  // "Line one" is 8 characters long, so the blank lands right behind the text.
  trailingBlank.insert(trailingBlank.find("Line one") + 8, " ");  // the writer trims body lines
  EXPECT_FALSE(FormFromDisplayFile(trailingBlank));
}

// The members are filled by position, so a case that expects escape sequences or control
// characters must first spell out the four counts and "error" before them. Counts left out are
// expected to be 0.
struct TextCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // empty with error set: not text
  int linesLeftOut = 0, linesCut = 0, charactersLeftOut = 0, unmappable = 0;
  bool error = false;
  int escapeSequences = 0, controlCharacters = 0;
};

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("line " + std::to_string(i));
  return v;
}
// Puts the line end after the last line as well.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

const TextCase kTexts[] = {
    {"Utf8BlockCharacters",
     "\u2588\u2593\u2592\u2591 Hello \u2580\u2584\n",
     {Chr(219) + Chr(178) + Chr(177) + Chr(176) + " Hello " + Chr(223) + Chr(220)}},
    {"Utf8ByteOrderMark",
     "\xEF\xBB\xBF"
     "caf\u00e9\r\n",
     {"caf" + Chr(130)}},
    {"Cp437",
     Chr(219) + Chr(178) + " caf" + Chr(130) + "\r\n" + Chr(201) + Chr(205) + Chr(187) + "\r\n",
     {Chr(219) + Chr(178) + " caf" + Chr(130), Chr(201) + Chr(205) + Chr(187)}},
    {"LfLineEnds", "one\ntwo\n\nfour", {"one", "two", "", "four"}},
    {"CrLfLineEnds", "one\r\ntwo\r\n", {"one", "two"}},
    {"AtCodesKeptAsWritten", "@CLS@@1F@Hello @USER@!\n@PAUSE@\n", {"@CLS@@1F@Hello @USER@!", "@PAUSE@"}},
    {"TabsStopEvery8", "a\tb\tc\n", {"a       b       c"}},
    {"Line120Columns", std::string(120, 'x') + "\n", {std::string(78, 'x')}, 0, 1, 42},
    {"TrailingBlanksBeyond78DoNotCount", std::string(78, 'x') + "      \n", {std::string(78, 'x')}},
    {"SeventyLines", Joined(Numbered(70), "\r\n"), Numbered(50), 20},
    {"TrailingEmptyLinesDoNotCount", Joined(Numbered(50), "\n") + "\n\n  \n\n", Numbered(50)},
    {"Utf8WithoutACodePage437Form", "snow \u2603 and \u00e9\n", {"snow ? and " + Chr(130)}, 0, 0, 0, 1},
    {"DosEndOfFileEndsTheText", "kept\n\x1Alost\n", {"kept"}},
    {"EmptyFile", "", {}},
    {"BinaryWithZeroBytes",
     std::string("\x7F"
                 "ELF\x02\x01\x01\0\0\0",
                 10),
     {},
     0,
     0,
     0,
     0,
     true},
    {"MostlyControlBytes", "\x01\x02\x03\x04\x05\x06zz", {}, 0, 0, 0, 0, true},
    // What a terminal would act on never reaches the body: sequences go whole, controls one by one.
    {"ClipboardWriteClearScreenBellBackspaceFormFeed",
     "A\x1b]52;c;SGFja2Vk\aB\x1b[2J\x1b[?1049hC\x07"
     "D\x08"
     "E\x0c"
     "F\n",
     {"ABCDEF"},
     0,
     0,
     0,
     0,
     false,
     3,
     3},
    {"ControlStringsEndAtTheirTerminatorOrTheLineEnd",
     "a\x1bP1$r\x1b\\b\x1b_apc\x1b\\c\x1b]0;title\x1b\\d\x1b]8;;http://x\ne\n",
     {"abcd", "e"},
     0,
     0,
     0,
     0,
     false,
     4},
    {"OtherEscapesAndBrokenOnes",
     "\x1b"
     "7x\x1b(By\x1b"
     "c\x1b[12\nz\x1b\x1b[m\x1b\n",
     {"xy", "z"},
     0,
     0,
     0,
     0,
     false,
     5,
     2},
    {"ALoneCrInsideALineIsDropped", "over\rwrite\r\nnext\r\r\n", {"overwrite", "next"}, 0, 0, 0, 0, false, 0, 2},
    {"Utf8C1Controls",
     "a\u009b"
     "2Jb\u0085"
     "c\u009d"
     "0;t\u009c"
     "d\n",
     {"abcd"},
     0,
     0,
     0,
     0,
     false,
     2,
     1},
    // The PC's glyphs of those codes become look-alikes, or ? without one.
    {"Utf8GlyphsOfTerminalCodes",
     "\u2022 \u266a \u2192 \u2190 \u25d8\n",
     {Chr(249) + " " + Chr(14) + " " + Chr(16) + " " + Chr(17) + " ?"},
     0,
     0,
     0,
     1},
    {"ThePcSymbolsTheEditorTakesStay", "\x01 hi \x0b\x7f\n", {"\x01 hi \x0b\x7f"}},
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextImport : public testing::TestWithParam<TextCase> {};

TEST_P(TextImport, BecomesTheBodyOrAClearError) {
  const TextCase& c = GetParam();
  const TextBody body = TextToBody(c.input);
  EXPECT_EQ(!body.error.empty(), c.error) << body.error;
  if (c.error) {
    // For a refused input just the message is checked; its lines and counts are left open.
    EXPECT_NE(body.error.find("binary"), std::string::npos) << body.error;
    return;
  }
  EXPECT_EQ(body.lines, c.lines);
  EXPECT_EQ(body.linesLeftOut, c.linesLeftOut);
  EXPECT_EQ(body.linesCut, c.linesCut);
  EXPECT_EQ(body.charactersLeftOut, c.charactersLeftOut);
  EXPECT_EQ(body.unmappable, c.unmappable);
  EXPECT_EQ(body.escapeSequences, c.escapeSequences);
  EXPECT_EQ(body.controlCharacters, c.controlCharacters);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TextImport, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

TEST(TextImport, ANewFormInTheConfigurationsStyle) {
  ProgramConfig config = ProgramConfig::Defaults();
  config.SetStyleInt(BulletinForm::kBoxType, 4);
  config.SetStyleInt(BulletinForm::kBodyTextColor, 11);
  const BulletinForm f = FormFromText(TextToBody("Hello\n  there\n"), config);
  // Compares the whole style, not just the two values set above, so a style field that is not
  // taken from the configuration fails too.
  EXPECT_TRUE(std::equal(f.Style().begin(), f.Style().end(), config.Style().begin()));
  EXPECT_EQ(f.LineCount(), 2);
  // Lines are filled with blanks to 78: 5 + 73 here, 7 + 71 for the next.
  EXPECT_EQ(f.BodyLine(1), "Hello" + std::string(73, ' '));
  EXPECT_EQ(f.BodyLine(2), "  there" + std::string(71, ' '));
  // Above the count a line keeps its zero bytes and is not blanked.
  EXPECT_EQ(f.BodyLine(3), std::string(78, '\0'));
  EXPECT_EQ(f.ScreenFlags(), 0);
  EXPECT_FALSE(f.IsOpen());
}

TEST(ImportNames, TheNameAndPathAFileGivesByDefault) {
  // Directory, drive and last extension go, then characters a name cannot take, and the rest is
  // put in capitals and cut to 8: "sale{1}-$5" ends as "SALE{1}-". A leading dot starts no
  // extension, so ".profile" keeps its word, and in "a.b.c" the inner dot is dropped. If nothing
  // remains, the name is empty.
  const std::pair<const char*, const char*> names[] = {
      {"news.txt", "NEWS"},
      {"/srv/bbs/My Long Bulletin.txt", "MYLONGBU"},
      {"C:\\BBS\\welcome.bbs", "WELCOME"},
      {"C:news.bbs", "NEWS"},
      {".profile", "PROFILE"},
      {"a.b.c", "AB"},
      {"sale{1}-$5.ans", "SALE{1}-"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", ""},
      {"dir/", ""},
  };
  for (const auto& [file, name] : names) EXPECT_EQ(DefaultBulletinName(file), name) << file;

  // Both slashes separate. A file without a directory gives ".", also behind a bare drive letter.
  // The separator is kept where it is the root, "/" or "C:\", and otherwise dropped, doubled ones
  // included: "a//b.txt" gives "a".
  const std::pair<const char*, const char*> dirs[] = {
      {"NEWS.BBS", "."},
      {"C:NEWS.BBS", "."},
      {"bbs/NEWS.BBS", "bbs"},
      {"/NEWS.BBS", "/"},
      {"C:\\NEWS.BBS", "C:\\"},
      {"..\\BBS\\NEWS.BBS", "..\\BBS"},
      {"a//b.txt", "a"},
      {"//x", "/"},
      {"/srv/bbs/x.txt", "/srv/bbs"},
  };
  for (const auto& [file, dir] : dirs) EXPECT_EQ(DirectoryOf(file), dir) << file;
}

}  // namespace
}  // namespace quirno
