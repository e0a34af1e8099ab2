// What the body editor draws: the frame and title, the text rows in live colours or in one, the status
// line, the shown width, the marked text and the cursor.
#include "entry/editor_window.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "toolkit/mscbar.h"

namespace quirno::editor_internal {
namespace {

// The insert mode's field on the bottom border ends two columns before the
// right corner; from this window width on it lies clear of the longest status
// ("Row 99999 Col 99999" and the border that erases a longer one).
constexpr int kModeFieldWidth = 5;
constexpr int kModeFieldMinWidth = 37;
// The shown width ("shown 84") sits left of the mode field, from this window width on.
constexpr int kWidthFieldWidth = 11;
constexpr int kWidthFieldMinWidth = 52;

Brackets BracketsFor(int boxStyle) {
  switch (boxStyle) {
    case 1:
    case 4:
      return {'\xb4', '\xc3', '\xc4'};
    case 2:
    case 3:
      return {'\xb5', '\xc6', '\xcd'};
    default:
      return {};
  }
}

// A line's text without its hard-return mark.
std::string_view TextOf(const TextBuffer& text, int line) {
  std::string_view s = text.Text(line);
  if (!s.empty() && s.back() == TextBuffer::kMark) s.remove_suffix(1);
  return s;
}

}  // namespace

void LookCache::Update(const TextBuffer& text) {
  if (painter_ == nullptr) return;
  lines_.resize(static_cast<std::size_t>(text.MaxLines()) + 1);
  std::uint8_t state = painter_->start;
  for (int i = 1; i <= text.MaxLines(); ++i) {
    Entry& e = lines_[Index(i)];
    e.repainted = false;
    if (i > text.Count()) {
      // Past the lines in use the rows are blank: a line that left them is drawn once more.
      e.repainted = e.valid;
      e.valid = false;
      continue;
    }
    const std::string_view now = TextOf(text, i);
    if (!e.valid || e.start != state || e.text != now) {
      LineLook look = painter_->paint(now, state);
      e.repainted = !e.valid || look.cells != e.look.cells;
      e.look = std::move(look);
      e.text.assign(now);
      e.start = state;
      e.valid = true;
    }
    state = e.look.end;
  }
  used_ = text.Count();
}

EditorWindow::EditorWindow(Toolkit& tk, const EditorOptions& options, const TextBuffer& text)
    : tk_(tk),
      text_(text),
      frame_(options.window),
      look_(options.look),
      top_(frame_.top + 1),
      bottom_(frame_.bottom - 1),
      leftCol_(frame_.left + 1),
      rightCol_(frame_.right - 1),
      width_(frame_.right - frame_.left + 1),
      brackets_(BracketsFor(options.look.style)),
      titleAttr_(tk.Defaults().titleAttr),
      cursorStart_(tk.Defaults().cursorStart),
      cursorEnd_(tk.Defaults().cursorEnd),
      insertCursorStart_(tk.Defaults().insertCursorStart),
      insertCursorEnd_(tk.Defaults().insertCursorEnd),
      row_(top_),
      screenCol_(leftCol_),
      painter_(options.painter),
      looks_(options.painter),
      markAttr_(tk.Highlight()) {
  live_ = options.liveColors && CanPaint();
}

void EditorWindow::Open(std::string_view title) {
  DrawFrame(title);
  DrawScrollBar(1);  // the text opens on line 1; the status follows wherever word wrap puts the cursor
}

void EditorWindow::DrawFrame(std::string_view title) {
  if (look_.style == 0) return;
  tk_.DrawBox(frame_, look_);
  if (title.empty()) return;
  const int shown = std::clamp(static_cast<int>(title.size()), 0, std::max(0, width_ - 5));
  std::string field(1, brackets_.left);
  field.append(static_cast<std::size_t>(shown), ' ');
  field.push_back(brackets_.right);
  tk_.PrintAt(field, frame_.top, frame_.left + 2, look_.border);
  tk_.PrintAt(title.substr(0, static_cast<std::size_t>(shown)), frame_.top, frame_.left + 3, titleAttr_);
  titleEnd_ = frame_.left + 4 + shown;
}

void EditorWindow::ShowUnsaved(bool on) {
  if (titleEnd_ == 0 || titleEnd_ + 3 > frame_.right - 1 || static_cast<int>(on) == shownUnsaved_) return;
  shownUnsaved_ = on;
  const char filler = brackets_.filler != 0 ? brackets_.filler : ' ';
  if (on) {
    tk_.PrintAt(std::string{brackets_.left}, frame_.top, titleEnd_, look_.border);
    tk_.PrintAt("*", frame_.top, titleEnd_ + 1, titleAttr_);
    tk_.PrintAt(std::string{brackets_.right}, frame_.top, titleEnd_ + 2, look_.border);
  } else {
    tk_.PrintAt(std::string(3, filler), frame_.top, titleEnd_, look_.border);
  }
}

void EditorWindow::DrawScrollBar(int line) { quirno::DrawScrollBar(tk_, frame_, BarSide::Right, text_.Count(), line); }

int EditorWindow::OperateScrollBar() {
  return TrackScrollBar(tk_, frame_, BarSide::Right, text_.Count(), text_.Line());
}

// The status line and the scroll bar, when the line, column or mode changed.
void EditorWindow::ShowStatus() {
  const int line = text_.Line(), col = text_.Column(), used = text_.Count();
  const bool insert = text_.Insert();
  if (line == shownLine_ && col == shownCol_ && insert == shownInsert_ && used == shownUsed_) return;
  if (width_ > 19) {
    const std::string status = "Row " + std::to_string(line) + " Col " + std::to_string(col);
    if (brackets_.filler != 0) {
      tk_.PrintAt(std::string(6, brackets_.filler), frame_.bottom, frame_.left + 2 + static_cast<int>(status.size()),
                  look_.border);
    }
    tk_.PrintAt(brackets_.left + status + brackets_.right, frame_.bottom, frame_.left + 2, look_.border);
  }
  if (width_ >= kModeFieldMinWidth) {
    tk_.PrintAt(brackets_.left + std::string(insert ? "INS" : "OVR") + brackets_.right, frame_.bottom,
                frame_.right - 1 - kModeFieldWidth, look_.border);
  }
  shownLine_ = line;
  shownCol_ = col;
  shownInsert_ = insert;
  shownUsed_ = used;
  DrawScrollBar(line);
}

// The width readers see the cursor's line take, when it is not the typed one;
// in the warning colour when their screen cannot hold it.
void EditorWindow::ShowWidth() {
  if (painter_ == nullptr || look_.style == 0 || width_ < kWidthFieldMinWidth) return;
  const LineLook* look = looks_.Look(text_.Line());
  const int shown = look != nullptr ? look->shownWidth : -1;
  const bool tooWide = look != nullptr && look->tooWide;
  if (shown == shownWidth_ && tooWide == shownTooWide_) return;
  shownWidth_ = shown;
  shownTooWide_ = tooWide;
  const int col = frame_.right - 1 - kModeFieldWidth - 1 - kWidthFieldWidth;
  const char filler = brackets_.filler != 0 ? brackets_.filler : ' ';
  tk_.PrintAt(std::string(kWidthFieldWidth, filler), frame_.bottom, col, look_.border);
  if (shown < 0) return;
  const std::string field = brackets_.left + ("shown " + std::to_string(shown)) + brackets_.right;
  tk_.PrintAt(field, frame_.bottom, col + kWidthFieldWidth - static_cast<int>(field.size()),
              tooWide ? painter_->warning : look_.border);
}

std::uint8_t EditorWindow::StateAt(int line, int col) const {
  if (painter_ == nullptr) return 0x07;
  const std::uint8_t start = looks_.Start(line);
  if (line > text_.Count()) return start;
  const std::string_view text = TextOf(text_, line);
  return painter_->paint(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(col - 1))), start)
      .end;
}

