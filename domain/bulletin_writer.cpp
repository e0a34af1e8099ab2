#include "domain/bulletin_writer.h"

#include <algorithm>

#include "domain/bulletin_layout.h"
#include "domain/record_bytes.h"
#include "platform/codepage.h"
#include "platform/terminal_codes.h"

namespace quirno {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr int kBoxInner = 77;  // between the two corners

std::string Run(int n, char c) { return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string(); }

struct BoxPieces {
  std::string top, side, bottom;
};

BoxPieces Box(std::int16_t type) {
  auto lines = [](int tl, int h, int tr, int v, int bl, int br) {
    const char hc = static_cast<char>(h);
    return BoxPieces{static_cast<char>(tl) + Run(kBoxInner, hc) + static_cast<char>(tr),
                     std::string(1, static_cast<char>(v)),
                     static_cast<char>(bl) + Run(kBoxInner, hc) + static_cast<char>(br)};
  };
  switch (type) {
    case 0:
      return {Run(79, ' '), " ", Run(79, ' ')};
    case 1:
      return lines(218, 196, 191, 179, 192, 217);
    case 2:
      return lines(201, 205, 187, 186, 200, 188);
    case 3:
      return lines(213, 205, 184, 179, 212, 190);
    case 4:
      return lines(214, 196, 183, 186, 211, 189);
    default: {
      const char t = CodeChar(type);
      return {Run(79, t), std::string(1, t), Run(79, t)};
    }
  }
}

// A code a caller's terminal acts on (a bell, a cursor move, an escape, or the
// end-of-file mark 26 that would end the display file there) is written as
// its look-alike, so that the file shows whole. Zero bytes are a
// never-assigned field's and stay: terminals show nothing for them.
bool Replaced(std::uint8_t c) { return c != 0 && CallersTerminalActsOn(c); }

std::string Sendable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (Replaced(static_cast<std::uint8_t>(c))) c = static_cast<char>(LookAlikeOf(static_cast<std::uint8_t>(c)));
  }
  return out;
}

}  // namespace

std::vector<std::string> ControlCodeNotices(const BulletinForm& f) {
  std::vector<std::string> notices;
  auto code = [&](std::string_view field, std::int16_t value) {
    const auto c = static_cast<std::uint8_t>(CodeChar(value));
    if (!Replaced(c)) return;
    notices.push_back(std::string(field) + " " + std::to_string(value) +
                      " is a code callers' terminals act on: written as " + std::to_string(LookAlikeOf(c)));
  };
  auto text = [&](const std::string& where, std::string_view t) {
    for (const char ch : t) {
      const auto c = static_cast<std::uint8_t>(ch);
      if (!Replaced(c)) continue;
      notices.push_back(where + " holds code " + std::to_string(c) + ", which callers' terminals act on: written as " +
                        std::to_string(LookAlikeOf(c)));
      return;  // one notice a line
    }
  };
  if (f.BoxType() < 0 || f.BoxType() > 4) code("Box Type", f.BoxType());
  code("Header Fill Character", f.HeaderFillChar());
  code("Footer Fill Character", f.FooterFillChar());
  text("the header text", record::TrimRight(f.HeaderText()));
  const int lines = std::clamp<int>(f.LineCount(), 0, BulletinForm::kMaxLines);
  for (int i = 1; i <= lines; ++i) text("line " + std::to_string(i), record::TrimRight(f.BodyLine(i)));
  text("the footer text", record::TrimRight(f.FooterText()));
  return notices;
}

std::string ColorCode(int background, int foreground) {
  auto digit = [](int v) { return (v >= 0 && v <= 15) ? "0123456789ABCDEF"[v] : '0'; };
  return std::string{'@', digit(background), digit(foreground), '@'};
}

std::string BulletinText(const BulletinForm& f) {
  using record::TrimRight;
  const std::string boxColor = ColorCode(f.BoxBackground(), f.BoxColor());
  const std::string fillColor = ColorCode(f.HeaderFillBackground(), f.HeaderFillColor());
  BoxPieces box = Box(f.BoxType());
  box = {Sendable(box.top), Sendable(box.side), Sendable(box.bottom)};
  std::string out;

  if (f.ClearStartScreen()) out += "@CLS@";
  if (!f.AllowPausing()) out += "@NOPAUSE@";
  out += f.AbortableScreen() ? "@STOP@" : "@NOSTOP@";
  out += boxColor + box.top;
  out += kCrLf;

  const TitleLine header = HeaderTitleLine(f);
  out += box.side + fillColor + Sendable(header.leftFill) + ColorCode(f.HeaderTextBackground(), f.HeaderTextColor()) +
         Sendable(header.title) + fillColor + Sendable(header.rightFill) + boxColor + box.side;
  out += kCrLf;
  out += box.bottom;
  out += kCrLf;

  out += ColorCode(f.BodyTextBackground(), f.BodyTextColor());
  const int lines = std::clamp<int>(f.LineCount(), 0, BulletinForm::kMaxLines);
  for (int i = 1; i <= lines; ++i) {
    out += Sendable(TrimRight(f.BodyLine(i)));
    out += kCrLf;
  }

  const TitleLine footer = FooterTitleLine(f);
  const std::string footerFill = ColorCode(f.FooterFillBackground(), f.FooterFillColor());
  out += footerFill + Sendable(footer.leftFill) + ColorCode(f.FooterTextBackground(), f.FooterTextColor()) +
         Sendable(footer.title) + footerFill + Sendable(footer.rightFill) + "@07@";
  out += kCrLf;

  if (f.AllowPausing()) {
    out += "@PAUSE@";
    out += kCrLf;
  }
  return out;
}

std::string BulletinFileName(std::string_view directory, std::string_view name, std::string_view extension) {
  std::string dir(record::TrimRight(directory));
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
  return dir + std::string(record::TrimRight(name)) + std::string(extension);
}

FsResult WriteBulletinFile(FileSystem& fs, std::string_view directory, std::string_view name,
                           std::string_view extension, std::string_view bytes) {
  // A stored name names a file, never a way into another directory.
  const std::string_view trimmed = record::TrimRight(name);
  if (!FileSystem::IsPlainName(trimmed) || trimmed.find('.') != std::string_view::npos) {
    std::string shown;
    for (char c : trimmed) shown += static_cast<unsigned char>(c) < 32 ? '?' : c;
    return FsResult::Fail(shown + std::string(extension) + ": invalid file name");
  }
  return fs.WriteFile(BulletinFileName(directory, name, extension), bytes);
}

FsResult WriteBulletin(FileSystem& fs, const BulletinForm& form, std::string_view directory, std::string_view name) {
  return WriteBulletinFile(fs, directory, name, ".BBS", BulletinText(form));
}

}  // namespace quirno
