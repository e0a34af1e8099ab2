// Fuzz harness: the terminal input parser fed in chunks, as the console feeds it.
//
// Input: byte 0 says how the bytes arrive: its low 3 bits n count the chunk
// sizes that follow (each byte b a chunk of (b & 63) + 1 bytes, used in turn;
// n = 0 sends everything at once), bit 3 makes the feed take the bytes again
// after every mouse report, as the console does when the mouse changes. The
// rest are the terminal's bytes, all in one burst, then the escape timeout.
//
// Invariants: every call uses at most the bytes it got and its events end in
// increasing order within them; any chunking gives the events of the whole
// burst; and no typed character comes from a byte inside a control sequence
// or a control string.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/harnesses.h"
#include "platform/input_parser.h"

namespace quirno::fuzz {
namespace {

// What a byte of the burst is to a terminal, as far as a typed character goes.
enum class Role : std::uint8_t {
  kText,      // typed, or a key on its own
  kInside,    // part of a control sequence or string: never a typed character
  kSs3Final,  // the final byte of ESC O ..., which the keypad turns into a character
  kUnsure,    // beyond what a parser must hold, or a form terminals differ on
};

// The parser may give up on a sequence or string that runs longer; up to here
// every byte must be swallowed.
constexpr std::size_t kSureBody = 100;

enum class Kind { kNone, kCsi, kSs3, kString };

// Length of the valid UTF-8 sequence at i (as the parser decodes it), 0 if none.
std::size_t Utf8At(std::string_view b, std::size_t i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(b[i]);
  std::size_t len = 0;
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2, cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3, cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > b.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto t = static_cast<unsigned char>(b[i + k]);
    if ((t & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3f);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return len;
}

// The C1 control that introduces a sequence or string (as a lone byte or in UTF-8).
Kind C1Kind(char32_t c) {
  switch (c) {
    case 0x9b:
      return Kind::kCsi;  // CSI
    case 0x90:            // DCS
    case 0x98:            // SOS
    case 0x9d:            // OSC
    case 0x9e:            // PM
    case 0x9f:            // APC
      return Kind::kString;
    default:
      return Kind::kNone;
  }
}

// Marks each byte of the burst by ECMA-48's structure of control sequences
// and strings. Where terminals or parsers may reasonably differ (a sequence
// broken by a control character, ST as one 8-bit byte), the sequence ends
// early, so that only plain faults count.
struct Roles {
  std::vector<Role> role;
  std::vector<std::size_t> start;  // for a byte inside: where its sequence or string begins
};

Roles Classify(std::string_view b) {
  Roles out{std::vector<Role>(b.size(), Role::kText), std::vector<std::size_t>(b.size(), 0)};
  std::vector<Role>& role = out.role;
  auto body = [&](std::size_t j, std::size_t start, Role sure) {
    role[j] = j - start < kSureBody ? sure : Role::kUnsure;
  };
  std::size_t i = 0;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    Kind kind = Kind::kNone;
    std::size_t intro = 0;
    bool sevenBit = false;
    if (c == 0x1b && i + 1 < b.size()) {
      const char d = b[i + 1];
      if (d == '[') kind = Kind::kCsi;
      if (d == 'O') kind = Kind::kSs3;
      if (d == 'P' || d == 'X' || d == ']' || d == '^' || d == '_') kind = Kind::kString;
      intro = 2;
      sevenBit = true;
    } else if (c >= 0x80) {
      char32_t cp = 0;
      const std::size_t len = Utf8At(b, i, cp);
      kind = C1Kind(len ? cp : c);
      intro = len ? len : 1;
      if (kind == Kind::kNone) {
        i += intro;
        continue;
      }
    }
    if (kind == Kind::kNone) {
      ++i;
      continue;
    }
    for (std::size_t k = i; k < i + intro; ++k) role[k] = Role::kInside;
    const std::size_t s = i + intro;
    std::size_t j = s;
    if (kind == Kind::kCsi && sevenBit && j < b.size() && b[j] == '[') {
      // ESC [ [ x — the Linux console's F1-F5; x must be a final byte, or ESC [ [ ends there
      role[j++] = Role::kInside;
      const auto x = j < b.size() ? static_cast<unsigned char>(b[j]) : 0;
      if (j < b.size() && x >= 0x40 && x <= 0x7e) role[j++] = Role::kInside;
    } else if (kind == Kind::kCsi && j < b.size() && b[j] == 'M') {
      // CSI M b x y — an X10 mouse report, after either form of CSI: three raw bytes
      for (std::size_t k = 0; k < 4 && j < b.size(); ++k) role[j++] = Role::kInside;
    } else if (kind == Kind::kCsi) {
      // parameter and intermediate bytes 0x20-0x3F, then one final byte 0x40-0x7E
      for (; j < b.size(); ++j) {
        const auto x = static_cast<unsigned char>(b[j]);
        if (x < 0x20 || x > 0x7e) break;
        body(j, s, Role::kInside);
        if (x >= 0x40) {
          ++j;
          break;
        }
      }
    } else if (kind == Kind::kSs3) {
      // ESC O x, or ESC O with parameters before x as some terminals send the modifiers
      for (; j < b.size(); ++j) {
        const auto x = static_cast<unsigned char>(b[j]);
        if (x < 0x20 || x > 0x7e) break;
        if (x >= 0x40) {
          role[j] = j - s < kSureBody ? Role::kSs3Final : Role::kUnsure;
          ++j;
          break;
        }
        role[j] = j == s ? Role::kInside : Role::kUnsure;
      }
    } else {
      // a control string: up to ST (ESC \) or BEL; another ESC ends it and starts anew
      for (; j < b.size(); ++j) {
        const auto x = static_cast<unsigned char>(b[j]);
        if (x == 0x07) {
          body(j++, s, Role::kInside);
          break;
        }
        if (x == 0x1b) {
          if (j + 1 < b.size() && b[j + 1] == '\\') {
            body(j, s, Role::kInside);
            body(j + 1, s, Role::kInside);
            j += 2;
          }
          break;
        }
        if (x == 0x9c && j > s && static_cast<unsigned char>(b[j - 1]) == 0xc2) {  // ST in UTF-8
          body(j++, s, Role::kInside);
          break;
        }
        if (x == 0x9c) {
          // ST as an 8-bit byte, or a UTF-8 continuation byte of the string's text: where
          // the string ends, and so how every byte after it reads, is not sure.
          for (; j < b.size(); ++j) role[j] = Role::kUnsure;
          break;
        }
        if (x == 0x18 || x == 0x1a) break;  // CAN and SUB break it off; other controls are its content
        body(j, s, Role::kInside);
      }
    }
    for (std::size_t k = i; k < j; ++k) out.start[k] = i;
    i = j;
  }
  return out;
}

// The name of the sequence or string that starts at `from`.
std::string SequenceName(std::string_view b, std::size_t from) {
  auto c1 = [](unsigned char c) -> std::string {
    switch (c) {
      case 0x9b:
        return "CSI";
      case 0x90:
        return "DCS";
      case 0x98:
        return "SOS";
      case 0x9d:
        return "OSC";
      case 0x9e:
        return "PM";
      default:
        return "APC";
    }
  };
  const auto c = static_cast<unsigned char>(b[from]);
  if (c == 0xc2) return c1(static_cast<unsigned char>(b[from + 1])) + " in UTF-8";
  if (c != 0x1b) return c1(c) + " as one byte";
  switch (b[from + 1]) {
    case '[':
      return "CSI (ESC [)";
    case 'O':
      return "SS3 (ESC O)";
    case 'P':
      return "DCS (ESC P)";
    case 'X':
      return "SOS (ESC X)";
    case ']':
      return "OSC (ESC ])";
    case '^':
      return "PM (ESC ^)";
    default:
      return "APC (ESC _)";
  }
}

using input::Event;
using input::ParseResult;

std::string Describe(const Event& e) {
  char buf[96];
  if (const auto* k = std::get_if<KeyPress>(&e.what)) {
    const char c = k->ascii >= 0x20 && k->ascii < 0x7f ? static_cast<char>(k->ascii) : '?';
    std::snprintf(buf, sizeof buf, "key '%c' {scan %d, ascii %d, shift %d} ending at %zu", c, k->scan, k->ascii,
                  k->shift, e.end);
  } else if (const auto* m = std::get_if<input::MouseReport>(&e.what)) {
    std::snprintf(buf, sizeof buf, "mouse {button %d, press %d, motion %d, ignored %d, %d:%d} ending at %zu", m->button,
                  m->press, m->motion, m->ignored, m->row, m->col, e.end);
  } else if (const auto* p = std::get_if<PastedText>(&e.what)) {
    std::snprintf(buf, sizeof buf, "paste of %zu bytes (%d dropped) ending at %zu", p->cp437.size(), p->dropped, e.end);
  } else {
    std::snprintf(buf, sizeof buf, "control ending at %zu", e.end);
  }
  return buf;
}

// One call's own invariants: bytes used within those given; events within them, in order.
void CheckCall(const ParseResult& r, std::size_t size) {
  if (r.used > size) throw Violation("Parse used " + std::to_string(r.used) + " of " + std::to_string(size) + " bytes");
  std::size_t last = 0;
  for (const Event& e : r.events) {
    if (e.end <= last || e.end > r.used) {
      throw Violation("event out of order or beyond the bytes used (" + std::to_string(r.used) + "): " + Describe(e));
    }
    last = e.end;
  }
}

// One call as the console makes it, with the parser's state carried from
// call to call as the console carries it; events go to `out` with offsets in
// the burst. Returns the bytes taken.
std::size_t Feed(std::string_view pending, std::size_t base, bool timedOut, input::ParseState& state,
                 std::vector<Event>& out) {
  const ParseResult r = input::Parse(pending, timedOut, state);
  CheckCall(r, pending.size());
  for (const Event& e : r.events) out.push_back({e.what, base + e.end});
  return r.used;
}

std::vector<Event> FeedWhole(std::string_view burst) {
  std::vector<Event> out;
  input::ParseState state;
  const std::size_t used = Feed(burst, 0, false, state, out);
  Feed(burst.substr(used), used, true, state, out);
  return out;
}

std::vector<Event> FeedChunked(std::string_view burst, std::string_view sizes) {
  std::vector<Event> out;
  input::ParseState state;
  std::string pending;
  std::size_t base = 0;  // offset of pending[0] in the burst
  auto take = [&](bool timedOut) {
    const std::size_t used = Feed(pending, base, timedOut, state, out);
    pending.erase(0, used);
    base += used;
    return used > 0;
  };
  for (std::size_t at = 0, k = 0; at < burst.size(); ++k) {
    const std::size_t n =
        sizes.empty() ? burst.size() : (static_cast<unsigned char>(sizes[k % sizes.size()]) & 63u) + 1;
    pending.append(burst.substr(at, n));
    at += std::min(n, burst.size() - at);
    take(false);
  }
  // The pause: once more as it stands, then with the timeout; what is left after that is dropped.
  while (!pending.empty()) {
    if (take(false)) continue;
    if (!take(true)) break;
  }
  return out;
}

}  // namespace

int FuzzInputParser(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = data[0] & 7u;
  if (size < 1 + count) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::string_view sizes = all.substr(1, count);
  const std::string_view burst = all.substr(1 + count);

  const std::vector<Event> whole = FeedWhole(burst);
  const std::vector<Event> chunked = FeedChunked(burst, sizes);
  for (std::size_t i = 0; i < whole.size() || i < chunked.size(); ++i) {
    if (i >= whole.size() || i >= chunked.size() || !(whole[i].what == chunked[i].what) ||
        whole[i].end != chunked[i].end) {
      throw Violation("chunked input gives other events; event " + std::to_string(i) + ": whole " +
                      (i < whole.size() ? Describe(whole[i]) : "none") + ", chunked " +
                      (i < chunked.size() ? Describe(chunked[i]) : "none"));
    }
  }

  const Roles roles = Classify(burst);
  for (const Event& e : whole) {
    const auto* k = std::get_if<KeyPress>(&e.what);
    if (k == nullptr || k->ascii == 0 || (k->shift & shift::kAlt) != 0) continue;
    const std::size_t at = e.end - 1;
    if (roles.role[at] != Role::kInside) continue;
    const std::size_t from = roles.start[at];
    std::string seq;
    for (std::size_t i = from; i <= at && i < from + 12; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(burst[i]));
      seq += hex;
    }
    throw Violation("typed " + Describe(e) + " from inside the " + SequenceName(burst, from) + " at byte " +
                    std::to_string(from) + ", its byte " + std::to_string(at - from) + " (" + seq.substr(1) +
                    (at >= from + 12 ? " ..." : "") + ")");
  }
  return 0;
}

}  // namespace quirno::fuzz
