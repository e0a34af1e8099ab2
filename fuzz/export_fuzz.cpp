// Fuzz harness: every export format of one form made of the fuzzer's bytes.
//
// Input: [4188 bytes: the form][690 bytes: the configuration]; a short input
// is padded with zero bytes, a longer one cut. Invariants: every format is
// written (the picture may refuse with a reason); no file holds a byte a
// caller's terminal acts on outside the codes its format allows (the .ANS:
// CR LF and ESC [ with SGR 0, 1, 5, 30-37, 40-47, 2J, H or K, then the SAUCE
// record with printable text; the .PCB and .PIP: CR LF; the .MSG: CR LF and
// its Ctrl-A colour letters, and no "`[" or 0xA3 "[" that Synchronet would
// turn into ESC [; the .HTM: line feeds); and the .ANS, read back by the
// reader below on a terminal that wraps at once and on one that holds the
// wrap back, shows the caller's view cell for cell, with the look-alikes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/export.h"
#include "domain/program_config.h"
#include "fuzz/harnesses.h"
#include "platform/terminal_codes.h"

namespace quirno::fuzz {
namespace {

constexpr std::size_t kSauce = 128;

std::string At(std::string_view file, std::string_view bytes, std::size_t i) {
  return std::string(file) + ": byte " + std::to_string(static_cast<int>(static_cast<std::uint8_t>(bytes[i]))) +
         " at offset " + std::to_string(i);
}

// What a terminal shows in one cell.
struct Shown {
  std::uint8_t ch = ' ';
  int fg = 7, bg = 0;
  bool blink = false;
};

// A terminal of ANSI.SYS's kind, as tall as the art needs: SGR 0, 1, 5,
// 30-37 and 40-47, ED 2, CUP home, EL, CR and LF; any other byte is a glyph.
class AnsiReader {
 public:
  explicit AnsiReader(bool holdsWrap) : holdsWrap_(holdsWrap) {}

  void Feed(std::string_view art) {
    for (std::size_t i = 0; i < art.size(); ++i) {
      const char c = art[i];
      if (c == '\x1b') {
        std::size_t end = i + 2;
        while (end < art.size() && ((art[end] >= '0' && art[end] <= '9') || art[end] == ';')) ++end;
        if (i + 1 >= art.size() || art[i + 1] != '[' || end >= art.size()) {
          throw Violation("the .ANS holds an escape that is no sequence, at offset " + std::to_string(i));
        }
        Sequence(art.substr(i + 2, end - i - 2), art[end], i);
        i = end;
      } else if (c == '\r') {
        col_ = 0;
        pending_ = false;
      } else if (c == '\n') {
        pending_ = false;
        ++row_;
      } else {
        Put(static_cast<std::uint8_t>(c));
      }
    }
  }

  Shown Cell(int row, int col) const {  // 0-based
    if (static_cast<std::size_t>(row) >= rows_.size()) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  int Rows() const { return static_cast<int>(rows_.size()); }

 private:
  void Grow() {
    while (static_cast<int>(rows_.size()) <= row_) rows_.emplace_back().fill(Shown{});
  }
  void Put(std::uint8_t ch) {
    if (pending_) {
      pending_ = false;
      ++row_;
      col_ = 0;
    }
    Grow();
    rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = {ch, fg_ | (bold_ ? 8 : 0), bg_, blink_};
    if (++col_ == CallerCursor::kCols) {
      if (holdsWrap_) {
        col_ = CallerCursor::kCols - 1;
        pending_ = true;
      } else {
        col_ = 0;
        ++row_;
      }
    }
  }
  void Sequence(std::string_view params, char final, std::size_t at) {
    constexpr int kPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour number -> PC colour
    if (final == 'J' && params == "2") {
      rows_.clear();
      return;
    }
    if (final == 'H' && params.empty()) {
      row_ = col_ = 0;
      pending_ = false;
      return;
    }
    if (final == 'K' && params.empty()) {
      Grow();
      for (int c = col_; c < CallerCursor::kCols; ++c) {
        rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(c)] = {' ', 7, bg_, false};
      }
      return;
    }
    if (final != 'm' || params.empty()) {
      throw Violation("the .ANS holds ESC [" + std::string(params) + final + " at offset " + std::to_string(at));
    }
    std::size_t from = 0;
    while (from <= params.size()) {
      const std::size_t semi = std::min(params.find(';', from), params.size());
      const std::string_view p = params.substr(from, semi - from);
      const int n = p.empty() ? -1 : std::stoi(std::string(p));
      if (n == 0) {
        fg_ = 7;
        bg_ = 0;
        bold_ = blink_ = false;
      } else if (n == 1) {
        bold_ = true;
      } else if (n == 5) {
        blink_ = true;
      } else if (n >= 30 && n <= 37) {
        fg_ = kPcColor[n - 30];
      } else if (n >= 40 && n <= 47) {
        bg_ = kPcColor[n - 40];
      } else {
        throw Violation("the .ANS holds SGR " + std::string(p) + " at offset " + std::to_string(at));
      }
      from = semi + 1;
    }
  }