void EditorWindow::ShowCursor() {
  Console& con = tk_.console();
  con.SetCursorVisible(false);
  con.SetCursorPos(row_, screenCol_);
  if (text_.Insert()) {
    con.SetCursorShape(insertCursorStart_, insertCursorEnd_);
  } else {
    con.SetCursorShape(cursorStart_, cursorEnd_);
  }
  con.SetCursorVisible(true);
}

void EditorWindow::Echo(char c) { tk_.PrintAt(std::string(1, c), row_, screenCol_, look_.fill); }

// The cursor's row goes with the text one line at a time; at an edge of the
// text area the window scrolls instead.
void EditorWindow::Follow(const TextEffects& effects) {
  for (const int move : effects.lineMoves) {
    row_ += move;
    if (row_ < top_) {
      row_ = top_;
      redrawAll_ = true;
    } else if (row_ > bottom_) {
      row_ = bottom_;
      redrawAll_ = true;
    }
  }
  if (effects.wholeWindow) redrawAll_ = true;
}

// The attribute of the character at index (0-based) of a line, or of the
// blank past its end.
TextAttribute EditorWindow::CellAttr(int line, int index) const {
  if (!live_) return look_.fill;
  const LineLook* look = looks_.Look(line);
  if (look == nullptr || index >= static_cast<int>(look->cells.size())) return painter_->empty;
  return look->cells[static_cast<std::size_t>(index)];
}

