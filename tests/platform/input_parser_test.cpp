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

std::string Show(const std::vector<KeyPress>& keys) {
  std::string s;
  for (const KeyPress& k : keys) {
    s += "{" + std::to_string(k.scan) + "," + std::to_string(k.ascii) + "," + std::to_string(k.shift) + "}";
  }
  return s;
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
    {"Ctrl+letters",
     "\x01\x0e\x1a\x0a",
     {keys::Ctrl('A'), keys::Ctrl('N'), keys::Ctrl('Z'), keys::Ctrl('J')}},
    {"UTF-8 typed characters become CP437",
     "\xc3\xa9\xc3\x87\xe2\x96\x91",
     {{0, 130, 0}, {0, 128, 0}, {0, 176, 0}}},
    {"characters without a PC glyph are dropped",
     "\xe2\x82\xac"
     "a\xf0\x9f\x98\x80",
     {keys::Char('a')}},
    {"glyphs of control codes are not control keys", "\xe2\x98\xba", {}},
    // xterm / tmux cursor and editing keys
    {"arrows, CSI form",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {keys::Ext(72), keys::Ext(80), keys::Ext(77), keys::Ext(75)}},
    {"arrows, SS3 form", "\x1bOA\x1bOD", {keys::Ext(72), keys::Ext(75)}},
    {"Home/End three ways",
     "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {keys::Ext(71), keys::Ext(79), keys::Ext(71), keys::Ext(79), keys::Ext(71), keys::Ext(79)}},
    {"Ins Del PgUp PgDn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {keys::Ext(82), keys::Ext(83), keys::Ext(73), keys::Ext(81)}},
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
    {"Escape twice in one read", "\x1b\x1b[A", {keys::kEscape, keys::Ext(72)}},
    // things that are not keys
    {"bracketed paste: marks dropped, content typed",
     "\x1b[200~ab\x1b[201~",
     {keys::Char('a'), keys::Char('b')}},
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
  EXPECT_EQ(states[4], states[3]);  // the wheel changes nothing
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

// Random bytes never crash the parser and it always makes progress.
TEST(InputParser, FuzzRandomBytes) {
  std::mt19937 rng(20240611);
  // Bias towards bytes that start and continue sequences, where the interesting paths are.
  const std::string alphabet =
      std::string("\x1b[O;<~Mm0123456789ABCDHFPZab\x7f\r\xc3\xa9\xe2\x96\x80\xff", 36);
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

}  // namespace
}  // namespace quirno::input