  bool holdsWrap_;
  std::vector<std::array<Shown, CallerCursor::kCols>> rows_;
  int row_ = 0, col_ = 0;
  bool pending_ = false;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false;
};

void CheckAnsiArt(std::string_view ans, const CallersView& view) {
  if (ans.size() < kSauce + 1 || ans[ans.size() - kSauce - 1] != '\x1a' ||
      ans.substr(ans.size() - kSauce, 7) != "SAUCE00") {
    throw Violation("the .ANS does not end in an end mark and a SAUCE record");
  }
  const std::string_view art = ans.substr(0, ans.size() - kSauce - 1);
  for (std::size_t i = 0; i < art.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(art[i]);
    const bool lineEnd = c == '\r' && i + 1 < art.size() && art[i + 1] == '\n';
    const bool afterCr = c == '\n' && i > 0 && art[i - 1] == '\r';
    if (ModernTerminalActsOn(c) && c != 27 && !lineEnd && !afterCr) throw Violation(At(".ANS", art, i));
  }
  const std::string_view sauceText = ans.substr(ans.size() - kSauce + 7, 35 + 20 + 20 + 8);
  for (std::size_t i = 0; i < sauceText.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(sauceText[i]);
    if (c < 32 || c == 127) throw Violation("the SAUCE record's text holds byte " + std::to_string(c));
  }

  for (const bool holdsWrap : {false, true}) {
    AnsiReader reader(holdsWrap);
    reader.Feed(art);
    const std::string model = holdsWrap ? " (holding the wrap)" : " (wrapping at once)";
    for (int row = 1; row <= std::max(view.rows, reader.Rows()); ++row) {
      for (int col = 1; col <= CallerCursor::kCols; ++col) {
        const Shown got = reader.Cell(row - 1, col - 1);
        Shown want;
        if (row <= view.rows) {
          const ColorPair colors = view.ColorsAt(row, col);
          want = {LookAlikeOf(view.At(row, col).ch), colors.Foreground(), colors.Background(), colors.Blink()};
        }
        // A blank shows no foreground.
        const bool blank = want.ch == ' ';
        if (got.ch != want.ch || got.bg != want.bg || got.blink != want.blink || (!blank && got.fg != want.fg)) {
          throw Violation("the .ANS" + model + " shows row " + std::to_string(row) + ", column " + std::to_string(col) +
                          " as " + std::to_string(got.ch) + " " + std::to_string(got.fg) + "/" +
                          std::to_string(got.bg) + (got.blink ? " blinking" : "") + ", the view as " +
                          std::to_string(want.ch) + " " + std::to_string(want.fg) + "/" + std::to_string(want.bg) +
                          (want.blink ? " blinking" : ""));
        }
      }
    }
  }
}

// Each acted-on byte of a board file: CR LF, and in the .MSG Ctrl-A with a letter of its colours.
void CheckBoardFile(std::string_view file, std::string_view bytes, bool synchronet) {
  constexpr std::string_view kCtrlA = "NHIAKBGCRMYW01234567";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (synchronet && c == 1) {
      if (i + 1 >= bytes.size() || kCtrlA.find(bytes[i + 1]) == std::string_view::npos)
        throw Violation(At(file, bytes, i));
      ++i;
      continue;
    }
    if (ModernTerminalActsOn(c)) throw Violation(At(file, bytes, i));
    if (synchronet && (c == '`' || c == 0xA3) && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      throw Violation(std::string(file) + ": Synchronet would turn the text at offset " + std::to_string(i) +
                      " into ESC [");
    }
  }
}

// Each acted-on byte of an .AVT or .ASC: CR LF; a form feed as the first byte (the clear screen);
// in the .AVT ^V^A with its attribute and ^Y with a glyph that is acted on by nothing, and its count.
void CheckDrawnView(std::string_view file, std::string_view bytes, bool avatar) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c == 12 && i == 0) continue;
    if (avatar && c == 22 && i + 2 < bytes.size() && bytes[i + 1] == 1) {
      i += 2;
      continue;
    }
    if (avatar && c == 25 && i + 2 < bytes.size() && !ModernTerminalActsOn(static_cast<std::uint8_t>(bytes[i + 1]))) {
      i += 2;
      continue;
    }
    if (ModernTerminalActsOn(c) || (avatar && (c == 22 || c == 25))) throw Violation(At(file, bytes, i));
  }
}

}  // namespace

int FuzzExport(const std::uint8_t* data, std::size_t size) {
  BulletinForm form;
  ProgramConfig config;
  const std::size_t formBytes = std::min(size, BulletinForm::kSize);
  std::copy_n(data, formBytes, form.Bytes().begin());
  if (size > BulletinForm::kSize) {
    std::copy_n(data + BulletinForm::kSize, std::min(size - BulletinForm::kSize, ProgramConfig::kSize),
                config.Bytes().begin());
  }

  const CallersView view = ComputeCallersView(BulletinText(form), config);
  for (const ExportFormatRow& row : ExportFormats()) {
    const Exported e = ExportBulletin(row.format, form, config, "20250102");
    const std::string file = "NAME" + std::string(row.extension);
    if (!e.ok()) {
      if (row.format == ExportFormat::kPicture) continue;  // a picture may be refused, with its reason
      throw Violation(file + " was not made: " + e.error);
    }
    switch (row.format) {
      case ExportFormat::kAnsiArt:
        CheckAnsiArt(e.bytes, view);
        break;
      case ExportFormat::kPcBoard:
      case ExportFormat::kPipeCodes:
        CheckBoardFile(file, e.bytes, false);
        break;
      case ExportFormat::kSynchronet:
        CheckBoardFile(file, e.bytes, true);
        break;
      case ExportFormat::kWebPage:
        for (std::size_t i = 0; i < e.bytes.size(); ++i) {
          const auto c = static_cast<std::uint8_t>(e.bytes[i]);
          if ((c < 32 && c != '\n') || c == 127) throw Violation(At(file, e.bytes, i));
        }
        break;
      case ExportFormat::kPicture:
        if (e.bytes.rfind("\x89PNG\r\n\x1a\n", 0) != 0) throw Violation(file + " does not begin as a PNG file");
        break;
      case ExportFormat::kAvatar:
        CheckDrawnView(file, e.bytes, true);
        break;
      case ExportFormat::kPlainAscii:
        CheckDrawnView(file, e.bytes, false);
        break;
    }
  }
  return 0;
}

}  // namespace quirno::fuzz
