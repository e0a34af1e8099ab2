#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/codepage.h"
#include "platform/terminfo.h"
#include "rep_terminals.h"
#include "support/vterm_screen.h"

#ifdef QUIRNO_HAVE_VTERM

namespace quirno {
namespace {

using Grid = TerminalWriter::Grid;
using test::VtermScreen;

TermCaps Caps(const std::string& term, const std::string& colorterm = "") {
  TermCaps caps;
  std::string error;
  EXPECT_TRUE(LoadTermCaps(term, colorterm, caps, error)) << error;
  return caps;
}

void Put(Grid& g, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  g[(row - 1) * Console::kCols + col - 1] = Cell{ch, attr};
}

void PutText(Grid& g, int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) Put(g, row, col + static_cast<int>(i), text[i], attr);
}

// The program's first screen: light shade on blue, a single-line title box and its title.
Grid MainScreen() {
  Grid g;
  g.fill(Cell{176, 0x13});
  Put(g, 1, 1, 218, 0x34);
  Put(g, 1, 80, 191, 0x34);
  Put(g, 3, 1, 192, 0x34);
  Put(g, 3, 80, 217, 0x34);
  for (int c = 2; c < 80; ++c) {
    Put(g, 1, c, 196, 0x34);
    Put(g, 3, c, 196, 0x34);
    Put(g, 2, c, ' ', 0x34);
  }
  Put(g, 2, 1, 179, 0x34);
  Put(g, 2, 80, 179, 0x34);
  for (int i = 0; i < 10; ++i) {
    Put(g, 2, 2 + i, 176, 0x30);
    Put(g, 2, 20 + i, 176, 0x30);
  }
  PutText(g, 2, 12, " Quirno ", 0x30);
  return g;
}

int AnsiOf(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8); }

// Every cell of the emulator shows the grid's glyph in the colours the mode promises.
std::string Mismatches(const VtermScreen& vt, const Grid& g, ColorMode mode) {
  static constexpr int kVga[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  std::string out;
  int reported = 0;
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int col = 1; col <= Console::kCols; ++col) {
      const Cell c = g[(row - 1) * Console::kCols + col - 1];
      const test::TermCell t = vt.Cell(row, col);
      const int fg = c.attr & 15, bg = (c.attr >> 4) & 7;
      // Code 255, a no-break space, is sent as a plain space so that it copies as one.
      const std::uint32_t glyph = c.ch == 255 ? 0x20 : codepage::ToUnicode(c.ch);
      bool ok = t.ch == glyph && t.blink == ((c.attr & 0x80) != 0);
      switch (mode) {
        case ColorMode::kSixteen:
          ok = ok && t.fg.indexed && t.fg.index == AnsiOf(fg) && t.bg.indexed && t.bg.index == AnsiOf(bg);
          break;
        case ColorMode::kEight:
          ok = ok && t.fg.index == AnsiOf(fg & 7) && t.bg.index == AnsiOf(bg) && t.bold == ((fg & 8) != 0);
          break;
        case ColorMode::kTrueColor:
          ok = ok && !t.fg.indexed && t.fg.r == kVga[fg][0] && t.fg.g == kVga[fg][1] && t.fg.b == kVga[fg][2] &&
               !t.bg.indexed && t.bg.r == kVga[bg][0] && t.bg.g == kVga[bg][1] && t.bg.b == kVga[bg][2];
          break;
        case ColorMode::kMonochrome:
          ok = ok && t.fg.is_default && t.bg.is_default;
          break;
      }
      if (!ok && reported++ < 5) {
        out += "cell " + std::to_string(row) + "," + std::to_string(col) + ": want ch " + std::to_string(c.ch) +
               " attr " + std::to_string(c.attr) + ", got U+" + std::to_string(static_cast<int>(t.ch)) + " fg " +
               std::to_string(t.fg.index) + " bg " + std::to_string(t.bg.index) + "\n";
      }
    }
  }
  return out;
}

struct Terminal {
  std::string term, colorterm;
  ColorMode mode;
  bool without_autowrap_control = false;
  bool ignores_rep = false;  // the entry claims rep, the terminal ignores it: the writer has rep off
};

