// Plain ASCII and Avatar/0 views of a bulletin.
#include "domain/export/plain_views.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "domain/callers_view.h"
#include "platform/terminal_codes.h"

namespace quirno {
namespace {

constexpr char kClear = '\x0c';
constexpr char kAvatarCommand = '\x16', kAvatarRepeat = '\x19';

// Avatar reads ^V and ^Y as commands: their glyphs go as look-alikes too.
std::uint8_t AvatarSafe(std::uint8_t ch) {
  if (ch == 22) return 220;  // thick bar: lower half block
  if (ch == 25) return 'v';  // arrow down
  return LookAlikeOf(ch);
}

// The row's cells up to its last that shows something; after a row filled to
// column 80 (which ends by wrapping, as in the .ANS) at least one.
struct RowSpan {
  int end;
  bool full;
};
RowSpan Span(const CallersView& view, int row, bool afterFull, bool colors) {
  int end = CallerCursor::kCols;
  while (end > 0 && LookAlikeOf(view.At(row, end).ch) == ' ' && (!colors || (view.BoardAttr(row, end) & 0x70) == 0)) {
    --end;
  }
  if (afterFull) end = std::max(end, 1);
  return {end, end == CallerCursor::kCols};
}

class AvatarWriter {
 public:
  explicit AvatarWriter(std::string& out) : out_(out) {}
  void Cleared() {
    out_ += kClear;
    pen_ = 0x03;  // a clear screen leaves Avatar's cyan
  }
  // A blank shows only its background: it takes any foreground and blink.
  void Run(std::uint8_t ch, std::uint8_t attr, int n) {
    if (ch == ' ' && pen_ && (*pen_ & 0x70) == (attr & 0x70)) attr = *pen_;
    Select(attr);
    while (n > 0) {
      const int take = std::min(n, 255);
      if (take > 3) {
        out_ += kAvatarRepeat;
        out_ += static_cast<char>(ch);
        out_ += static_cast<char>(take);
      } else {
        out_.append(static_cast<std::size_t>(take), static_cast<char>(ch));
      }
      n -= take;
    }
  }
  // A new line may scroll in a row in the current background: it must be black.
  void Black() {
    if (pen_ && (*pen_ & 0x70) != 0) Select(static_cast<std::uint8_t>(*pen_ & 0x8F));
  }
  void LineEnd() {
    Black();
    out_ += "\r\n";
  }
  void ClearRestOfRow() {
    Black();
    out_ += kAvatarCommand;
    out_ += '\x07';
  }
  void Finish() {
    if (pen_ && *pen_ != 0x07) Select(0x07);
  }

 private:
  void Select(std::uint8_t attr) {
    if (pen_ && *pen_ == attr) return;
    out_ += kAvatarCommand;
    out_ += '\x01';
    out_ += static_cast<char>(attr);
    pen_ = attr;
  }
  std::string& out_;
  std::optional<std::uint8_t> pen_;
};

}  // namespace

Exported PlainAsciiExport(const ExportSource& source) {
  const CallersView view = ComputeCallersView(source.displayFile, source.config);
  Exported result;
  std::string& out = result.bytes;
  if (view.clearsScreen) out += kClear;
  bool afterFull = false;
  for (int row = 1; row <= view.rows; ++row) {
    const RowSpan span = Span(view, row, afterFull, false);
    for (int col = 1; col <= span.end; ++col) out += static_cast<char>(LookAlikeOf(view.At(row, col).ch));
    afterFull = span.full;
    if (!span.full) out += "\r\n";
  }
  return result;
}

Exported AvatarExport(const ExportSource& source) {
  const CallersView view = ComputeCallersView(source.displayFile, source.config);
  Exported result;
  AvatarWriter w(result.bytes);
  if (view.clearsScreen) w.Cleared();
  bool afterFull = false;
  std::uint8_t wrapBackground = 0;
  for (int row = 1; row <= view.rows; ++row) {
    const RowSpan span = Span(view, row, afterFull, true);
    for (int col = 1; col <= span.end;) {
      const std::uint8_t ch = AvatarSafe(view.At(row, col).ch), attr = view.BoardAttr(row, col);
      int n = 1;
      while (
          col + n <= span.end && AvatarSafe(view.At(row, col + n).ch) == ch &&
          (ch == ' ' ? (view.BoardAttr(row, col + n) & 0x70) == (attr & 0x70) : view.BoardAttr(row, col + n) == attr)) {
        ++n;
      }
      w.Run(ch, attr, n);
      col += n;
    }
    if (span.full) {
      afterFull = true;
      wrapBackground = view.BoardAttr(row, span.end) & 0x70;
      continue;
    }
    if (afterFull && (wrapBackground != 0 || (view.BoardAttr(row, 1) & 0x70) != 0)) w.ClearRestOfRow();
    afterFull = false;
    w.LineEnd();
  }
  w.Finish();
  return result;
}

}  // namespace quirno
