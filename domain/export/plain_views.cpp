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
  while (end > 0 && LookAlikeOf(view.At(row, end).ch) == ' ' &&
         (!colors || view.ColorsAt(row, end).Background() == 0)) {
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
    pen_ = ColorPair(3, 0);  // a clear screen leaves Avatar's cyan
  }
  // A blank shows only its background: it takes any foreground and blink.
  void Run(std::uint8_t ch, ColorPair colors, int n) {
    if (ch == ' ' && pen_ && pen_->Background() == colors.Background()) colors = *pen_;
    Select(colors);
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
    if (pen_ && pen_->Background() != 0) Select(pen_->WithBackground(0));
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
    if (pen_ && *pen_ != ColorPair(7, 0)) Select(ColorPair(7, 0));
  }

 private:
  // Avatar's attribute byte is the PC's.
  void Select(ColorPair colors) {
    if (pen_ && *pen_ == colors) return;
    out_ += kAvatarCommand;
    out_ += '\x01';
    out_ += static_cast<char>(colors.Attribute());
    pen_ = colors;
  }
  std::string& out_;
  std::optional<ColorPair> pen_;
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
  int wrapBackground = 0;
  for (int row = 1; row <= view.rows; ++row) {
    const RowSpan span = Span(view, row, afterFull, true);
    for (int col = 1; col <= span.end;) {
      const std::uint8_t ch = AvatarSafe(view.At(row, col).ch);
      const ColorPair colors = view.ColorsAt(row, col);
      int n = 1;
      while (col + n <= span.end && AvatarSafe(view.At(row, col + n).ch) == ch &&
             (ch == ' ' ? view.ColorsAt(row, col + n).Background() == colors.Background()
                        : view.ColorsAt(row, col + n) == colors)) {
        ++n;
      }
      w.Run(ch, colors, n);
      col += n;
    }
    if (span.full) {
      afterFull = true;
      wrapBackground = view.ColorsAt(row, span.end).Background();
      continue;
    }
    if (afterFull && (wrapBackground != 0 || view.ColorsAt(row, 1).Background() != 0)) w.ClearRestOfRow();
    afterFull = false;
    w.LineEnd();
  }
  w.Finish();
  return result;
}

}  // namespace quirno
