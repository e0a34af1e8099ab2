#include "domain/body_look.h"

#include <algorithm>

#include "domain/bulletin_writer.h"

namespace quirno {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// A colour code a sysop means: two hexadecimal digits. Any other two
// characters still set a colour (0 for each odd one), most likely not the one meant.
bool IsMeantColor(std::string_view line, const DisplaySpan& s) {
  return s.closed && s.size == 4 && IsHexDigit(line[s.start + 1]) && IsHexDigit(line[s.start + 2]);
}

}  // namespace

TypedLine LookOfTypedLine(std::string_view text, ColorPair start, const ProgramConfig& config) {
  TypedLine look;
  look.cells.resize(text.size());
  ColorPair color = start;
  for (const DisplaySpan& s : ScanDisplaySpans(text)) {
    TypedCell::Kind kind = TypedCell::kShown;
    switch (s.token.kind) {
      case DisplayToken::kText:
        break;
      case DisplayToken::kColor:
        color = ColorPair(s.token.foreground, s.token.background);
        kind = IsMeantColor(text, s) ? TypedCell::kColorCode : TypedCell::kMistake;
        break;
      case DisplayToken::kCode:
        kind = s.closed && IsCodeWord(s.token.text) ? TypedCell::kCodeWord : TypedCell::kMistake;
        break;
    }
    for (std::size_t i = s.start; i < s.start + s.size && i < text.size(); ++i) look.cells[i] = {kind, color};
  }
  look.end = color;
  std::size_t typed = text.size();
  while (typed > 0 && text[typed - 1] == ' ') --typed;
  for (std::size_t i = typed; i < text.size(); ++i) look.cells[i].kind = TypedCell::kTrailing;
  look.typedWidth = static_cast<int>(typed);
  look.shownWidth = ShownWidth(text.substr(0, typed), config);
  return look;
}

std::vector<WideLine> WideLines(const BulletinForm& form, const ProgramConfig& config) {
  constexpr int kHeaderLines = 3;
  const int bodyLines = std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines);
  const std::string file = BulletinText(form);
  std::vector<WideLine> wide;
  int n = 0;
  for (std::string_view line : PreviewLines(file)) {
    ++n;
    const int width = ShownWidth(line, config);
    if (width <= kCallerColumns) continue;
    std::string part = n <= kHeaderLines                   ? "header"
                       : n <= kHeaderLines + bodyLines     ? "body line " + std::to_string(n - kHeaderLines)
                       : n == kHeaderLines + bodyLines + 1 ? "footer"
                                                           : "pause";
    wide.push_back({n, std::move(part), width});
  }
  return wide;
}

std::string WideLineNotice(const WideLine& wide) {
  return "line " + std::to_string(wide.line) + " (" + wide.part + ") is " + std::to_string(wide.width) +
         " columns wide with the sample values: callers see it wrap";
}

}  // namespace quirno
