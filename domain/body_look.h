// A bulletin as wide and as coloured as a caller sees it: each typed cell of
// a body line, for the editor's live colours, and the lines that a caller's
// 80 columns cannot hold once the sample values are in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/callers_view.h"
#include "domain/program_config.h"

namespace quirno {

inline constexpr int kCallerColumns = 80;

// One typed character of a body line.
struct TypedCell {
  enum Kind {
    kShown,      // text the caller sees as typed
    kColorCode,  // a colour code, in the colour it sets
    kCodeWord,   // a code word the board knows, with its at signs
    kMistake,    // what callers will not see and is no known code: "@user@", "@@", an unclosed "@", "@1f@"
    kTrailing,   // a blank after the line's last character, which the display file leaves out
  };
  Kind kind = kShown;
  ColorPair color;  // in effect at the cell: foreground 0-15, background 0-15 as coded
  friend bool operator==(const TypedCell& a, const TypedCell& b) { return a.kind == b.kind && a.color == b.color; }
};

struct TypedLine {
  std::vector<TypedCell> cells;  // one per character of the text
  ColorPair end;                 // the colour the next line starts in
  int typedWidth = 0;            // without trailing blanks
  int shownWidth = 0;            // with the sample values in place of the codes
};

// A body line's text (no line end) read by the same scanner the preview and
// the exporters read display lines with; `start` is the colour in effect before it.
TypedLine LookOfTypedLine(std::string_view text, ColorPair start, const ProgramConfig& config);

// A line of the display file wider than a caller's screen.
struct WideLine {
  int line = 0;      // 1-based, in the display file
  std::string part;  // "header", "body line 3", "footer"
  int width = 0;
};

std::vector<WideLine> WideLines(const BulletinForm& form, const ProgramConfig& config);
// "line 7 (footer) is 84 columns wide with the sample values: callers see it wrap"
std::string WideLineNotice(const WideLine& wide);

}  // namespace quirno
