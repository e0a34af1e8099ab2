#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/terminal_codes.h"

namespace quirno::codepage {
namespace {

constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};

constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unicode -> code for everything above ASCII, sorted for a binary search.
using Pair = std::pair<char32_t, std::uint8_t>;
struct ReverseTable {
  std::array<Pair, 160> entries{};
  std::size_t size = 0;
};

constexpr ReverseTable MakeReverse() {
  ReverseTable t;
  for (int i = 1; i < 32; ++i) t.entries[t.size++] = {kLow[i], static_cast<std::uint8_t>(i)};
  t.entries[t.size++] = {0x2302, 127};
  for (int i = 0; i < 128; ++i) t.entries[t.size++] = {kHigh[i], static_cast<std::uint8_t>(128 + i)};
  // Insertion sort: constexpr-friendly and the table is small.
  for (std::size_t i = 1; i < t.size; ++i) {
    for (std::size_t j = i; j > 0 && t.entries[j].first < t.entries[j - 1].first; --j) {
      std::swap(t.entries[j], t.entries[j - 1]);
    }
  }
  return t;
}

constexpr ReverseTable kReverse = MakeReverse();

}  // namespace

char32_t ToUnicode(std::uint8_t code) {
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code >= 128) return kHigh[code - 128];
  return code;
}

std::optional<std::uint8_t> FromUnicode(char32_t ch) {
  if (ch < 128) return static_cast<std::uint8_t>(ch);
  const auto begin = kReverse.entries.begin();
  const auto end = begin + static_cast<std::ptrdiff_t>(kReverse.size);
  const auto it = std::lower_bound(begin, end, ch, [](const Pair& p, char32_t c) { return p.first < c; });
  if (it != end && it->first == ch) return it->second;
  // Look-alikes a terminal or an input method may produce for PC glyphs.
  switch (ch) {
    case 0x03B2:
      return 225;  // Greek beta for the sharp s the PC shows as beta
    case 0x2205:
      return 237;  // empty set for phi
    case 0x2208:
      return 238;  // element-of for epsilon
    case 0x2126:
      return 234;  // ohm sign for omega
    default:
      return std::nullopt;
  }
}

std::optional<std::uint8_t> TextCodeOf(char32_t ch) {
  const auto code = FromUnicode(ch);
  if (!code) return std::nullopt;
  if (ch < 0x80 || !CallersTerminalActsOn(*code)) return code;  // ASCII controls are the caller's to handle
  const std::uint8_t typed = TerminalCodeOf(*code)->typed;
  if (typed == 0) return std::nullopt;
  return typed;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

Utf8Char DecodeUtf8(std::string_view bytes, std::size_t at) {
  using Status = Utf8Char::Status;
  Utf8Char u;
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  std::size_t len;
  char32_t cp;
  if (lead < 0x80) {
    len = 1, cp = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, cp = lead & 0x07u;
  } else {
    return u;  // a continuation byte or a lead byte no valid character has
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (at + k >= bytes.size()) {
      u.status = Status::kIncomplete;
      return u;
    }
    const auto c = static_cast<std::uint8_t>(bytes[at + k]);
    if ((c & 0xC0) != 0x80) return u;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return u;
  u.status = Status::kOk;
  u.cp = cp;
  u.length = len;
  return u;
}

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) {
      out += (b < 0x20 || b == 0x7F) ? '?' : static_cast<char>(b);
      ++i;
      continue;
    }
    const Utf8Char u = DecodeUtf8(text, i);
    if (u.status != Utf8Char::Status::kOk) {
      out += '?';
      ++i;
      continue;
    }
    if (u.cp < 0xA0) {
      out += '?';  // a C1 control
    } else {
      out.append(text.substr(i, u.length));
    }
    i += u.length;
  }
  return out;
}

std::string StoredForTerminal(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x20 || code == 0x7F) {
      out += '?';
    } else {
      AppendUtf8(out, ToUnicode(code));
    }
  }
  return out;
}

std::string Utf8Of(std::uint8_t code) {
  std::string s;
  AppendUtf8(s, ToUnicode(code));
  return s;
}

}  // namespace quirno::codepage
