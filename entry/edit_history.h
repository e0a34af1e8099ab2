// The undo history of one text: the steps that led to it, the steps undone,
// and the text itself as the last step left it. It outlives an edit, so that
// the editor opened again on the same text goes on with it.
//
// The history writes no buffer and the buffer keeps no step: the buffer hands
// its lines to Record when a step is complete, and after Undo or Redo takes
// the history's Text back as its own.
#pragma once

#include <compare>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quirno {

// A place in the text: a line, and a column in it (it may lie beyond the line's end).
struct TextPos {
  int line = 1, col = 1;
  friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

class EditHistory {
 public:
  static constexpr std::size_t kMaxSteps = 1000;  // beyond it the oldest step goes

  void Clear() { *this = EditHistory{}; }
  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }
  // The memory the steps take, with their bookkeeping.
  std::size_t Bytes() const;

  // The text as the last step (or Undo, Redo) left it: lines[1..N] with their
  // marks, lines[0] unused; empty before Start. Used: the lines in use.
  const std::vector<std::string>& Text() const { return text_; }
  int Used() const { return used_; }

  // A text as the editor opens it, with no steps: where undo stops.
  void Start(const std::vector<std::string>& lines, int used);
  // The change from Text() to `lines` as a step of its own, with the cursor
  // where it was made and where it left it. With the bytes unchanged no step
  // is made: the last step only takes the lines in use along (the cursor may
  // have gone below the text).
  void Record(const std::vector<std::string>& lines, int used, TextPos before, TextPos after);
  // The last step taken back in Text(), or done again: where its cursor goes;
  // nothing without a step to undo (redo).
  std::optional<TextPos> Undo();
  std::optional<TextPos> Redo();

 private:
  // What one step changed, both ways: the lines 1..N as one stream of bytes
  // (marks included) and the list of their lengths, each as the part that
  // differs. Line boundaries move without the bytes, so a paragraph wrapped
  // again costs its changed characters and lengths, not its lines.
  struct Change {
    std::size_t at = 0;  // first byte that differs
    std::string before, after;
    std::size_t line = 0;                     // first length that differs (0 for line 1)
    std::string lengthsBefore, lengthsAfter;  // each length in 7-bit groups, low first
    int usedBefore = 0, usedAfter = 0;
  };
  struct Step {
    Change change;
    TextPos before, after;  // the cursor where the change was made and where it left it
  };

  void Apply(const Change& c, bool forward);

  std::deque<Step> undo_, redo_;
  std::vector<std::string> text_;  // empty: no text yet
  int used_ = 0;
};

}  // namespace quirno