const Terminal kTerminals[] = {
    {"xterm-256color", "", ColorMode::kSixteen},  // rep, autowrap control
    {"tmux-256color", "", ColorMode::kSixteen},   // no rep, no autowrap control
    {"xterm", "", ColorMode::kEight},             // eight colours, bold for bright
    {"xterm-256color", "truecolor", ColorMode::kTrueColor},
    {"linux", "", ColorMode::kEight},
    {"xterm-256color", "", ColorMode::kSixteen, true},  // rep while the margin still wraps
    {"xterm-256color", "", ColorMode::kSixteen, false, true},
};

// One terminal of the table: the writer as the console makes it for that
// entry, and libvterm fed what it sends as that terminal would take it.
struct OnTerminal {
  explicit OnTerminal(const Terminal& t)
      : caps(CapsOf(t)), w(caps), filter(t.ignores_rep ? test::RepSupport::kNone : test::RepSupport::kFull) {
    if (t.ignores_rep) w.DisableRep();
    vt.Feed(w.StartSequence());
  }
  // One frame's bytes, already shown on libvterm.
  const std::string& Frame(const Grid& g, const CursorState& cursor, bool full = false) {
    out.clear();
    w.Frame(g, cursor, full, out);
    vt.Feed(filter.Apply(out));
    return out;
  }
  static TermCaps CapsOf(const Terminal& t) {
    TermCaps c = Caps(t.term, t.colorterm);
    if (t.without_autowrap_control) c.rmam.clear();
    return c;
  }

  TermCaps caps;
  TerminalWriter w;
  test::RepFilter filter;
  VtermScreen vt{Console::kRows, Console::kCols};
  std::string out;
};

// Random frames, each a few changes away from the last, always end up exactly on the emulator.
TEST(TerminalWriter, EveryFrameMatchesTheGrid) {
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(t.term + " " + t.colorterm);
    OnTerminal on(t);
    ASSERT_EQ(on.caps.colors, t.mode);
    VtermScreen& vt = on.vt;
    std::mt19937 rng(7);
    Grid g;
    // First: all 256 codes in varied attributes, blink included.
    for (int i = 0; i < Console::kRows * Console::kCols; ++i) {
      g[i] = Cell{static_cast<std::uint8_t>(i & 0xff), static_cast<std::uint8_t>((i * 37) & 0xff)};
    }
    CursorState cursor;
    for (int frame = 0; frame < 150; ++frame) {
      on.Frame(g, cursor, true);
      ASSERT_EQ(Mismatches(vt, g, t.mode), "") << "frame " << frame;
      ASSERT_EQ(vt.CursorRow(), cursor.row);
      ASSERT_EQ(vt.CursorCol(), cursor.col);
      ASSERT_EQ(vt.scrolled_lines, 0);
      // Next: a run, a few scattered cells, a cursor move; now and then the last column.
      const int row = static_cast<int>(rng() % 25) + 1, col = static_cast<int>(rng() % 80) + 1;
      const int len = static_cast<int>(rng() % 2 ? rng() % 30 : 80);
      const Cell fill{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
      for (int k = 0; k < len && col + k <= 80; ++k) g[(row - 1) * 80 + col - 1 + k] = fill;
      for (int k = 0; k < 6; ++k)
        g[rng() % 2000] = Cell{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
      if (frame % 7 == 0) g[(rng() % 25) * 80 + 79] = Cell{'E', 0x1f};
      if (frame % 5 == 0) {  // a run that stops one short of the margin, then the last column
        const int r = static_cast<int>(rng() % 25);
        for (int k = 50; k < 79; ++k) g[r * 80 + k] = Cell{'-', static_cast<std::uint8_t>(frame)};
        g[r * 80 + 79] = Cell{'|', 0x2e};
      }
      cursor.row = static_cast<int>(rng() % 25) + 1;
      cursor.col = static_cast<int>(rng() % 80) + 1;
    }
  }
}

TEST(TerminalWriter, FirstScreenIsCheapAndOneCellCostsFewBytes) {
  TerminalWriter w(Caps("xterm-256color"));
  VtermScreen vt(Console::kRows, Console::kCols);
  vt.Feed(w.StartSequence());
  Grid g = MainScreen();
  CursorState hidden{10, 1, false, 6, 7};
  std::string first;
  w.Frame(g, hidden, false, first);
  vt.Feed(first);
  EXPECT_EQ(Mismatches(vt, g, ColorMode::kSixteen), "");
  EXPECT_LT(first.size(), 1000u);  // not 2000 cells of three UTF-8 bytes each

  Put(g, 12, 40, 'X', 0x4f);
  std::string second;
  w.Frame(g, hidden, false, second);
  vt.Feed(second);
  EXPECT_EQ(Mismatches(vt, g, ColorMode::kSixteen), "");
  EXPECT_LT(second.size(), 24u) << second;

  std::string nothing;
  w.Frame(g, hidden, false, nothing);
  EXPECT_EQ(nothing, "");
}

// Typing: the typed cell, then a status field elsewhere in other colours, the
// cursor after the typed cell. Where the terminal saves and restores the
// cursor with its attributes, the frame saves it after the typed cell and
// restores it at the end, in place of a move back and a colour change; the
// screen stays exact on every terminal.
TEST(TerminalWriter, TypingRestoresTheCursorAndItsColoursWhereItCan) {
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(t.term + " " + t.colorterm);
    OnTerminal on(t);
    const TermCaps& caps = on.caps;
    VtermScreen& vt = on.vt;
    Grid g = MainScreen();
    CursorState cursor{12, 20, true, 6, 7};
    on.Frame(g, cursor);
    std::size_t most = 0;
    for (int key = 0; key < 30; ++key) {
      const int col = 20 + key;
      Put(g, 12, col, static_cast<std::uint8_t>('a' + key % 26), 0x07);       // the typed cell
      Put(g, 24, 16, static_cast<std::uint8_t>('0' + (col + 1) % 10), 0x3e);  // Col's last digit
      if (key % 10 == 9) Put(g, 24, 15, static_cast<std::uint8_t>('0' + (col + 1) / 10), 0x3e);
      cursor.col = col + 1;
      const std::string& out = on.Frame(g, cursor);
      ASSERT_EQ(Mismatches(vt, g, t.mode), "") << "key " << key;
      ASSERT_EQ(vt.CursorRow(), 12);
      ASSERT_EQ(vt.CursorCol(), col + 1);
      if (key > 0 && key % 10 != 9) most = std::max(most, out.size());
    }
    // The typed cell, a save, a move, a colour, the digit and a restore.
    if (caps.sc ==
            "\x1b"
            "7" &&
        caps.rc ==
            "\x1b"
            "8" &&
        t.mode == ColorMode::kSixteen) {
      EXPECT_LE(most, 24u);
    }
  }
}