void EditorWindow::DrawRow(int row, int line) {
  std::string text;
  if (line >= 1 && line <= text_.Count()) {
    const std::string& s = text_.Text(line);
    if (hoffset_ <= static_cast<int>(s.size())) text = s.substr(static_cast<std::size_t>(hoffset_ - 1));
  }
  text.resize(static_cast<std::size_t>(rightCol_ - leftCol_ + 1), ' ');
  // Runs of one attribute, each printed at once.
  std::size_t from = 0;
  while (from < text.size()) {
    const TextAttribute attr = CellAttr(line, hoffset_ - 1 + static_cast<int>(from));
    std::size_t to = from + 1;
    while (to < text.size() && CellAttr(line, hoffset_ - 1 + static_cast<int>(to)) == attr) ++to;
    if (attr != 0) {
      tk_.PrintAt(std::string_view(text).substr(from, to - from), row, leftCol_ + static_cast<int>(from), attr);
    } else {
      // Black on black is what callers see there; PrintAt would keep the old attribute.
      for (std::size_t i = from; i < to; ++i) {
        tk_.console().Put(row, leftCol_ + static_cast<int>(i), Cell{static_cast<std::uint8_t>(text[i]), 0});
      }
    }
    from = to;
  }
  PaintMark(row, line);
}

// A mark that changes may touch any row: all are drawn again while there is one.
void EditorWindow::SetMark(std::optional<TextPos> anchor) {
  if (mark_ || anchor) redrawAll_ = true;
  mark_ = anchor;
}

// The marked part of a line in the highlight colours (reverse video on a
// monochrome display); a hard return inside the mark shows as a marked blank.
void EditorWindow::PaintMark(int row, int line) {
  if (!mark_ || line < 1 || line > text_.Count()) return;
  TextPos a = text_.Clamped(*mark_), b = text_.Clamped({text_.Line(), text_.Column()});
  if (b < a) std::swap(a, b);
  if (line < a.line || line > b.line) return;
  const int first = line == a.line ? a.col : 1;
  const int last = line == b.line ? b.col - 1 : static_cast<int>(text_.Text(line).size());
  const int left = std::max(leftCol_, leftCol_ - hoffset_ + first);
  const int right = std::min(rightCol_, leftCol_ - hoffset_ + last);
  if (left <= right) tk_.Paint({row, left, row, right}, markAttr_);
}

// Rewrites the rows that changed: the whole window when the view moved,
// otherwise only the rows of changed lines (as a rule the cursor's row).
void EditorWindow::Redraw() {
  const int col = text_.Column(), line = text_.Line();
  int offset = hoffset_;
  if (offset > col) {
    offset = col;
  } else if (offset < col) {
    offset = std::max(1, col - (width_ - 3));
  }
  if (offset != hoffset_) {
    hoffset_ = offset;
    redrawAll_ = true;
  }
  screenCol_ = leftCol_ - hoffset_ + col;
  topShown_ = std::max(1, line - (row_ - top_));
  row_ = top_ + line - topShown_;
  if (topShown_ != drawnTop_) redrawAll_ = true;
  looks_.Update(text_);
  // Rows past line N are blanked too, so nothing stale stays in the window.
  for (int r = top_; r <= bottom_; ++r) {
    const int shown = topShown_ + r - top_;
    const bool changed = shown <= text_.MaxLines() && (text_.Changed(shown) || (live_ && looks_.Repainted(shown)));
    if (redrawAll_ || changed) DrawRow(r, shown);
  }
  drawnTop_ = topShown_;
  redrawAll_ = false;
}

}  // namespace quirno::editor_internal
