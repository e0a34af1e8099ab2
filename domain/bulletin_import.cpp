// Display files and foreign text back into forms.
#include "domain/bulletin_import.h"

#include <algorithm>

#include "domain/bulletin_layout.h"
#include "domain/bulletin_writer.h"
#include "domain/form_files.h"
#include "domain/record_bytes.h"
#include "platform/codepage.h"
#include "platform/terminal_codes.h"
#include "platform/text.h"

namespace quirno {
namespace {

constexpr std::size_t kBoxWidth = 79;
// side + fill code + 77 characters + three codes + side
constexpr std::size_t kHeaderLine = 1 + 4 + kHeaderLineWidth + 3 * 4 + 1;
// fill code + 79 characters + two codes + "@07@"
constexpr std::size_t kFooterLine = 4 + kFooterLineWidth + 2 * 4 + 4;
constexpr int kTabWidth = 8;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
std::int16_t Code(char c) { return static_cast<std::int16_t>(static_cast<std::uint8_t>(c)); }

struct Colors {
  std::int16_t background, foreground;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour code "@XY@" at `at`, as the writer spells it (upper-case digits).
std::optional<Colors> ColorsAt(std::string_view s, std::size_t at) {
  if (at + 4 > s.size() || s[at] != '@' || s[at + 3] != '@') return std::nullopt;
  const int b = HexDigit(s[at + 1]), f = HexDigit(s[at + 2]);
  if (b < 0 || f < 0) return std::nullopt;
  return Colors{static_cast<std::int16_t>(b), static_cast<std::int16_t>(f)};
}

bool Eat(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The lines without their ends. The first line decides whether lines end in
// CR LF or in LF; the file must end with a line end.
std::optional<std::vector<std::string_view>> DisplayLines(std::string_view bytes) {
  const auto firstEnd = bytes.find('\n');
  if (firstEnd == std::string_view::npos) return std::nullopt;
  const std::string_view end = firstEnd > 0 && bytes[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  if (!bytes.ends_with(end)) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto e = bytes.find(end, at);
    lines.push_back(bytes.substr(at, e - at));
    at = e + end.size();
  }
  return lines;
}

// BoxType from the three box pieces. A box drawn with one character c comes
// from BoxType c, except that a blank box is type 0 and c = 0 to 4 (which the
// types 0 to 4 do not draw) comes from 256 + c, whose low byte is c.
std::optional<std::int16_t> BoxTypeOf(std::string_view top, char side, std::string_view bottom) {
  if (top.size() != kBoxWidth || bottom.size() != kBoxWidth) return std::nullopt;
  const char c = top.front();
  const auto same = [c](std::string_view s) { return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; }); };
  if (same(top) && same(bottom) && side == c) {
    const std::int16_t code = Code(c);
    if (c == ' ') return 0;
    return code <= 4 ? static_cast<std::int16_t>(256 + code) : code;
  }
  switch (static_cast<std::uint8_t>(c)) {
    case 218:
      return 1;
    case 201:
      return 2;
    case 213:
      return 3;
    case 214:
      return 4;
    default:
      return std::nullopt;
  }
}

// The header line: side, fill code, left fill, title code, title, fill code,
// right fill, box code, side. The title's length and position are found by
// trying each; where several fit the same bytes, centre comes first, then left.
bool ReadHeaderLine(std::string_view line, BulletinForm& form) {
  if (line.size() != kHeaderLine) return false;
  const auto fill = ColorsAt(line, 1);
  if (!fill) return false;
  const std::string_view fillCode = line.substr(1, 4);
  constexpr std::size_t kRunsEnd = kHeaderLine - 5;  // where the box code starts
  constexpr std::int16_t kPositions[] = {1, 0, 2};   // centred first, as the writer's default
  for (const std::int16_t position : kPositions) {
    for (int length = 2; length <= static_cast<int>(BulletinForm::kHeaderTextWidth) + 2; ++length) {
      const int free = kHeaderLineWidth - length;
      const int left = position == 0 ? 4 : position == 1 ? text::HalfToEven(free) : free - 4;
      const std::size_t textCode = 5 + static_cast<std::size_t>(left);
      const std::size_t title = textCode + 4, back = title + static_cast<std::size_t>(length), right = back + 4;
      const auto text = ColorsAt(line, textCode);
      if (!text || line.substr(back, 4) != fillCode || line[title] != ' ' || line[back - 1] != ' ') continue;
      BulletinForm probe;
      probe.SetHeaderText(line.substr(title + 1, static_cast<std::size_t>(length - 2)));
      probe.SetTextPosition(position);
      probe.SetHeaderFillChar(Code(line[5]));
      const TitleLine t = HeaderTitleLine(probe);
      if (t.leftFill != line.substr(5, static_cast<std::size_t>(left)) ||
          t.title != line.substr(title, static_cast<std::size_t>(length)) ||
          t.rightFill != line.substr(right, kRunsEnd - right)) {
        continue;
      }
      form.SetHeaderText(probe.HeaderText());
      form.SetTextPosition(position);
      form.SetHeaderFillChar(probe.HeaderFillChar());
      form.SetHeaderFillColor(fill->foreground);
      form.SetHeaderFillBackground(fill->background);
      form.SetHeaderTextColor(text->foreground);
      form.SetHeaderTextBackground(text->background);
      return true;
    }
  }
  return false;
}

// The footer line: fill code, left fill, title code, title, fill code, right
// fill, "@07@". A title with no fill beside it leaves the fill character
// unknown: it is taken as the blank.
bool ReadFooterLine(std::string_view line, BulletinForm& form) {
  if (line.size() != kFooterLine || !line.ends_with("@07@")) return false;
  const auto fill = ColorsAt(line, 0);
  if (!fill) return false;
  const std::string_view fillCode = line.substr(0, 4);
  constexpr std::size_t kRunsEnd = kFooterLine - 4;
  for (int length = 2; length <= kFooterLineWidth; ++length) {
    const int left = text::HalfToEven(kFooterLineWidth - length);
    const std::size_t textCode = 4 + static_cast<std::size_t>(left);
    const std::size_t title = textCode + 4, back = title + static_cast<std::size_t>(length), right = back + 4;
    const auto text = ColorsAt(line, textCode);
    if (!text || line.substr(back, 4) != fillCode || line[title] != ' ' || line[back - 1] != ' ') continue;
    const char g = left > 0 ? line[4] : right < kRunsEnd ? line[right] : ' ';
    BulletinForm probe;
    probe.SetFooterText(line.substr(title + 1, static_cast<std::size_t>(length - 2)));
    probe.SetFooterFillChar(Code(g));
    const TitleLine t = FooterTitleLine(probe);
    if (t.leftFill != line.substr(4, static_cast<std::size_t>(left)) ||
        t.title != line.substr(title, static_cast<std::size_t>(length)) ||
        t.rightFill != line.substr(right, kRunsEnd - right)) {
      continue;
    }
    form.SetFooterText(probe.FooterText());
    form.SetFooterFillChar(probe.FooterFillChar());
    form.SetFooterFillColor(fill->foreground);
    form.SetFooterFillBackground(fill->background);
    form.SetFooterTextColor(text->foreground);
    form.SetFooterTextBackground(text->background);
    return true;
  }
  return false;
}

std::optional<BulletinForm> ReadLayout(std::string_view bytes) {
  const auto split = DisplayLines(bytes);
  if (!split || split->size() < 4) return std::nullopt;
  const std::vector<std::string_view>& lines = *split;
  BulletinForm form;

  std::string_view first = lines[0];
  std::int16_t flags = 0;
  if (Eat(first, "@CLS@")) flags |= BulletinForm::kClearStartScreen;
  if (!Eat(first, "@NOPAUSE@")) flags |= BulletinForm::kAllowPausing;
  if (Eat(first, "@STOP@")) {
    flags |= BulletinForm::kAbortableScreen;
  } else if (!Eat(first, "@NOSTOP@")) {
    return std::nullopt;
  }
  const auto box = ColorsAt(first, 0);
  if (!box) return std::nullopt;
  const std::string_view boxCode = first.substr(0, 4), top = first.substr(4);

  std::size_t footer = lines.size() - 1;
  if (flags & BulletinForm::kAllowPausing) {
    if (lines.back() != "@PAUSE@") return std::nullopt;
    --footer;
  }
  if (footer < 3 || footer - 3 > static_cast<std::size_t>(BulletinForm::kMaxLines)) return std::nullopt;
  const int count = static_cast<int>(footer - 3);
  // The body's colour code opens the first body line, or the footer line of an empty body.
  const auto body = ColorsAt(count > 0 ? lines[3] : lines[footer], 0);
  if (!body) return std::nullopt;

  const std::string_view header = lines[1];
  if (header.size() != kHeaderLine || header.substr(kHeaderLine - 5, 4) != boxCode) return std::nullopt;
  const auto type = BoxTypeOf(top, header.front(), lines[2]);
  if (!type || !ReadHeaderLine(header, form)) return std::nullopt;
  std::string_view footerLine = lines[footer];
  if (count == 0) footerLine.remove_prefix(4);
  if (!ReadFooterLine(footerLine, form)) return std::nullopt;

  form.SetBoxType(*type);
  form.SetBoxColor(box->foreground);
  form.SetBoxBackground(box->background);
  form.SetBodyTextColor(body->foreground);
  form.SetBodyTextBackground(body->background);
  form.SetScreenFlags(flags);
  form.SetLineCount(static_cast<std::int16_t>(count));
  for (int i = 1; i <= count; ++i) {
    std::string_view text = lines[static_cast<std::size_t>(2 + i)];
    if (i == 1) text.remove_prefix(4);
    if (text.size() > BulletinForm::kLineWidth) return std::nullopt;
    form.SetBodyLine(i, text);
  }

  // The editor and the fields never take a code a terminal acts on: such text is no form of Quirno's.
  // Zero bytes are a never-assigned field's, and a terminal shows nothing for them.
  const auto takenAsText = [](std::string_view t) {
    return std::none_of(t.begin(), t.end(),
                        [](char c) { return c != '\0' && CallersTerminalActsOn(static_cast<std::uint8_t>(c)); });
  };
  if (!takenAsText(record::TrimRight(form.HeaderText())) || !takenAsText(record::TrimRight(form.FooterText()))) {
    return std::nullopt;
  }
  for (int i = 1; i <= count; ++i) {
    if (!takenAsText(record::TrimRight(form.BodyLine(i)))) return std::nullopt;
  }

  // Only bytes the writer makes again from this form, exactly, are one of Quirno's display files.
  std::string again;
  again.reserve(bytes.size() + lines.size());
  for (const std::string_view l : lines) {
    again += l;
    again += "\r\n";
  }
  if (BulletinText(form) != again) return std::nullopt;
  return form;
}

// Code points of UTF-8 text; nullopt when the bytes are not valid UTF-8.
std::optional<std::vector<char32_t>> CodePointsOf(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const codepage::Utf8Char u = codepage::DecodeUtf8(s, i);
    if (u.status != codepage::Utf8Char::Status::kOk) return std::nullopt;
    out.push_back(u.cp);
    i += u.length;
  }
  return out;
}

constexpr char32_t kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSt = 0x9C;

bool InRange(char32_t c, char32_t from, char32_t to) { return c >= from && c <= to; }

// The length of the escape sequence (ECMA-48) that starts at `at`, 0 for none
// (a lone ESC is a control character like the others). A CSI ends at its final
// byte, a control string (OSC, DCS, SOS, PM, APC) at its terminator (ST, BEL or
// CAN, taken with it) or at the line's end, any other sequence at its final
// byte; a character that cannot belong ends a sequence before it. The 8-bit
// introducers count as well, as UTF-8 can carry them.
std::size_t EscapeSequenceLength(const std::vector<char32_t>& s, std::size_t at) {
  enum class Kind { kCsi, kString, kOther } kind;
  std::size_t p = at + 1;
  const char32_t first = s[at];
  if (first == kEsc) {
    if (p >= s.size() || !InRange(s[p], 0x20, 0x7E)) return 0;
    const char32_t c = s[p];
    kind = c == '['                                                     ? Kind::kCsi
           : (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') ? Kind::kString
                                                                        : Kind::kOther;
    if (kind != Kind::kOther) ++p;
  } else if (first == 0x9B) {
    kind = Kind::kCsi;
  } else if (first == 0x9D || first == 0x90 || first == 0x98 || first == 0x9E || first == 0x9F) {
    kind = Kind::kString;
  } else {
    return 0;
  }
  switch (kind) {
    case Kind::kCsi:
      while (p < s.size() && InRange(s[p], 0x30, 0x3F)) ++p;  // parameters
      while (p < s.size() && InRange(s[p], 0x20, 0x2F)) ++p;  // intermediates
      if (p < s.size() && InRange(s[p], 0x40, 0x7E)) ++p;     // the final byte
      break;
    case Kind::kString:
      for (; p < s.size() && s[p] != '\n'; ++p) {
        if (s[p] == kBel || s[p] == kCan || s[p] == kSt) {
          ++p;
          break;
        }
        if (s[p] == kEsc) {
          if (p + 1 < s.size() && s[p + 1] == '\\') p += 2;  // ST
          break;                                             // any other escape begins a sequence of its own
        }
      }
      break;
    case Kind::kOther:
      while (p < s.size() && InRange(s[p], 0x20, 0x2F)) ++p;  // intermediates
      if (p < s.size() && InRange(s[p], 0x30, 0x7E)) ++p;     // the final byte
      break;
  }
  return p - at;
}

bool IsControl(std::uint8_t b) {
  // Tab, line ends, form feed and escape occur in ordinary text files.
  return (b < 32 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 27) || b == 127;
}

}  // namespace

std::optional<BulletinForm> FormFromDisplayFile(std::string_view bytes) {
  if (auto form = ReadLayout(bytes)) return form;
  if (!bytes.empty() && bytes.back() == '\x1A') return ReadLayout(bytes.substr(0, bytes.size() - 1));
  return std::nullopt;
}

TextBody TextToBody(std::string_view bytes) {
  TextBody out;
  if (const auto eof = bytes.find('\x1A'); eof != std::string_view::npos) {
    out.endMarkLine =
        1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(eof), '\n'));
    out.bytesAfterEndMark = bytes.size() - eof - 1;
    bytes = bytes.substr(0, eof);
  }
  if (bytes.find('\0') != std::string_view::npos) {
    out.error = "a binary file (it holds zero bytes), not text";
    return out;
  }
  const auto controls =
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return IsControl(static_cast<std::uint8_t>(c)); });
  if (controls * 2 > static_cast<std::ptrdiff_t>(bytes.size())) {
    out.error = "a binary file (mostly control characters), not text";
    return out;
  }

  const bool bom = Eat(bytes, "\xEF\xBB\xBF");
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
  std::optional<std::vector<char32_t>> decoded;
  if (!ascii) decoded = CodePointsOf(bytes);
  std::vector<char32_t> chars;
  if (decoded) {
    out.utf8 = true;
    chars = std::move(*decoded);
  } else {
    out.utf8 = bom && ascii;
    // Code page 437: ASCII as it is (its controls are controls), the rest as the PC's glyphs.
    chars.reserve(bytes.size());
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      chars.push_back(b < 0x80 ? char32_t{b} : codepage::ToUnicode(b));
    }
  }

  // Only what the editor takes reaches the body: escape sequences go whole,
  // other controls one by one; LF ends a line (CR LF too), tabs are expanded below.
  std::string text;
  text.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    if (const std::size_t n = EscapeSequenceLength(chars, i); n > 0) {
      ++out.escapeSequences;
      i += n;
      continue;
    }
    ++i;
    if (c == '\n' || c == '\t') {
      text += static_cast<char>(c);
    } else if (c == '\r' && i < chars.size() && chars[i] == '\n') {
      // the line end CR LF
    } else if (c < 0x20 || (c >= 0x80 && c < 0xA0)) {
      if (CallersTerminalActsOn(static_cast<std::uint8_t>(c)) || c >= 0x80) {
        ++out.controlCharacters;
      } else {
        text += static_cast<char>(c);  // the PC's symbols, as the editor takes them
      }
    } else if (const auto code = codepage::TextCodeOf(c)) {
      text += static_cast<char>(*code);
    } else {
      text += '?';
      ++out.unmappable;
    }
  }

  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view raw(text.data() + at, end - at);
    std::string line;
    for (const char c : raw) {
      if (c == '\t') {
        line.append(static_cast<std::size_t>(kTabWidth - static_cast<int>(line.size()) % kTabWidth), ' ');
      } else {
        line += c;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();

  const std::size_t kept = std::min<std::size_t>(lines.size(), BulletinForm::kMaxLines);
  out.linesLeftOut = static_cast<int>(lines.size() - kept);
  lines.resize(kept);
  for (std::string& line : lines) {
    if (line.size() > BulletinForm::kLineWidth) {
      ++out.linesCut;
      out.charactersLeftOut += static_cast<int>(line.size() - BulletinForm::kLineWidth);
      line.resize(BulletinForm::kLineWidth);
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
  }
  out.lines = std::move(lines);
  return out;
}

BulletinForm FormFromText(const TextBody& body, const ProgramConfig& config) {
  BulletinForm form = MakeNewForm(config);
  const int count = std::min<int>(static_cast<int>(body.lines.size()), BulletinForm::kMaxLines);
  form.SetLineCount(static_cast<std::int16_t>(count));
  for (int i = 1; i <= count; ++i) form.SetBodyLine(i, body.lines[static_cast<std::size_t>(i - 1)]);
  return form;
}

std::string DefaultBulletinName(std::string_view filePath) {
  const auto cut = filePath.find_last_of("\\/:");
  std::string_view base = cut == std::string_view::npos ? filePath : filePath.substr(cut + 1);
  const auto dot = base.rfind('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string name;
  for (const char c : base) {
    if (name.size() == BulletinForm::kNameWidth) break;
    const char u = text::Upper(c);
    if (c != '\0' && kBulletinNameChars.find(u) != std::string_view::npos) name += u;
  }
  return name;
}

std::string DirectoryOf(std::string_view filePath) {
  const auto cut = filePath.find_last_of("\\/");
  if (cut == std::string_view::npos) return ".";  // also "C:NEWS.BBS": the current directory
  std::string_view dir = filePath.substr(0, cut + 1);
  const auto isRoot = [](std::string_view d) {
    return (d.size() == 1 && IsSeparator(d[0])) || (d.size() == 3 && d[1] == ':' && IsSeparator(d[2]));
  };
  while (dir.size() > 1 && IsSeparator(dir.back()) && !isRoot(dir)) dir.remove_suffix(1);
  return std::string(dir);
}

}  // namespace quirno