// Characters inserted and deleted mid-row, the row's last cell (a border)
// staying: the terminal shifts the row (ICH, DCH) and the frame draws only what
// the shift left wrong; the screen stays exact on every terminal.
TEST(TerminalWriter, InsertAndDeleteMidRowShiftTheRow) {
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(t.term + " " + t.colorterm);
    OnTerminal on(t);
    const TermCaps& caps = on.caps;
    VtermScreen& vt = on.vt;
    Grid g = MainScreen();
    std::string text = "The quick brown fox jumps over the lazy dog and runs far away into the wood";
    auto draw = [&](int row) {
      for (int col = 2; col <= 79; ++col) {
        const std::size_t at = static_cast<std::size_t>(col - 2);
        // Two colours in the text: a colour code's run, as live colours show it.
        Put(g, row, col, at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ', at < 10 ? 0x1e : 0x17);
      }
      Put(g, row, 80, 178, 0x34);
    };
    for (const int row : {5, 25}) draw(row);
    CursorState cursor{5, 20, true, 6, 7};
    on.Frame(g, cursor);
    std::size_t total = 0;
    int counted = 0;
    std::mt19937 rng(3);
    for (int step = 0; step < 40; ++step) {
      const std::size_t at = 12 + rng() % 40;
      if (step % 3 == 2) {
        text.erase(at, 1 + rng() % 3);
      } else {
        text.insert(at, std::string(1 + rng() % 2, static_cast<char>('a' + step % 26)));
      }
      if (text.size() > 78) text.resize(78);
      const int row = step % 4 == 3 ? 25 : 5;  // the last row too
      draw(row);
      cursor.row = row;
      cursor.col = static_cast<int>(at) + 3;
      const std::string& out = on.Frame(g, cursor);
      ASSERT_EQ(Mismatches(vt, g, t.mode), "") << "step " << step;
      ASSERT_EQ(vt.CursorRow(), cursor.row);
      ASSERT_EQ(vt.CursorCol(), cursor.col);
      ASSERT_EQ(vt.scrolled_lines, 0);
      if (row == 5 && at >= 10) {
        total += out.size();
        ++counted;
      }
    }
    // Not the rest of the row: a shift, the new characters, the border.
    if (!caps.ich.empty() && t.mode == ColorMode::kSixteen) {
      EXPECT_LE(total / counted, 45u);
    }
  }
}

