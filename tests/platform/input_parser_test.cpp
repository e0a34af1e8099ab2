#include "platform/input_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace quirno::input {
namespace {

std::vector<KeyPress> KeysOf(const ParseResult& r) {
  std::vector<KeyPress> keys;
  for (const Event& e : r.events) {
    if (const auto* k = std::get_if<KeyPress>(&e.what)) keys.push_back(*k);
  }
  return keys;
}

std::string Show(const KeyPress& k) {
  return "{" + std::to_string(k.scan) + "," + std::to_string(k.ascii) + "," + std::to_string(k.shift) + "}";
}

std::string Show(const std::vector<KeyPress>& keys) {
  std::string s;
  for (const KeyPress& k : keys) s += Show(k);
  return s;
}

// Every event as text, in order: keys as above, pastes as paste(bytes in hex/dropped), controls by name.
std::string Show(const std::vector<Event>& events) {
  std::string s;
  for (const Event& e : events) {
    if (const auto* k = std::get_if<KeyPress>(&e.what)) {
      s += Show(*k);
    } else if (const auto* p = std::get_if<PastedText>(&e.what)) {
      s += "paste(";
      for (unsigned char c : p->cp437) {
        if (c >= 32 && c < 127) {
          s.push_back(static_cast<char>(c));
        } else {
          s += "<" + std::to_string(c) + ">";
        }
      }
      s += "/" + std::to_string(p->dropped) + ")";
    } else if (const auto* c = std::get_if<Control>(&e.what)) {
      s += *c == Control::kInterrupt ? "interrupt" : "suspend";
    } else {
      const auto& m = std::get<MouseReport>(e.what);
      s += "mouse(" + std::to_string(m.button) + (m.press ? "p" : "r") + ")";
    }
  }
  return s;
}

// Feeds `bytes` as the terminal console does, in reads of the given sizes
// (the last size repeats), then lets the escape timeout pass.
std::vector<Event> FeedInReads(std::string_view bytes, const std::vector<std::size_t>& sizes) {
  std::vector<Event> events;
  ParseState state;
  std::string pending;
  std::size_t at = 0, k = 0;
  auto take = [&](bool timed_out) {
    ParseResult r = Parse(pending, timed_out, state);
    pending.erase(0, r.used);
    for (Event& e : r.events) events.push_back(std::move(e));
  };
  while (at < bytes.size()) {
    const std::size_t size = std::max<std::size_t>(sizes[std::min(k++, sizes.size() - 1)], 1);
    const std::size_t n = std::min(bytes.size() - at, size);
    pending.append(bytes.substr(at, n));
    at += n;
    take(false);
  }
  if (!pending.empty()) take(true);
  return events;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<KeyPress> keys;
};

constexpr std::uint8_t kS = shift::kLeftShift, kC = shift::kCtrl, kA = shift::kAlt;

const KeyCase kKeyCases[] = {
    // plain keys
    {"letters carry PC scan codes", "Ff1 ", {{33, 'F', 0}, {33, 'f', 0}, {2, '1', 0}, {57, ' ', 0}}},
    {"Enter, Tab, Escape-free controls", "\r\t", {keys::kEnter, keys::kTab}},
    {"both backspace bytes", std::string("\x7f\x08", 2), {keys::kBackspace, keys::kBackspace}},
    {"Ctrl+letters", "\x01\x0e\x19\x0a", {keys::Ctrl('A'), keys::Ctrl('N'), keys::Ctrl('Y'), keys::Ctrl('J')}},
    // xterm / tmux cursor and editing keys
    {"arrows, CSI form", "\x1b[A\x1b[B\x1b[C\x1b[D", {keys::Ext(72), keys::Ext(80), keys::Ext(77), keys::Ext(75)}},
    {"arrows, SS3 form", "\x1bOA\x1bOD", {keys::Ext(72), keys::Ext(75)}},
    {"Home/End three ways",
     "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {keys::Ext(71), keys::Ext(79), keys::Ext(71), keys::Ext(79), keys::Ext(71), keys::Ext(79)}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {keys::Ext(82), keys::Ext(83), keys::Ext(73), keys::Ext(81)}},
    {"Ctrl+arrows (xterm)",
     "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B",
     {keys::Ext(115, kC), keys::Ext(116, kC), keys::Ext(141, kC), keys::Ext(145, kC)}},
    {"Ctrl+Home, Ctrl+End, Ctrl+PgUp",
     "\x1b[1;5H\x1b[1;5F\x1b[5;5~",
     {keys::Ext(119, kC), keys::Ext(117, kC), keys::Ext(132, kC)}},
    {"Shift+arrow keeps the scan, says Shift", "\x1b[1;2A", {keys::Ext(72, kS)}},
    {"Alt+arrow", "\x1b[1;3B", {keys::Ext(160, kA)}},
    {"Shift+Tab", "\x1b[Z", {keys::Ext(15, kS)}},
    // function keys
    {"F1-F4 SS3, F5-F12 tilde",
     "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
     {keys::Ext(59), keys::Ext(62), keys::Ext(63), keys::Ext(68), keys::Ext(133), keys::Ext(134)}},
    {"modified F-keys",
     "\x1b[1;2P\x1b[21;5~\x1b[1;3S\x1b[24;2~",
     {keys::Ext(84, kS), keys::Ext(103, kC), keys::Ext(107, kA), keys::Ext(136, kS)}},
    // Linux console and rxvt
    {"Linux console F1-F5", "\x1b[[A\x1b[[E", {keys::Ext(59), keys::Ext(63)}},
    {"rxvt F1 and Ctrl+F2", "\x1b[11~\x1b[12^", {keys::Ext(59), keys::Ext(95, kC)}},
    {"rxvt Ctrl+Home, Shift+Up, Ctrl+Left",
     "\x1b[7^\x1b[a\x1bOd",
     {keys::Ext(119, kC), keys::Ext(72, kS), keys::Ext(115, kC)}},
    {"keypad in application mode", "\x1bOM\x1bOq\x1bOk", {keys::kEnter, keys::Char('1'), keys::Char('+')}},
    // Alt
    {"Alt+letter and Alt+digit",
     "\x1b"
     "f\x1b"
     "X\x1b"
     "3",
     {keys::Alt('F'), keys::Alt('x'), keys::Alt('3')}},
    {"Alt+Backspace", "\x1b\x7f", {keys::Ext(14, kA)}},
    // the editor's marks, clipboard and undo keys
    {"Shift+arrows",
     "\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
     {keys::Ext(72, kS), keys::Ext(80, kS), keys::Ext(77, kS), keys::Ext(75, kS)}},
    {"Shift+Home/End/PgUp/PgDn",
     "\x1b[1;2H\x1b[1;2F\x1b[5;2~\x1b[6;2~",
     {keys::Ext(71, kS), keys::Ext(79, kS), keys::Ext(73, kS), keys::Ext(81, kS)}},
    {"Ctrl+Shift+Left/Right", "\x1b[1;6D\x1b[1;6C", {keys::Ext(115, kS | kC), keys::Ext(116, kS | kC)}},
    {"Shift+Ins, Shift+Del, Ctrl+Ins",
     "\x1b[2;2~\x1b[3;2~\x1b[2;5~",
     {keys::Ext(82, kS), keys::Ext(83, kS), keys::Ext(146, kC)}},
    {"rxvt Shift+Ins, Shift+Del, Ctrl+Ins",
     "\x1b[2$\x1b[3$\x1b[2^",
     {keys::Ext(82, kS), keys::Ext(83, kS), keys::Ext(146, kC)}},
    {"Alt+U, Alt+E, Alt+W, Alt+Backspace as ESC BS",
     "\x1bu\x1b"
     "e\x1bw\x1b\x08",
     {keys::Ext(Scan::U, kA), keys::Ext(Scan::E, kA), keys::Ext(Scan::W, kA), keys::Ext(14, kA)}},
    {"Escape twice in one read", "\x1b\x1b[A", {keys::kEscape, keys::Ext(72)}},
    // things that are not keys
    {"unknown and reply sequences are dropped",
     "\x1b[?1;2c\x1b[12;40R\x1b[I\x1b[>0;95;0c"
     "a",
     {keys::Char('a')}},
    {"invalid UTF-8 is dropped", "\xff\xc0\xaf\xed\xa0\x80z", {keys::Char('z')}},
    {"a control byte inside a sequence ends it", "\x1b[1;\rq", {keys::kEnter, keys::Char('q')}},
};

TEST(InputParser, Keys) {
  for (const KeyCase& c : kKeyCases) {
    const ParseResult r = Parse(c.bytes, false);
    EXPECT_EQ(Show(KeysOf(r)), Show(c.keys)) << c.what;
    EXPECT_EQ(r.used, c.bytes.size()) << c.what;
  }
}

// A lone ESC waits for the escape timeout; with more bytes at once it is Alt or a sequence.
TEST(InputParser, LoneEscapeAgainstAltAndSequences) {
  struct Case {
    std::string bytes;
    std::size_t used_before_timeout;
    std::vector<KeyPress> after_timeout;
  };
  const Case cases[] = {
      {"\x1b", 0, {keys::kEscape}},
      {"a\x1b", 1, {keys::Char('a'), keys::kEscape}},
      {"\x1b[", 0, {keys::Alt('[')}},
      {"\x1bO", 0, {keys::Alt('O')}},
      {"\x1b[1;5", 0, {}},  // cut short: dropped once time is up
      {"\xc3", 0, {}},      // half a UTF-8 character likewise
      {"\x1b[<0;5", 0, {}},
  };
  for (const Case& c : cases) {
    const ParseResult early = Parse(c.bytes, false);
    EXPECT_EQ(early.used, c.used_before_timeout) << Show(c.after_timeout);
    const ParseResult late = Parse(c.bytes, true);
    EXPECT_EQ(late.used, c.bytes.size());
    EXPECT_EQ(Show(KeysOf(late)), Show(c.after_timeout));
  }
  // Completed later, the held bytes make the key they started.
  EXPECT_EQ(Show(KeysOf(Parse("\x1b[1;5C", false))), Show({keys::Ext(116, kC)}));
}

TEST(InputParser, MouseReports) {
  // SGR: left press at column 12 row 5, drag to 14/6, release; right press; wheel.
  const std::string bytes = "\x1b[<0;12;5M\x1b[<32;14;6M\x1b[<0;14;6m\x1b[<2;1;1M\x1b[<64;3;3M";
  const ParseResult r = Parse(bytes, false);
  ASSERT_EQ(r.events.size(), 5u);
  ASSERT_EQ(r.used, bytes.size());
  MouseState m;
  std::vector<MouseState> states;
  for (const Event& e : r.events) {
    m = ApplyMouse(m, std::get<MouseReport>(e.what));
    states.push_back(m);
  }
  EXPECT_EQ(states[0], (MouseState{1, 5, 12}));
  EXPECT_EQ(states[1], (MouseState{1, 6, 14}));
  EXPECT_EQ(states[2], (MouseState{0, 6, 14}));
  EXPECT_EQ(states[3], (MouseState{2, 1, 1}));
  EXPECT_EQ(states[4], (MouseState{2, 3, 3}));  // the wheel moves the pointer, never a button
  // Each event says where its bytes end, so a caller can stop after one.
  EXPECT_EQ(r.events[0].end, 10u);

  // Off the grid clamps; the old X10 form works too (release does not say which button).
  MouseState big = ApplyMouse({}, std::get<MouseReport>(Parse("\x1b[<0;200;90M", false).events[0].what));
  EXPECT_EQ(big, (MouseState{1, 25, 80}));
  const ParseResult x10 = Parse("\x1b[M\x20\x2a\x25\x1b[M\x23\x2a\x25", false);
  ASSERT_EQ(x10.events.size(), 2u);
  MouseState s = ApplyMouse({}, std::get<MouseReport>(x10.events[0].what));
  EXPECT_EQ(s, (MouseState{1, 5, 10}));
  EXPECT_EQ(ApplyMouse(s, std::get<MouseReport>(x10.events[1].what)).buttons, 0);
}

// A character typed on the terminal: its code page 437 code with a non-zero
// scan code, or the key that says code page 437 lacks it.
TEST(InputParser, TypedCharacters) {
  constexpr std::uint8_t kTyped = Code(Scan::Typed);
  const struct {
    const char* what;
    std::string utf8;
    KeyPress key;
  } cases[] = {
      {"e acute", "\xc3\xa9", {kTyped, 130, 0}},
      {"light shade", "\xe2\x96\x91", {kTyped, 176, 0}},
      {"full block", "\xe2\x96\x88", {kTyped, 219, 0}},
      {"no-break space", "\xc2\xa0", {kTyped, 255, 0}},
      {"smiley, code 1", "\xe2\x98\xba", {kTyped, 1, 0}},
      {"heart, code 3", "\xe2\x99\xa5", {kTyped, 3, 0}},
      {"heart in its emoji form", "\xe2\x99\xa5\xef\xb8\x8f", {kTyped, 3, 0}},
      {"pilcrow, code 20", "\xc2\xb6", {kTyped, 20, 0}},
      {"house, code 127", "\xe2\x8c\x82", {kTyped, 127, 0}},
      {"euro sign", "\xe2\x82\xac", keys::Ext(Scan::Unmappable)},
      {"emoji", "\xf0\x9f\x98\x80", keys::Ext(Scan::Unmappable)},
      {"CJK", "\xe4\xb8\xad", keys::Ext(Scan::Unmappable)},
      {"ASCII keeps its key", "A", keys::Char('A')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(KeysOf(Parse(c.utf8, false))), Show(c.key)) << c.what;
  }
  EXPECT_EQ(keys::Typed(3), (KeyPress{kTyped, 3, 0}));
  EXPECT_EQ(keys::Typed('a'), keys::Char('a'));
  // A typed heart is not Ctrl+C, a typed smiley not Ctrl+A.
  EXPECT_NE(keys::Typed(1), keys::Ctrl('A'));
  // Ctrl+C is Escape's twin and Ctrl+Z a request to suspend: neither is a key here.
  EXPECT_EQ(Show(Parse("\x03\x1a", false).events), "interruptsuspend");
}

// Bytes inside a control sequence or string are never typed, however long the
// sequence and however the bytes are cut into reads.
TEST(InputParser, ControlSequencesAndStringsAreNeverTyped) {
  const std::string digits(100, '7');
  const std::string huge(100 * 1024, 'q');
  const KeyPress x = keys::Char('x');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<KeyPress> keys;
  } cases[] = {
      {"CSI with 100 digits", "\x1b[" + digits + "Ax", {x}},
      {"CSI with 100 KiB of parameters", "\x1b[" + std::string(100 * 1024, ';') + "Ax", {x}},
      {"CSI of exactly the limit still counts",
       "\x1b[" + std::string(kMaxSequence - 3, '0') + "1Ax",
       {keys::Ext(Scan::Up), x}},
      {"over-long SS3", "\x1bO" + digits + "Px", {x}},
      {"parameter bytes after an intermediate", "\x1b[1 <2Ax", {x}},
      {"DECRQSS reply (DCS ... ST)", "\x1bP1$r0m\x1b\\x", {x}},
      {"OSC colour reply ending in BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {x}},
      {"OSC title ending in ST", "\x1b]0;caf\xc3\xa9 \xe2\x9c\x9c\x1b\\x", {x}},
      {"APC", "\x1b_Gi=1;OK\x1b\\x", {x}},
      {"PM", "\x1b^secret\x1b\\x", {x}},
      {"SOS", "\x1bXabc\x1b\\x", {x}},
      {"a DCS of 100 KiB", "\x1bP" + huge + "\x1b\\x", {x}},
      {"CAN cancels a string", "\x1bPabc\x18x", {x}},
      {"another escape ends a string and counts", "\x1b]abc\x1b[Ax", {keys::Ext(Scan::Up), x}},
      {"8-bit CSI in UTF-8", std::string("\xc2\x9b") + "1;5Cx", {keys::Ext(116, shift::kCtrl), x}},
      {"8-bit DCS and ST in UTF-8", std::string("\xc2\x90") + "1$r0m\xc2\x9cx", {x}},
      {"8-bit OSC in UTF-8 ending in BEL", std::string("\xc2\x9d") + "0;t\x07x", {x}},
      {"raw 8-bit CSI", std::string("\x9b") + "Bx", {keys::Ext(Scan::Down), x}},
      {"raw 8-bit APC", std::string("\x9f") + "abc\x1b\\x", {x}},
      {"other C1 controls are dropped", "\xc2\x85\x84x", {x}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string want = Show(c.keys);
    EXPECT_EQ(Show(FeedInReads(c.bytes, {c.bytes.size()})), want) << "in one read";
    EXPECT_EQ(Show(FeedInReads(c.bytes, {1})), want) << "a byte at a time";
    for (std::size_t cut = 1; cut < std::min<std::size_t>(c.bytes.size(), 200); ++cut) {
      ASSERT_EQ(Show(FeedInReads(c.bytes, {cut, c.bytes.size()})), want) << "cut at " << cut;
    }
  }
}

// The escape timeout between reads: a lone introducer is Alt with its key, and
// a string's ST cut in two by it still types nothing.
TEST(InputParser, StringsAcrossTheEscapeTimeout) {
  EXPECT_EQ(Show(KeysOf(Parse("\x1bP", true))), Show({keys::Alt('p')}));
  EXPECT_EQ(Show(KeysOf(Parse("\x1b]", true))), Show({keys::Alt(']')}));
  EXPECT_EQ(Parse("\x1bP", false).used, 0u);

  ParseState state;
  ParseResult first = Parse("\x1bP1$r0m\x1b", false, state);
  EXPECT_EQ(first.used, 7u);  // the ESC waits: it may be the start of ST
  ParseResult timed = Parse("\x1b", true, state);
  EXPECT_EQ(timed.used, 1u);
  ParseResult rest = Parse("\\x", false, state);
  EXPECT_EQ(Show(rest.events), Show(keys::Char('x')));
  // A string left open is dropped up to whatever ends it, however late.
  ParseState open;
  EXPECT_TRUE(Parse("\x1b]0;ti", false, open).events.empty());
  EXPECT_TRUE(Parse("tle", true, open).events.empty());
  EXPECT_EQ(Show(Parse("\x07y", false, open).events), Show(keys::Char('y')));
}

TEST(InputParser, BracketedPasteIsOneEvent) {
  const std::string start = "\x1b[200~", end = "\x1b[201~";
  const struct {
    const char* what;
    std::string bytes;
    std::string events;
  } cases[] = {
      {"plain text", start + "Hello, world" + end, "paste(Hello, world/0)"},
      {"every line end is one CR", start + "a\r\nb\rc\nd\n\ne" + end, "paste(a<13>b<13>c<13>d<13><13>e/0)"},
      {"tabs kept, other controls dropped", start + "a\tb\x01\x7f\x03\x1a" + "c" + end, "paste(a<9>bc/0)"},
      {"code page 437 from UTF-8, the rest counted",
       start + "\xc3\xa9\xe2\x96\x91\xe2\x98\xba\xe2\x82\xac\xf0\x9f\x98\x80\xff" + end, "paste(<130><176><1>/3)"},
      // • ♪ ○ ← are the PC's glyphs of BEL, CR, TAB and ESC: look-alikes, or dropped and counted.
      {"glyphs of the codes a terminal acts on", start + "\xe2\x80\xa2\xe2\x99\xaa\xe2\x97\x8b\xe2\x86\x90" + end,
       "paste(<249><14><17>/1)"},
      {"escape sequences inside are text without their ESC", start + "a\x1b[Ab" + end, "paste(a[Ab/0)"},
      {"keys around it stay keys", "x" + start + "p" + end + "y",
       Show(keys::Char('x')) + "paste(p/0)" + Show(keys::Char('y'))},
      {"an empty paste", start + end, "paste(/0)"},
      {"an end mark alone is nothing", end + "z", Show(keys::Char('z'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Show(FeedInReads(c.bytes, {c.bytes.size()})), c.events);
    EXPECT_EQ(Show(FeedInReads(c.bytes, {1})), c.events) << "a byte at a time";
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      ASSERT_EQ(Show(FeedInReads(c.bytes, {cut, c.bytes.size()})), c.events) << "cut at " << cut;
    }
  }

  // The size limit: the text stops there, the rest is counted.
  const std::string big = start + std::string(kMaxPaste + 100, 'a') + "\r\n" + end;
  const std::vector<Event> e = FeedInReads(big, {4096});
  ASSERT_EQ(e.size(), 1u);
  const auto& p = std::get<PastedText>(e[0].what);
  EXPECT_EQ(p.cp437, std::string(kMaxPaste, 'a'));
  EXPECT_EQ(p.dropped, 101);

  // The end mark lost: a lone Escape after the timeout ends the paste.
  ParseState state;
  EXPECT_TRUE(Parse(start + "ab\x1b", false, state).events.empty());
  EXPECT_EQ(Show(Parse("\x1b", true, state).events), "paste(ab/0)");
  EXPECT_EQ(state.mode, ParseState::Mode::kNormal);
}

TEST(InputParser, WheelNotches) {
  using Wheel = MouseReport::Wheel;
  const struct {
    const char* what;
    std::string bytes;
    Wheel wheel;
    std::uint8_t shift;
    bool ignored;
  } cases[] = {
      {"SGR up", "\x1b[<64;12;5M", Wheel::kUp, 0, false},
      {"SGR down", "\x1b[<65;12;5M", Wheel::kDown, 0, false},
      {"SGR down with Ctrl", "\x1b[<81;12;5M", Wheel::kDown, shift::kCtrl, false},
      {"SGR up with Shift and Alt", "\x1b[<76;12;5M", Wheel::kUp, shift::kLeftShift | shift::kAlt, false},
      {"X10 up", "\x1b[M\x60\x2c\x25", Wheel::kUp, 0, false},
      {"X10 down", "\x1b[M\x61\x2c\x25", Wheel::kDown, 0, false},
      {"sideways is ignored", "\x1b[<66;12;5M", Wheel::kNone, 0, true},
      {"extra buttons are ignored", "\x1b[<128;12;5M", Wheel::kNone, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ParseResult r = Parse(c.bytes, false);
    ASSERT_EQ(r.events.size(), 1u);
    const auto& m = std::get<MouseReport>(r.events[0].what);
    EXPECT_EQ(m.wheel, c.wheel);
    EXPECT_EQ(m.shift, c.shift);
    EXPECT_EQ(m.ignored, c.ignored);
    const MouseState held{1, 2, 2};
    EXPECT_EQ(ApplyMouse(held, m), c.ignored ? held : (MouseState{1, 5, 12}));
  }
}

// Random bytes never crash the parser and it always makes progress.
TEST(InputParser, FuzzRandomBytes) {
  std::mt19937 rng(20240611);
  // Bias towards bytes that start and continue sequences, where the interesting paths are.
  const std::string alphabet = std::string("\x1b[O;<~Mm0123456789ABCDHFPZab\x7f\r\xc3\xa9\xe2\x96\x80\xff", 36);
  std::string pending;
  std::size_t total = 0;
  while (total < 200000) {
    const int n = static_cast<int>(rng() % 16) + 1;
    for (int i = 0; i < n; ++i) {
      pending.push_back(rng() % 2 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xff));
    }
    total += static_cast<std::size_t>(n);
    const bool timed_out = rng() % 4 == 0;
    const ParseResult r = Parse(pending, timed_out);
    ASSERT_LE(r.used, pending.size());
    if (timed_out) {
      ASSERT_EQ(r.used, pending.size());
    }
    std::size_t last_end = 0;
    for (const Event& e : r.events) {
      ASSERT_GT(e.end, last_end);
      ASSERT_LE(e.end, r.used);
      last_end = e.end;
    }
    pending.erase(0, r.used);
    ASSERT_LE(pending.size(), 80u);  // an unfinished tail stays short
  }
}

// The same events however the bytes are cut into reads.
TEST(InputParser, FuzzChunking) {
  std::mt19937 rng(20250117);
  static constexpr char kAlphabet[] = "\x1b[]OP_^X\\;<~Mm012~9ABZa\x07\x18\r\n\x7f\xc2\x9b\x9c\xe2\x96\x91";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 80) + 1;
    for (int i = 0; i < n; ++i) {
      bytes.push_back(rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xff));
    }
    if (rng() % 3 == 0) bytes.insert(rng() % bytes.size(), "\x1b[200~");
    const std::string whole = Show(FeedInReads(bytes, {bytes.size()}));
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 20; ++i) sizes.push_back(rng() % 7 + 1);
    ASSERT_EQ(Show(FeedInReads(bytes, sizes)), whole) << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace quirno::input
