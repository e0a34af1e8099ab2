// The caller's view of a display file: its lines, and what each code or run
// of plain text asks of the caller's screen, with the configuration's sample
// values in place of the system and user codes.
#include "domain/callers_view.h"

namespace quirno {
namespace {

constexpr char kCodeMark = '@';

// "0"-"9" and "A"-"F"; anything else counts as 0, as the BBS reads it.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string_view TrimTrailing(std::string_view s) {
  // Zero bytes are what a never-assigned field holds: as insignificant as blanks.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

void AddText(std::vector<PreviewAction>& out, std::string_view text) {
  if (text.empty()) return;
  if (!out.empty() && out.back().kind == PreviewAction::kText) {
    out.back().text.append(text);
  } else {
    out.push_back({PreviewAction::kText, std::string(text), 0, 0});
  }
}

void AddCode(std::vector<PreviewAction>& out, std::string_view code, const ProgramConfig& config) {
  if (code.size() == 2) {
    std::string_view first = code;
    while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
    const int background = first.empty() ? 0 : HexDigit(first.front());
    out.push_back({PreviewAction::kColor, {}, HexDigit(code[1]), background});
  } else if (const auto index = ProgramConfig::SampleIndex(code)) {
    AddText(out, TrimTrailing(config.SampleValue(*index)));
  } else if (code == "PAUSE") {
    out.push_back({PreviewAction::kPause, {}, 0, 0});
  }
  // CLS, NOPAUSE, STOP, NOSTOP, "@@" and unknown words show nothing.
}

}  // namespace

std::vector<std::string_view> PreviewLines(std::string_view fileBytes) {
  const std::size_t eof = fileBytes.find('\x1a');
  if (eof != std::string_view::npos) fileBytes = fileBytes.substr(0, eof);
  std::vector<std::string_view> lines;
  do {
    const std::size_t end = fileBytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(fileBytes);
      break;
    }
    lines.push_back(fileBytes.substr(0, end));
    fileBytes.remove_prefix(end + 2);
  } while (!fileBytes.empty());
  return lines;
}

std::vector<PreviewAction> ScanPreviewLine(std::string_view line, const ProgramConfig& config) {
  std::vector<PreviewAction> out;
  std::size_t p = 0;
  while (p < line.size()) {
    const std::size_t mark = line.find(kCodeMark, p);
    if (mark == std::string_view::npos) {
      AddText(out, line.substr(p));
      break;
    }
    AddText(out, line.substr(p, mark - p));
    const std::size_t close = line.find(kCodeMark, mark + 1);
    if (close == std::string_view::npos) {
      // An unclosed code is still carried out, and the rest of the line then shows as text.
      AddCode(out, line.substr(mark + 1), config);
      AddText(out, line.substr(mark + 1));
      break;
    }
    AddCode(out, line.substr(mark + 1, close - mark - 1), config);
    p = close + 1;
  }
  return out;
}

}  // namespace quirno