// The start-up question whether the terminal repeats, put to libvterm and to
// terminals that ignore REP always or after a character outside ASCII.
TEST(TerminalWriter, RepProbeTellsTerminalsThatRepeatFromThoseThatDoNot) {
  const TermCaps caps = Caps("xterm-256color");
  const std::string request = RepProbeRequest(caps);
  ASSERT_NE(request, "");
  EXPECT_EQ(RepProbeRequest(Caps("tmux-256color")), "");  // no rep: nothing to ask
  const struct {
    test::RepSupport support;
    RepAnswer answer;
  } cases[] = {
      {test::RepSupport::kFull, RepAnswer::kRepeats},
      {test::RepSupport::kNone, RepAnswer::kIgnores},
      {test::RepSupport::kAsciiOnly, RepAnswer::kIgnores},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.support));
    test::RepTerminal term(c.support);
    const std::string reply = term.Feed(request);
    ASSERT_NE(reply, "");
    // Keys typed before and after the answer stay, Ctrl+F3 (ESC [ 1 ; 5 R) among them.
    std::string input = "a[1;5R" + reply + "[Ab";
    EXPECT_EQ(TakeRepProbeAnswer(input), c.answer);
    EXPECT_EQ(input, "a[1;5R[Ab");
    term.Feed(RepProbeCleanup(caps));
    EXPECT_EQ(term.RowGlyphs(kRepProbeRow), std::u32string(80, U' '));
  }
}

TEST(TerminalWriter, RepProbeAnswerInPieces) {
  const struct {
    std::string input;
    RepAnswer answer;
    std::string left;
  } cases[] = {
      {"", RepAnswer::kWaiting, ""},
      {"[2;9", RepAnswer::kWaiting, "[2;9"},    // the rest is still coming
      {"[1;9R", RepAnswer::kWaiting, "[1;9R"},  // a key, not the answer
      {"[2;9R", RepAnswer::kRepeats, ""},
      {"[2;9R", RepAnswer::kRepeats, ""},  // Escape typed just before
      {"[2;3R", RepAnswer::kIgnores, ""},
      {"[2;90R", RepAnswer::kIgnores, ""},
      {"[7;9R", RepAnswer::kIgnores, ""},  // the cursor is not where the probe put it
      {"[<0;2;9M[2;9R", RepAnswer::kRepeats, "[<0;2;9M"},
      {"[2;99999999999R", RepAnswer::kIgnores, ""},
  };
  for (const auto& c : cases) {
    std::string input = c.input;
    EXPECT_EQ(TakeRepProbeAnswer(input), c.answer) << c.input.substr(1);
    EXPECT_EQ(input, c.left) << c.input.substr(1);
  }
}

// Runs sent with rep show as one character on a terminal that ignores REP; with rep off they are complete.
TEST(TerminalWriter, RepOffDrawsRunsInFullWhereRepIsIgnored) {
  for (bool rep_off : {false, true}) {
    SCOPED_TRACE(rep_off ? "rep off" : "rep on");
    TerminalWriter w(Caps("xterm-256color"));
    if (rep_off) w.DisableRep();
    test::RepFilter filter(test::RepSupport::kNone);
    VtermScreen vt(Console::kRows, Console::kCols);
    vt.Feed(w.StartSequence());
    const Grid g = MainScreen();
    std::string out;
    w.Frame(g, CursorState{10, 1, false, 6, 7}, false, out);
    vt.Feed(filter.Apply(out));
    EXPECT_EQ(Mismatches(vt, g, ColorMode::kSixteen) == "", rep_off);
  }
}

