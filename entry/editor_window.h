// Internal to the body editor (entry/tedit.h): what it draws, shared by tedit.cpp and editor_window.cpp;
// nothing else includes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/tedit.h"
#include "entry/text_buffer.h"
#include "toolkit/toolkit.h"

namespace quirno::editor_internal {

struct Brackets {
  char left = ' ', right = ' ', filler = 0;
};

// The painter's looks of the lines, each kept with the text and the state it
// was made from: a key costs the scan of the lines it changed, and of the
// lines below only while the state they start in changes.
class LookCache {
 public:
  explicit LookCache(const LinePainter* painter) : painter_(painter) {}

  // Brings the lines in use up to date.
  void Update(const TextBuffer& text);
  // The line's cells differ from those drawn before the last Update.
  bool Repainted(int line) const { return line < static_cast<int>(lines_.size()) && lines_[Index(line)].repainted; }
  // Null past the lines in use.
  const LineLook* Look(int line) const { return line >= 1 && line <= used_ ? &lines_[Index(line)].look : nullptr; }
  std::uint8_t Start(int line) const {
    if (painter_ == nullptr) return 0x07;
    if (line <= 1 || used_ == 0) return painter_->start;
    return line <= used_ ? lines_[Index(line)].start : lines_[Index(used_)].look.end;
  }

 private:
  struct Entry {
    std::string text;
    std::uint8_t start = 0;
    bool valid = false, repainted = false;
    LineLook look;
  };
  static std::size_t Index(int line) { return static_cast<std::size_t>(line); }

  const LinePainter* painter_;
  std::vector<Entry> lines_;  // [0] unused
  int used_ = 0;
};

// What the window shows: frame, title, status line, scroll bar, the text rows
// and the cursor. It follows the buffer's cursor; which lines and columns are
// in view is its own business.
class EditorWindow {
 public:
  EditorWindow(Toolkit& tk, const EditorOptions& options, const TextBuffer& text);

  void Open(std::string_view title);
  void ShowStatus();
  void ShowWidth();
  void ShowCursor();
  void Echo(char c);
  void Follow(const TextEffects& effects);
  void Redraw();
  void RedrawAll() { redrawAll_ = true; }
  // "*" after the title while the text has unsaved changes.
  void ShowUnsaved(bool on);
  // The other end of the marked text (the cursor is the one end); none: no mark.
  void SetMark(std::optional<TextPos> anchor);
  // Lets the mouse work the scroll bar; the line it was moved to.
  int OperateScrollBar();
  // Live colours: whether they can be had here, and on or off.
  bool CanPaint() const { return painter_ != nullptr && !tk_.console().Monochrome(); }
  bool Live() const { return live_; }
  void SetLive(bool on) {
    live_ = on && CanPaint();
    redrawAll_ = true;
  }
  // The colour state in effect before the character at (line, column).
  std::uint8_t StateAt(int line, int col) const;

  const Rect& Frame() const { return frame_; }
  int TopRow() const { return top_; }
  int BottomRow() const { return bottom_; }
  int LeftColumn() const { return leftCol_; }
  int Rows() const { return bottom_ - top_ + 1; }
  int Row() const { return row_; }  // the cursor's
  void SetRow(int row) { row_ = row; }
  int ScreenColumn() const { return screenCol_; }
  int TopLine() const { return topShown_; }  // the line on the top text row

 private:
  void DrawFrame(std::string_view title);
  void DrawScrollBar(int line);
  void DrawRow(int row, int line);
  TextAttribute CellAttr(int line, int index) const;
  void PaintMark(int row, int line);

  Toolkit& tk_;
  const TextBuffer& text_;
  const Rect frame_;
  const BoxLook look_;
  const int top_, bottom_, leftCol_, rightCol_;  // the text area
  const int width_;                              // the window, frame included
  const Brackets brackets_;
  const int titleAttr_;
  const int cursorStart_, cursorEnd_, insertCursorStart_, insertCursorEnd_;

  int row_, screenCol_;  // the cursor's cell
  int hoffset_ = 1;      // the column shown first
  int topShown_ = 1, drawnTop_ = 0;
  bool redrawAll_ = true;
  int shownLine_ = -1, shownCol_ = -1, shownUsed_ = -1;  // what the status line shows
  bool shownInsert_ = false;
  const LinePainter* painter_;
  bool live_ = false;
  LookCache looks_;
  int titleEnd_ = 0;       // the column after the title's bracket; 0: no title
  int shownUnsaved_ = -1;  // what the mark shows: -1 nothing yet
  int shownWidth_ = -2;    // what the shown-width field shows
  bool shownTooWide_ = false;
  std::optional<TextPos> mark_;
  const TextAttribute markAttr_;
};

}  // namespace quirno::editor_internal
