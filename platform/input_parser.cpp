#include "platform/input_parser.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/codepage.h"
#include "platform/keys.h"

namespace quirno::input {
namespace {

// Modifier bits as xterm encodes them: parameter m = 1 + (shift | alt << 1 | ctrl << 2 | meta << 3).
constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModMeta = 8;

// A PC extended key: its scan code alone, with Shift, with Ctrl and with Alt.
struct PcKey {
  std::uint8_t plain, shifted, ctrl, alt;
};

constexpr PcKey kUp{72, 72, 141, 152};
constexpr PcKey kDown{80, 80, 145, 160};
constexpr PcKey kLeft{75, 75, 115, 155};
constexpr PcKey kRight{77, 77, 116, 157};
constexpr PcKey kHome{71, 71, 119, 151};
constexpr PcKey kEnd{79, 79, 117, 159};
constexpr PcKey kPgUp{73, 73, 132, 153};
constexpr PcKey kPgDn{81, 81, 118, 161};
constexpr PcKey kIns{82, 82, 146, 162};
constexpr PcKey kDel{83, 83, 147, 163};
constexpr PcKey kBackTab{15, 15, 148, 165};
constexpr PcKey FKey(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  return {static_cast<std::uint8_t>(58 + n), static_cast<std::uint8_t>(83 + n), static_cast<std::uint8_t>(93 + n),
          static_cast<std::uint8_t>(103 + n)};
}

struct FinalKey {
  char final;
  PcKey key;
};

// CSI [1 ; m] x — cursor keys and F1-F4 in normal cursor mode (xterm, tmux, VTE, Linux console)
constexpr FinalKey kCsiKeys[] = {
    {'A', kUp},       // CSI A — Up
    {'B', kDown},     // CSI B — Down
    {'C', kRight},    // CSI C — Right
    {'D', kLeft},     // CSI D — Left
    {'H', kHome},     // CSI H — Home
    {'F', kEnd},      // CSI F — End
    {'P', FKey(1)},   // CSI 1 ; m P — F1 with modifiers
    {'Q', FKey(2)},   // CSI 1 ; m Q — F2 with modifiers
    {'R', FKey(3)},   // CSI 1 ; m R — F3 with modifiers
    {'S', FKey(4)},   // CSI 1 ; m S — F4 with modifiers
    {'Z', kBackTab},  // CSI Z — Shift+Tab (back tab)
};

// SS3 [m] x — ESC O x: application cursor mode and F1-F4 (xterm, tmux, rxvt)
constexpr FinalKey kSs3Keys[] = {
    {'A', kUp},      // SS3 A — Up
    {'B', kDown},    // SS3 B — Down
    {'C', kRight},   // SS3 C — Right
    {'D', kLeft},    // SS3 D — Left
    {'H', kHome},    // SS3 H — Home
    {'F', kEnd},     // SS3 F — End
    {'P', FKey(1)},  // SS3 P — F1
    {'Q', FKey(2)},  // SS3 Q — F2
    {'R', FKey(3)},  // SS3 R — F3
    {'S', FKey(4)},  // SS3 S — F4
};

// rxvt: CSI a-d are Shift+arrows, SS3 a-d Ctrl+arrows
constexpr FinalKey kRxvtArrows[] = {
    {'a', kUp},     // CSI a — Shift+Up / SS3 a — Ctrl+Up
    {'b', kDown},   // CSI b — Shift+Down / SS3 b — Ctrl+Down
    {'c', kRight},  // CSI c — Shift+Right / SS3 c — Ctrl+Right
    {'d', kLeft},   // CSI d — Shift+Left / SS3 d — Ctrl+Left
};

// CSI [ x — F1-F5 on the Linux console
constexpr FinalKey kLinuxFKeys[] = {
    {'A', FKey(1)},  // CSI [ A — F1
    {'B', FKey(2)},  // CSI [ B — F2
    {'C', FKey(3)},  // CSI [ C — F3
    {'D', FKey(4)},  // CSI [ D — F4
    {'E', FKey(5)},  // CSI [ E — F5
};

struct TildeKey {
  int code;
  PcKey key;
  int mods;  // modifiers the code itself implies
};

// CSI n [; m] ~ — VT220-style editing and function keys (xterm, tmux, Linux console, rxvt);
// rxvt ends the same codes with ^ for Ctrl, $ for Shift, @ for Ctrl+Shift.
constexpr TildeKey kTildeKeys[] = {
    {1, kHome, 0},              // CSI 1 ~ — Home (Linux console, tmux, screen)
    {2, kIns, 0},               // CSI 2 ~ — Insert
    {3, kDel, 0},               // CSI 3 ~ — Delete
    {4, kEnd, 0},               // CSI 4 ~ — End (Linux console, tmux, screen)
    {5, kPgUp, 0},              // CSI 5 ~ — Page Up
    {6, kPgDn, 0},              // CSI 6 ~ — Page Down
    {7, kHome, 0},              // CSI 7 ~ — Home (rxvt)
    {8, kEnd, 0},               // CSI 8 ~ — End (rxvt)
    {11, FKey(1), 0},           // CSI 11 ~ — F1 (rxvt, old xterm)
    {12, FKey(2), 0},           // CSI 12 ~ — F2
    {13, FKey(3), 0},           // CSI 13 ~ — F3
    {14, FKey(4), 0},           // CSI 14 ~ — F4
    {15, FKey(5), 0},           // CSI 15 ~ — F5
    {17, FKey(6), 0},           // CSI 17 ~ — F6
    {18, FKey(7), 0},           // CSI 18 ~ — F7
    {19, FKey(8), 0},           // CSI 19 ~ — F8
    {20, FKey(9), 0},           // CSI 20 ~ — F9
    {21, FKey(10), 0},          // CSI 21 ~ — F10
    {23, FKey(11), 0},          // CSI 23 ~ — F11
    {24, FKey(12), 0},          // CSI 24 ~ — F12
    {25, FKey(3), kModShift},   // CSI 25 ~ — Shift+F3 (rxvt, Linux console)
    {26, FKey(4), kModShift},   // CSI 26 ~ — Shift+F4
    {28, FKey(5), kModShift},   // CSI 28 ~ — Shift+F5
    {29, FKey(6), kModShift},   // CSI 29 ~ — Shift+F6
    {31, FKey(7), kModShift},   // CSI 31 ~ — Shift+F7
    {32, FKey(8), kModShift},   // CSI 32 ~ — Shift+F8
    {33, FKey(9), kModShift},   // CSI 33 ~ — Shift+F9
    {34, FKey(10), kModShift},  // CSI 34 ~ — Shift+F10
};

struct KeypadKey {
  char final;
  char ch;
};

// SS3 x — the numeric keypad in application keypad mode (xterm, rxvt)
constexpr KeypadKey kKeypad[] = {
    {'M', '\r'},  // SS3 M — keypad Enter
    {'X', '='},   // SS3 X — keypad =
    {'j', '*'},   // SS3 j — keypad *
    {'k', '+'},   // SS3 k — keypad +
    {'l', ','},   // SS3 l — keypad ,
    {'m', '-'},   // SS3 m — keypad -
    {'n', '.'},   // SS3 n — keypad .
    {'o', '/'},   // SS3 o — keypad /
    {'p', '0'},   // SS3 p — keypad 0, and so on up to SS3 y — keypad 9
    {'q', '1'},  {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

int ModsOf(int param) { return param > 1 ? param - 1 : 0; }

KeyPress Make(const PcKey& k, int mods) {
  const bool alt = mods & (kModAlt | kModMeta);
  const bool ctrl = mods & kModCtrl;
  const bool shifted = mods & kModShift;
  const std::uint8_t scan = alt ? k.alt : ctrl ? k.ctrl : shifted ? k.shifted : k.plain;
  const std::uint8_t bits = static_cast<std::uint8_t>((shifted ? shift::kLeftShift : 0) | (ctrl ? shift::kCtrl : 0) |
                                                      (alt ? shift::kAlt : 0));
  return {scan, 0, bits};
}

template <typename Row, std::size_t N>
const Row* Find(const Row (&table)[N], char final) {
  for (const Row& r : table) {
    if (r.final == final) return &r;
  }
  return nullptr;
}

// The key a control character types; nothing for NUL-like leftovers.
KeyPress ControlKey(std::uint8_t c) {
  switch (c) {
    case 0x0d:
      return keys::kEnter;
    case 0x09:
      return keys::kTab;
    case 0x08:
    case 0x7f:
      return keys::kBackspace;
    case 0x00:
      return {3, 0, shift::kCtrl};  // Ctrl+@ / Ctrl+Space, as Ctrl+2 on a PC
    case 0x1c:
      return {43, 28, shift::kCtrl};  // Ctrl+backslash
    case 0x1d:
      return {27, 29, shift::kCtrl};  // Ctrl+]
    case 0x1e:
      return {7, 30, shift::kCtrl};  // Ctrl+^ (Ctrl+6)
    case 0x1f:
      return {12, 31, shift::kCtrl};  // Ctrl+_ (Ctrl+-)
    default:
      return {keys::ScanOfChar(static_cast<std::uint8_t>('a' + c - 1)), c, shift::kCtrl};
  }
}

struct Sequence {
  char prefix = 0;  // private marker < = > ? right after the introducer
  int params[8] = {};
  int count = 0;  // parameters present (an empty list counts 0)
  bool intermediates = false;
  char final = 0;
  std::size_t end = 0;
  int Param(int i, int fallback = 0) const { return i < count && params[i] > 0 ? params[i] : fallback; }
};

enum class SeqState { kComplete, kIncomplete, kInvalid, kOverlong };

// Reads parameters, intermediates and the final byte of a control sequence from `pos`.
// On kInvalid, `seq.end` is where the garbage stops; on kOverlong, where the limit was reached.
// `timedOut`: no more bytes of this burst will come.
SeqState ReadSequence(std::string_view b, std::size_t pos, Sequence& seq, bool timedOut) {
  const std::size_t start = pos;
  if (pos < b.size() && b[pos] >= 0x3c && b[pos] <= 0x3f) seq.prefix = b[pos++];
  bool in_param = false;
  for (; pos < b.size(); ++pos) {
    if (pos - start >= kMaxSequence) {
      seq.end = pos;
      return SeqState::kOverlong;
    }
    const auto c = static_cast<unsigned char>(b[pos]);
    if (c >= '0' && c <= '9' && !seq.intermediates) {
      if (!in_param) {
        if (seq.count < 8) seq.params[seq.count] = 0;
        ++seq.count;
        in_param = true;
      }
      int& p = seq.params[std::min(seq.count, 8) - 1];
      if (seq.count <= 8) p = std::min(p * 10 + (c - '0'), 99999);
    } else if ((c == ';' || c == ':') && !seq.intermediates) {
      if (!in_param) {
        if (seq.count < 8) seq.params[seq.count] = 0;
        ++seq.count;
      }
      in_param = false;
    } else if (c == '$' && seq.prefix == 0 && seq.count > 0 && !seq.intermediates &&
               (pos + 1 >= b.size() || static_cast<unsigned char>(b[pos + 1]) < 0x20 ||
                static_cast<unsigned char>(b[pos + 1]) >= 0x7f)) {
      // CSI n $ — rxvt's Shift with an editing key, where nothing of a sequence
      // follows; before any byte a sequence can hold, '$' is an intermediate.
      // As the last byte so far it waits for the burst's end, so that the
      // result never depends on where the bytes were cut.
      if (pos + 1 >= b.size() && !timedOut) return SeqState::kIncomplete;
      seq.final = '$';
      seq.end = pos + 1;
      seq.count = std::min(seq.count, 8);
      return SeqState::kComplete;
    } else if (c >= 0x20 && c <= 0x3f) {
      // Intermediates (0x20-0x2f), or parameter bytes out of place: still part of the sequence.
      seq.intermediates = true;
    } else if (c >= 0x40 && c <= 0x7e) {
      seq.final = static_cast<char>(c);
      seq.end = pos + 1;
      seq.count = std::min(seq.count, 8);
      return SeqState::kComplete;
    } else {
      seq.end = pos;
      return SeqState::kInvalid;
    }
  }
  return SeqState::kIncomplete;
}

// Invisible marks that only change how the character before them looks (the
// emoji form of U+2665 is U+2665 U+FE0F): no character of their own.
bool IsPresentationMark(char32_t cp) {
  return (cp >= 0xfe00 && cp <= 0xfe0f) || (cp >= 0xe0100 && cp <= 0xe01ef) || cp == 0x200d ||
         (cp >= 0x1f3fb && cp <= 0x1f3ff);
}

// C1 controls, sent as single bytes 0x80-0x9f or as their UTF-8 form.
constexpr char32_t kC1Ss3 = 0x8f, kC1Dcs = 0x90, kC1Sos = 0x98, kC1Csi = 0x9b, kC1St = 0x9c, kC1Osc = 0x9d,
                   kC1Pm = 0x9e, kC1Apc = 0x9f;

// The end of a bracketed paste.
constexpr std::string_view kPasteEnd = "\x1b[201~";

class Parser {
 public:
  Parser(std::string_view bytes, bool timed_out, ParseState& state) : b_(bytes), timed_out_(timed_out), st_(state) {}

  ParseResult Run() {
    std::size_t i = 0;
    while (i < b_.size()) {
      std::optional<std::size_t> next;
      switch (st_.mode) {
        case ParseState::Mode::kNormal:
          next = Normal(i);
          break;
        case ParseState::Mode::kSkipSequence:
          next = SkipSequence(i);
          break;
        case ParseState::Mode::kString:
          next = String(i);
          break;
        case ParseState::Mode::kAfterString:
          st_.mode = ParseState::Mode::kNormal;
          next = b_[i] == '\\' ? i + 1 : i;
          break;
        case ParseState::Mode::kPaste:
          next = Paste(i);
          break;
      }
      if (!next) break;  // an unfinished sequence: wait for more bytes
      i = *next;
    }
    result_.used = i;
    return std::move(result_);
  }

 private:
  using Mode = ParseState::Mode;

  // Built in place: a moved variant that holds a string upsets GCC's uninitialised-use check.
  template <typename T>
  void Emit(T what, std::size_t end) {
    Event& e = result_.events.emplace_back();
    e.what.emplace<T>(std::move(what));
    e.end = end;
  }
  void Key(KeyPress k, std::size_t end) { Emit(k, end); }
  void Mouse(const MouseReport& m, std::size_t end) { Emit(m, end); }

  // What to do with a sequence cut short at the end of the bytes: wait, or drop it once time is up.
  std::optional<std::size_t> Unfinished() {
    if (timed_out_) return b_.size();
    return std::nullopt;
  }
  // Bytes up to `p` are taken; from `p` on they wait for more.
  static std::optional<std::size_t> WaitFrom(std::size_t p, std::size_t from) {
    if (p == from) return std::nullopt;
    return p;
  }

  std::optional<std::size_t> Normal(std::size_t i) {
    const auto c = static_cast<unsigned char>(b_[i]);
    if (c == 0x1b) return Escape(i);
    if (c == 0x03) {  // Ctrl+C
      Emit(Control::kInterrupt, i + 1);
      return i + 1;
    }
    if (c == 0x1a) {  // Ctrl+Z
      Emit(Control::kSuspend, i + 1);
      return i + 1;
    }
    if (c < 0x20 || c == 0x7f) {
      Key(ControlKey(c), i + 1);
      return i + 1;
    }
    if (c < 0x80) {
      Key(keys::Char(c), i + 1);
      return i + 1;
    }
    if (c < 0xa0) return C1(c, i, i + 1);  // 8-bit C1 control
    return Utf8(i);
  }

  // A C1 control whose introducer runs from `start` to `body`.
  std::optional<std::size_t> C1(char32_t code, std::size_t start, std::size_t body) {
    switch (code) {
      case kC1Csi:
        return Csi(start, body);
      case kC1Ss3:
        return Ss3(start, body);
      case kC1Dcs:
      case kC1Sos:
      case kC1Osc:
      case kC1Pm:
      case kC1Apc:
        st_.mode = Mode::kString;
        return body;
      default:
        return body;  // no meaning on input: dropped
    }
  }

  std::optional<std::size_t> Escape(std::size_t i) {
    if (i + 1 >= b_.size()) {
      // ESC alone: the Escape key, once nothing followed it in time
      if (!timed_out_) return std::nullopt;
      Key(keys::kEscape, i + 1);
      return i + 1;
    }
    const auto d = static_cast<unsigned char>(b_[i + 1]);
    if (d == '[') return Csi(i, i + 2);
    if (d == 'O') return Ss3(i, i + 2);
    if (d == 'P' || d == ']' || d == '_' || d == '^' || d == 'X') {
      // ESC P — DCS, ESC ] — OSC, ESC _ — APC, ESC ^ — PM, ESC X — SOS: a string up to ST or BEL.
      // Alone after the escape timeout, or right before another escape that is
      // not ST, it was Alt with that key.
      if (i + 2 >= b_.size() || (b_[i + 2] == 0x1b && i + 3 >= b_.size())) {
        if (!timed_out_) return std::nullopt;
      } else if (b_[i + 2] != 0x1b) {
        st_.mode = Mode::kString;
        return i + 2;
      } else if (b_[i + 3] == '\\') {
        return i + 4;  // an empty string
      }
    }
    if (d == 0x1b) {  // ESC ESC — Escape pressed twice; the second one is read on its own
      Key(keys::kEscape, i + 1);
      return i + 1;
    }
    if (d >= 0x20 && d < 0x7f) {  // ESC x — Alt+x (meta sends escape)
      const std::uint8_t lower = (d >= 'A' && d <= 'Z') ? static_cast<std::uint8_t>(d | 0x20) : d;
      const std::uint8_t scan = keys::ScanOfChar(lower);
      if (scan != 0) Key({scan, 0, shift::kAlt}, i + 2);
      return i + 2;
    }
    switch (d) {
      case 0x7f:
      case 0x08:
        Key({Code(Scan::Backspace), 0, shift::kAlt}, i + 2);
        return i + 2;  // ESC DEL — Alt+Backspace
      case 0x0d:
        Key({Code(Scan::Enter), 0, shift::kAlt}, i + 2);
        return i + 2;  // ESC CR — Alt+Enter
      case 0x09:
        Key({165, 0, shift::kAlt}, i + 2);
        return i + 2;  // ESC TAB — Alt+Tab
      default:
        break;
    }
    if (d >= 1 && d <= 26) {  // ESC ^x — Ctrl+Alt+letter
      Key({keys::ScanOfChar(static_cast<std::uint8_t>('a' + d - 1)), 0, shift::kAlt | shift::kCtrl}, i + 2);
      return i + 2;
    }
    Key(keys::kEscape, i + 1);  // Escape, then whatever came after it
    return i + 1;
  }

  // A control sequence too long to be one: dropped up to its final byte, however long.
  std::optional<std::size_t> SkipSequence(std::size_t i) {
    for (std::size_t p = i; p < b_.size(); ++p) {
      const auto c = static_cast<unsigned char>(b_[p]);
      if (c >= 0x20 && c <= 0x3f) continue;
      st_.mode = Mode::kNormal;
      return c >= 0x40 && c <= 0x7e ? p + 1 : p;  // any other byte breaks it off and is read as itself
    }
    return b_.size();
  }

  // Inside DCS, OSC, APC, PM or SOS: nothing is kept, nothing is typed.
  std::optional<std::size_t> String(std::size_t i) {
    for (std::size_t p = i; p < b_.size(); ++p) {
      const auto c = static_cast<unsigned char>(b_[p]);
      if (c == 0x07 || c == 0x18 || c == 0x1a) {  // BEL ends it; CAN and SUB cancel it
        st_.mode = Mode::kNormal;
        return p + 1;
      }
      if (c == 0x1b) {
        if (p + 1 >= b_.size()) {
          if (!timed_out_) return WaitFrom(p, i);
          st_.mode = Mode::kAfterString;  // most likely ST cut in two; a lone Escape ends the string too
          return p + 1;
        }
        st_.mode = Mode::kNormal;
        return b_[p + 1] == '\\' ? p + 2 : p;  // ESC \ — ST; any other escape ends it and starts anew
      }
      if (c == 0xc2) {  // ST in its UTF-8 form
        if (p + 1 >= b_.size()) {
          if (!timed_out_) return WaitFrom(p, i);
          continue;
        }
        if (static_cast<unsigned char>(b_[p + 1]) == kC1St) {
          st_.mode = Mode::kNormal;
          return p + 2;
        }
      }
    }
    return b_.size();
  }

  std::optional<std::size_t> Csi(std::size_t start, std::size_t pos) {
    if (pos >= b_.size()) {
      if (!timed_out_) return std::nullopt;
      // ESC [ alone — Alt+[
      if (b_[start] == 0x1b) Key({keys::ScanOfChar('['), 0, shift::kAlt}, pos);
      return pos;
    }
    if (b_[pos] == '[') {  // CSI [ x — Linux console F1-F5
      if (pos + 1 >= b_.size()) return Unfinished();
      const auto f = static_cast<unsigned char>(b_[pos + 1]);
      if (const FinalKey* k = Find(kLinuxFKeys, static_cast<char>(f))) Key(Make(k->key, 0), pos + 2);
      if (f < 0x20 || f > 0x7e) return pos + 1;  // not a final byte: read as itself
      return pos + 2;
    }
    if (b_[pos] == 'M') {  // CSI M b x y — X10 mouse report, each byte offset by 32
      if (pos + 3 >= b_.size()) return Unfinished();
      const int cb = static_cast<unsigned char>(b_[pos + 1]) - 32;
      MouseReport m;
      m.button = cb & 3;
      m.press = (cb & 3) != 3;
      m.motion = (cb & 32) != 0;
      SetWheelAndExtras(m, cb);
      if (cb < 0) m.ignored = true;
      m.col = static_cast<unsigned char>(b_[pos + 2]) - 32;
      m.row = static_cast<unsigned char>(b_[pos + 3]) - 32;
      Mouse(m, pos + 4);
      return pos + 4;
    }
    Sequence seq;
    switch (ReadSequence(b_, pos, seq, timed_out_)) {
      case SeqState::kIncomplete:
        return Unfinished();
      case SeqState::kInvalid:
        return seq.end;  // dropped
      case SeqState::kOverlong:
        st_.mode = Mode::kSkipSequence;
        return seq.end;
      case SeqState::kComplete:
        break;
    }
    if (seq.prefix == '<' && (seq.final == 'M' || seq.final == 'm')) {
      // CSI < b ; x ; y M/m — SGR mouse report: press or motion (M), release (m)
      if (seq.count >= 3 && !seq.intermediates) {
        const int cb = seq.params[0];
        MouseReport m;
        m.button = cb & 3;
        m.press = seq.final == 'M';
        m.motion = (cb & 32) != 0;
        SetWheelAndExtras(m, cb);
        if (m.wheel != MouseReport::Wheel::kNone && !m.press) m.ignored = true;  // wheels have no release
        m.col = seq.params[1];
        m.row = seq.params[2];
        Mouse(m, seq.end);
      }
      return seq.end;
    }
    if (seq.prefix != 0 || seq.intermediates) return seq.end;  // replies and private sequences
    const char f = seq.final;
    if (f == '~' && seq.count == 1 && seq.params[0] == 200) {
      // CSI 200 ~ — a bracketed paste begins; CSI 201 ~ ends it
      st_.mode = Mode::kPaste;
      st_.paste = {};
      st_.paste_cr = false;
      return seq.end;
    }
    if (f == '~' || f == '^' || f == '$' || f == '@') {
      int mods = f == '~' ? ModsOf(seq.Param(1)) : f == '^' ? kModCtrl : f == '$' ? kModShift : kModCtrl | kModShift;
      for (const TildeKey& t : kTildeKeys) {
        if (t.code == seq.Param(0)) {
          Key(Make(t.key, mods | t.mods), seq.end);
          break;
        }
      }
      return seq.end;
    }
    if (seq.Param(0, 1) != 1) return seq.end;  // e.g. a cursor position report
    if (const FinalKey* k = Find(kCsiKeys, f)) {
      const int mods = ModsOf(seq.Param(1)) | (f == 'Z' ? kModShift : 0);
      Key(Make(k->key, mods), seq.end);
    } else if (const FinalKey* r = Find(kRxvtArrows, f)) {
      Key(Make(r->key, kModShift), seq.end);
    }
    return seq.end;
  }

  // Button code bits 64 and 128 (both mouse forms): the wheel and the extra buttons.
  static void SetWheelAndExtras(MouseReport& m, int cb) {
    if (cb & 128) {
      m.ignored = true;  // buttons 8-11
    } else if (cb & 64) {
      const int b = cb & 3;  // 0 up, 1 down, 2 and 3 sideways
      if (b < 2) {
        m.wheel = b == 0 ? MouseReport::Wheel::kUp : MouseReport::Wheel::kDown;
        m.shift = static_cast<std::uint8_t>(((cb & 4) ? shift::kLeftShift : 0) | ((cb & 8) ? shift::kAlt : 0) |
                                            ((cb & 16) ? shift::kCtrl : 0));
        m.motion = false;
      } else {
        m.ignored = true;
      }
    }
  }

  std::optional<std::size_t> Ss3(std::size_t start, std::size_t pos) {
    if (pos >= b_.size()) {
      if (!timed_out_) return std::nullopt;
      // ESC O alone — Alt+O
      if (b_[start] == 0x1b) Key({keys::ScanOfChar('o'), 0, shift::kAlt}, pos);
      return pos;
    }
    Sequence seq;
    switch (ReadSequence(b_, pos, seq, timed_out_)) {
      case SeqState::kIncomplete:
        return Unfinished();
      case SeqState::kInvalid:
        return seq.end;
      case SeqState::kOverlong:
        st_.mode = Mode::kSkipSequence;
        return seq.end;
      case SeqState::kComplete:
        break;
    }
    if (seq.prefix != 0 || seq.intermediates) return seq.end;
    // SS3 m x — some terminals put the modifier right after ESC O
    const int mods = ModsOf(seq.count >= 2 ? seq.Param(1) : seq.Param(0));
    if (const FinalKey* k = Find(kSs3Keys, seq.final)) {
      Key(Make(k->key, mods), seq.end);
    } else if (const FinalKey* r = Find(kRxvtArrows, seq.final)) {
      Key(Make(r->key, kModCtrl), seq.end);
    } else if (const KeypadKey* p = Find(kKeypad, seq.final)) {
      Key(p->ch == '\r' ? keys::kEnter : keys::Char(static_cast<std::uint8_t>(p->ch)), seq.end);
    }
    return seq.end;
  }

  // A typed character in UTF-8: its code page 437 code, or the key that says the PC has no such glyph.
  std::optional<std::size_t> Utf8(std::size_t i) {
    const codepage::Utf8Char u = codepage::DecodeUtf8(b_, i);
    switch (u.status) {
      case codepage::Utf8Char::Status::kIncomplete:
        return Unfinished();
      case codepage::Utf8Char::Status::kInvalid:
        return i + 1;
      case codepage::Utf8Char::Status::kOk:
        break;
    }
    const char32_t cp = u.cp;
    const std::size_t len = u.length;
    if (cp >= 0x80 && cp < 0xa0) return C1(cp, i, i + len);
    if (IsPresentationMark(cp)) return i + len;
    if (const auto code = codepage::FromUnicode(cp)) {
      Key(keys::Typed(*code), i + len);
    } else {
      Key(keys::Ext(Scan::Unmappable), i + len);
    }
    return i + len;
  }

  // Between the paste marks: the text is collected in code page 437, never typed.
  std::optional<std::size_t> Paste(std::size_t i) {
    PastedText& t = st_.paste;
    auto add = [this, &t](std::uint8_t code) {
      if (t.cp437.size() < kMaxPaste) {
        t.cp437.push_back(static_cast<char>(code));
      } else {
        Drop();
      }
    };
    std::size_t p = i;
    while (p < b_.size()) {
      const auto c = static_cast<unsigned char>(b_[p]);
      if (c == 0x1b) {
        const std::size_t have = std::min(kPasteEnd.size(), b_.size() - p);
        if (b_.substr(p, have) == kPasteEnd.substr(0, have)) {
          if (have == kPasteEnd.size()) return EndPaste(p + have);
          if (!timed_out_) return WaitFrom(p, i);
          // A lone Escape after the timeout: the end mark was lost, and this is the way out.
          if (have == 1) return EndPaste(p + 1);
        }
        st_.paste_cr = false;
        ++p;  // an escape of some other kind: a control byte like the rest
        continue;
      }
      if (c == '\r' || c == '\n') {
        if (c == '\r' || !st_.paste_cr) add(13);  // CR LF, CR and LF: each one line end
        st_.paste_cr = c == '\r';
        ++p;
        continue;
      }
      st_.paste_cr = false;
      if (c == '\t') {
        add(9);
        ++p;
      } else if (c < 0x20 || c == 0x7f) {
        ++p;  // other control characters are not text
      } else if (c < 0x80) {
        add(c);
        ++p;
      } else {
        const codepage::Utf8Char u = codepage::DecodeUtf8(b_, p);
        switch (u.status) {
          case codepage::Utf8Char::Status::kIncomplete:
            if (!timed_out_) return WaitFrom(p, i);
            Drop();
            p = b_.size();
            break;
          case codepage::Utf8Char::Status::kInvalid:
            Drop();
            ++p;
            break;
          case codepage::Utf8Char::Status::kOk:
            // The PC's glyphs of the codes a terminal acts on (♪ is CR, ○ is TAB) come as look-alikes, or not at all.
            if (u.cp >= 0xa0 && !IsPresentationMark(u.cp)) {
              if (const auto code = codepage::TextCodeOf(u.cp)) {
                add(*code);
              } else {
                Drop();
              }
            }
            p += u.length;
            break;
        }
      }
    }
    return p;
  }

  void Drop() {
    if (st_.paste.dropped < std::numeric_limits<int>::max()) ++st_.paste.dropped;
  }

  std::size_t EndPaste(std::size_t end) {
    Emit(std::move(st_.paste), end);
    st_ = ParseState{};
    return end;
  }

  std::string_view b_;
  bool timed_out_;
  ParseState& st_;
  ParseResult result_;
};

}  // namespace

ParseResult Parse(std::string_view bytes, bool escapeTimedOut, ParseState& state) {
  return Parser(bytes, escapeTimedOut, state).Run();
}

ParseResult Parse(std::string_view bytes, bool escapeTimedOut) {
  ParseState state;
  return Parse(bytes, escapeTimedOut, state);
}

namespace {

constexpr std::uint8_t ButtonBit(int button) {
  constexpr std::uint8_t kBit[4] = {0x01, 0x04, 0x02, 0x00};  // left, middle, right
  return kBit[button & 3];
}

}  // namespace

bool PressesHeldButton(MouseState state, const MouseReport& r) {
  if (r.ignored || r.motion || !r.press || r.wheel != MouseReport::Wheel::kNone) return false;
  return (state.buttons & ButtonBit(r.button)) != 0;
}

MouseState ApplyMouse(MouseState state, const MouseReport& r) {
  if (r.ignored) return state;
  state.row = std::clamp(r.row, 1, Console::kRows);
  state.col = std::clamp(r.col, 1, Console::kCols);
  if (r.motion || r.wheel != MouseReport::Wheel::kNone) return state;
  const std::uint8_t bit = ButtonBit(r.button);
  if (r.press) {
    state.buttons = static_cast<std::uint8_t>(state.buttons | bit);
  } else if (bit == 0) {
    state.buttons = 0;  // the old form does not say which button went up
  } else {
    state.buttons = static_cast<std::uint8_t>(state.buttons & ~bit);
  }
  return state;
}

}  // namespace quirno::input