TEST(TerminalWriter, ResizeRepaintsAndTooSmallSaysSo) {
  TerminalWriter w(Caps("xterm-256color"));
  Grid g = MainScreen();
  CursorState cursor{5, 7, true, 6, 7};
  {
    VtermScreen vt(30, 100);
    vt.Feed(w.StartSequence());
    w.Resize(30, 100);
    std::string out;
    w.Frame(g, cursor, false, out);
    vt.Feed(out);
    EXPECT_EQ(Mismatches(vt, g, ColorMode::kSixteen), "");
    EXPECT_EQ(vt.RowText(26), std::string(100, ' '));  // outside the grid: cleared
  }
  VtermScreen vt(20, 70);
  vt.Feed(w.StartSequence());
  w.Resize(20, 70);
  std::string small;
  w.Frame(g, cursor, false, small);
  vt.Feed(small);
  std::string all;
  for (int r = 1; r <= 20; ++r) all += vt.RowText(r);
  EXPECT_NE(all.find("80 x 24"), std::string::npos) << all;
  EXPECT_NE(all.find("70 x 20"), std::string::npos);

  vt.Resize(25, 80);
  w.Resize(25, 80);
  std::string again;
  w.Frame(g, cursor, false, again);
  vt.Feed(again);
  EXPECT_EQ(Mismatches(vt, g, ColorMode::kSixteen), "");
  EXPECT_EQ(vt.CursorRow(), 5);
  EXPECT_EQ(vt.CursorCol(), 7);
}

TEST(TerminalWriter, CursorShapeAndVisibility) {
  struct Case {
    int start, end;
    bool visible;
    int shape;  // expected emulator shape; 0 = don't care
  };
  const Case cases[] = {
      {6, 7, true, 2},                                        // overwrite: underline
      {4, 7, true, 1},                                        // insert: block
      {7, 7, true, 2},  {0, 15, true, 1}, {12, 13, true, 2},  // monochrome overwrite
      {5, 13, true, 1},                                       // monochrome insert
      {6, 7, false, 0},
  };
  TerminalWriter w(Caps("xterm-256color"));
  VtermScreen vt(Console::kRows, Console::kCols);
  Grid g = MainScreen();
  for (const Case& c : cases) {
    std::string out;
    w.Frame(g, CursorState{3, 4, c.visible, c.start, c.end}, false, out);
    vt.Feed(out);
    EXPECT_EQ(vt.cursor_visible, c.visible) << c.start << "-" << c.end;
    if (c.shape) {
      EXPECT_EQ(vt.cursor_shape, c.shape) << c.start << "-" << c.end;
    }
  }
  vt.Feed(w.RestoreSequence());
  EXPECT_TRUE(vt.cursor_visible);
}

TEST(TerminalWriter, MonochromeUsesBoldReverseUnderline) {
  TermCaps caps = Caps("xterm-256color");
  caps.colors = ColorMode::kMonochrome;
  TerminalWriter w(caps);
  VtermScreen vt(Console::kRows, Console::kCols);
  Grid g;
  g.fill(Cell{' ', 0x07});
  const struct {
    std::uint8_t attr;
    bool bold, reverse, underline;
  } cases[] = {
      {0x07, false, false, false}, {0x0f, true, false, false},  {0x70, false, true, false},
      {0x01, false, false, true},  {0x30, false, false, false}, {0x13, false, false, false},
      {0x4f, true, false, false},  {0x74, false, true, false},  {0x40, false, true, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) Put(g, 1, 1 + static_cast<int>(i), 'A', cases[i].attr);
  std::string out;
  w.Frame(g, CursorState{}, false, out);
  vt.Feed(out);
  EXPECT_EQ(Mismatches(vt, g, ColorMode::kMonochrome), "");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const test::TermCell t = vt.Cell(1, 1 + static_cast<int>(i));
    EXPECT_EQ(t.bold, cases[i].bold) << int(cases[i].attr);
    EXPECT_EQ(t.reverse, cases[i].reverse) << int(cases[i].attr);
    EXPECT_EQ(t.underline, cases[i].underline) << int(cases[i].attr);
  }
}

