#include "platform/input_parser.h"

#include <algorithm>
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
  return {static_cast<std::uint8_t>(58 + n), static_cast<std::uint8_t>(83 + n),
          static_cast<std::uint8_t>(93 + n), static_cast<std::uint8_t>(103 + n)};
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
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
};

// Longest control sequence accepted; anything longer is garbage.
constexpr std::size_t kMaxSequence = 64;

int ModsOf(int param) { return param > 1 ? param - 1 : 0; }

KeyPress Make(const PcKey& k, int mods) {
  const bool alt = mods & (kModAlt | kModMeta);
  const bool ctrl = mods & kModCtrl;
  const bool shifted = mods & kModShift;
  const std::uint8_t scan = alt ? k.alt : ctrl ? k.ctrl : shifted ? k.shifted : k.plain;
  const std::uint8_t bits = static_cast<std::uint8_t>((shifted ? shift::kLeftShift : 0) |
                                                      (ctrl ? shift::kCtrl : 0) | (alt ? shift::kAlt : 0));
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

enum class SeqState { kComplete, kIncomplete, kInvalid };

// Reads parameters, intermediates and the final byte of a control sequence from `pos`.
// On kInvalid, `seq.end` is where the garbage stops.
SeqState ReadSequence(std::string_view b, std::size_t pos, Sequence& seq) {
  const std::size_t start = pos;
  if (pos < b.size() && b[pos] >= 0x3c && b[pos] <= 0x3f) seq.prefix = b[pos++];
  bool in_param = false;
  for (; pos < b.size(); ++pos) {
    if (pos - start >= kMaxSequence) {
      seq.end = pos;
      return SeqState::kInvalid;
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
    } else if (c >= 0x20 && c <= 0x2f) {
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

class Parser {
 public:
  Parser(std::string_view bytes, bool timed_out) : b_(bytes), timed_out_(timed_out) {}

  ParseResult Run() {
    std::size_t i = 0;
    while (i < b_.size()) {
      const auto c = static_cast<unsigned char>(b_[i]);
      std::optional<std::size_t> next;
      if (c == 0x1b) {
        next = Escape(i);
      } else if (c < 0x20 || c == 0x7f) {
        Key(ControlKey(c), i + 1);
        next = i + 1;
      } else if (c < 0x80) {
        Key(keys::Char(c), i + 1);
        next = i + 1;
      } else {
        next = Utf8(i);
      }
      if (!next) break;  // an unfinished sequence: wait for more bytes
      i = *next;
    }
    result_.used = i;
    return std::move(result_);
  }

 private:
  void Key(KeyPress k, std::size_t end) { result_.events.push_back({k, end}); }
  void Mouse(const MouseReport& m, std::size_t end) { result_.events.push_back({m, end}); }

  // What to do with a sequence cut short at the end of the bytes: wait, or drop it once time is up.
  std::optional<std::size_t> Unfinished() {
    if (timed_out_) return b_.size();
    return std::nullopt;
  }

  std::optional<std::size_t> Escape(std::size_t i) {
    if (i + 1 >= b_.size()) {
      // ESC alone: the Escape key, once nothing followed it in time
      if (!timed_out_) return std::nullopt;
      Key(keys::kEscape, i + 1);
      return i + 1;
    }
    const auto d = static_cast<unsigned char>(b_[i + 1]);
    if (d == '[') return Csi(i);
    if (d == 'O') return Ss3(i);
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

  std::optional<std::size_t> Csi(std::size_t i) {
    const std::size_t pos = i + 2;
    if (pos >= b_.size()) {
      // ESC [ alone — Alt+[
      if (!timed_out_) return std::nullopt;
      Key({keys::ScanOfChar('['), 0, shift::kAlt}, pos);
      return pos;
    }
    if (b_[pos] == '[') {  // CSI [ x — Linux console F1-F5
      if (pos + 1 >= b_.size()) return Unfinished();
      if (const FinalKey* k = Find(kLinuxFKeys, b_[pos + 1])) Key(Make(k->key, 0), pos + 2);
      return pos + 2;
    }
    if (b_[pos] == 'M') {  // CSI M b x y — X10 mouse report, each byte offset by 32
      if (pos + 3 >= b_.size()) return Unfinished();
      const int cb = static_cast<unsigned char>(b_[pos + 1]) - 32;
      MouseReport m;
      m.button = cb & 3;
      m.press = (cb & 3) != 3;
      m.motion = (cb & 32) != 0;
      m.ignored = (cb & (64 | 128)) != 0 || cb < 0;
      m.col = static_cast<unsigned char>(b_[pos + 2]) - 32;
      m.row = static_cast<unsigned char>(b_[pos + 3]) - 32;
      Mouse(m, pos + 4);
      return pos + 4;
    }
    Sequence seq;
    switch (ReadSequence(b_, pos, seq)) {
      case SeqState::kIncomplete:
        return Unfinished();
      case SeqState::kInvalid:
        return seq.end;  // dropped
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
        m.ignored = (cb & (64 | 128)) != 0;
        m.col = seq.params[1];
        m.row = seq.params[2];
        Mouse(m, seq.end);
      }
      return seq.end;
    }
    if (seq.prefix != 0 || seq.intermediates) return seq.end;  // replies and private sequences
    const char f = seq.final;
    if (f == '~' || f == '^' || f == '$' || f == '@') {
      int mods = f == '~'   ? ModsOf(seq.Param(1))
                 : f == '^' ? kModCtrl
                 : f == '$' ? kModShift
                            : kModCtrl | kModShift;
      for (const TildeKey& t : kTildeKeys) {
        if (t.code == seq.Param(0)) {
          Key(Make(t.key, mods | t.mods), seq.end);
          break;
        }
      }
      return seq.end;  // also CSI 200 ~ / CSI 201 ~, the marks around a bracketed paste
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

  std::optional<std::size_t> Ss3(std::size_t i) {
    const std::size_t pos = i + 2;
    if (pos >= b_.size()) {
      // ESC O alone — Alt+O
      if (!timed_out_) return std::nullopt;
      Key({keys::ScanOfChar('o'), 0, shift::kAlt}, pos);
      return pos;
    }
    Sequence seq;
    switch (ReadSequence(b_, pos, seq)) {
      case SeqState::kIncomplete:
        return Unfinished();
      case SeqState::kInvalid:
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

  // A typed character in UTF-8: its code page 437 code, or nothing when the PC has no such glyph.
  std::optional<std::size_t> Utf8(std::size_t i) {
    const auto c = static_cast<unsigned char>(b_[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c >= 0xc2 && c <= 0xdf) {
      len = 2, cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3, cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4, cp = c & 0x07;
    } else {
      return i + 1;  // not a lead byte
    }
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k >= b_.size()) return Unfinished();
      const auto t = static_cast<unsigned char>(b_[i + k]);
      if ((t & 0xc0) != 0x80) return i + 1;
      cp = (cp << 6) | (t & 0x3f);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return i + 1;
    // Only codes above ASCII: a symbol that maps to a control code would look like a Ctrl key.
    if (const auto code = codepage::FromUnicode(cp); code && *code >= 128) Key(keys::Char(*code), i + len);
    return i + len;
  }

  std::string_view b_;
  bool timed_out_;
  ParseResult result_;
};

}  // namespace

ParseResult Parse(std::string_view bytes, bool escapeTimedOut) { return Parser(bytes, escapeTimedOut).Run(); }

MouseState ApplyMouse(MouseState state, const MouseReport& r) {
  if (r.ignored) return state;
  state.row = std::clamp(r.row, 1, Console::kRows);
  state.col = std::clamp(r.col, 1, Console::kCols);
  if (r.motion) return state;
  constexpr std::uint8_t kBit[4] = {0x01, 0x04, 0x02, 0x00};  // left, middle, right
  const std::uint8_t bit = kBit[r.button & 3];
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