// Bracketed paste is turned on where terminfo says the terminal has it, or the
// terminal's family has long had it, and always turned off again.
TEST(TerminalWriter, BracketedPasteWhereTheTerminalHasIt) {
  const struct {
    const char* term;
    bool paste;
  } cases[] = {
      {"xterm-256color", true},  {"xterm-16color", true},         {"tmux-256color", true}, {"screen", true},
      {"screen-256color", true}, {"rxvt-unicode-256color", true}, {"linux", false},        {"vt100", false},
  };
  for (const auto& c : cases) {
    TerminalWriter w(Caps(c.term));
    EXPECT_EQ(w.StartSequence().find("\x1b[?2004h") != std::string::npos, c.paste) << c.term;
    EXPECT_EQ(w.RestoreSequence().find("\x1b[?2004l") != std::string::npos, c.paste) << c.term;
  }
}

// A terminal of exactly 24 rows shows 24 of the 25: rows 2-25 while they are
// asked for or the cursor is on row 25, else rows 1-24; what stays on the
// terminal is not sent again.
TEST(TerminalWriter, TwentyFourRowsShowTheWantedRows) {
  Grid g = MainScreen();
  for (int row = 4; row <= 25; ++row) PutText(g, row, 3, " line " + std::to_string(row) + " ", 0x1f);
  const struct {
    const char* what;
    bool bottom;
    CursorState cursor;
    int first;  // screen row on the terminal's row 1
  } steps[] = {
      {"start", false, {10, 5, false, 6, 7}, 1},
      {"bottom rows asked for", true, {10, 5, false, 6, 7}, 2},
      {"asked no more", false, {10, 5, false, 6, 7}, 1},
      {"cursor on row 25", false, {25, 40, true, 6, 7}, 2},
      {"cursor on row 24 keeps the view", false, {24, 40, true, 6, 7}, 2},
      {"cursor on row 1 wins over the bottom rows", true, {1, 2, true, 6, 7}, 1},
      {"a hidden cursor counts for nothing", true, {1, 2, false, 6, 7}, 2},
  };
  for (const char* term : {"xterm-256color", "vt100", "linux"}) {
    SCOPED_TRACE(term);
    TerminalWriter w(Caps(term), 24, 80);
    EXPECT_FALSE(w.TooSmall());
    EXPECT_EQ(w.VisibleRows(), 24);
    VtermScreen vt(24, 80);
    vt.Feed(w.StartSequence());
    std::size_t full = 0;
    for (const auto& st : steps) {
      SCOPED_TRACE(st.what);
      w.ShowBottomRows(st.bottom);
      std::string out;
      w.Frame(g, st.cursor, false, out);
      if (full == 0) full = out.size();
      vt.Feed(out);
      EXPECT_EQ(w.TopRow(), st.first);
      for (int t = 1; t <= 24; ++t) {
        std::u32string want;
        for (int col = 1; col <= 80; ++col) {
          want += codepage::ToUnicode(g[(st.first + t - 2) * Console::kCols + col - 1].ch);
        }
        std::u32string shown;
        for (int col = 1; col <= 80; ++col) shown += vt.Cell(t, col).ch;
        ASSERT_EQ(shown, want) << "terminal row " << t;
      }
      if (st.cursor.visible) {
        EXPECT_EQ(vt.CursorRow(), st.cursor.row - st.first + 1);
        EXPECT_EQ(vt.CursorCol(), st.cursor.col);
      }
      EXPECT_LT(out.size(), full + 1);
    }
    EXPECT_EQ(vt.scrolled_lines, 0);
  }
  // One row fewer is too small.
  TerminalWriter small(Caps("xterm-256color"), 23, 80);
  EXPECT_TRUE(small.TooSmall());
}

// A terminal that wraps at once after the last column (am without xenl) and
// cannot switch that off would scroll when its last cell is written: that cell is left out.
TEST(TerminalWriter, LastCellLeftOutWhereItWouldScroll) {
  TermCaps caps = Caps("tmux-256color");
  caps.eat_newline = false;
  caps.rmam.clear();
  TerminalWriter w(caps);
  VtermScreen vt(Console::kRows, Console::kCols);
  Grid g = MainScreen();
  std::string out;
  w.Frame(g, CursorState{}, true, out);
  vt.Feed(out);
  EXPECT_EQ(vt.Cell(25, 80).ch, U' ');
  Put(g, 25, 80, ' ', 0x07);  // what the emulator shows there now
  EXPECT_EQ(vt.Cell(25, 79).ch, U'\u2591');
  EXPECT_EQ(vt.CursorRow(), 1);
}

}  // namespace
}  // namespace quirno

#endif
