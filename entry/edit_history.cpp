// The body editor's undo history: each edit recorded as a step of its own, and a step undone or done again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/text_buffer.h"

namespace quirno {
namespace {

const std::string kMarkLine(1, TextBuffer::kMark);

// Lines 1..N as one stream of bytes and the list of their lengths, up to the
// last line that is not empty: the empty ones after it are no part of a
// change, so a line opened or deleted costs that line, not the lines below.
void Flatten(const std::vector<std::string>& lines, std::string& bytes, std::vector<std::uint32_t>& lengths) {
  bytes.clear();
  lengths.clear();
  std::size_t last = lines.size() - 1;
  while (last >= 1 && lines[last] == kMarkLine) --last;
  for (std::size_t i = 1; i <= last; ++i) {
    bytes += lines[i];
    lengths.push_back(static_cast<std::uint32_t>(lines[i].size()));
  }
}

// The part of `b` that differs from `a`: its start, and how much of each lies
// between the common beginning and the common end.
template <typename Seq>
void Differ(const Seq& a, const Seq& b, std::size_t& at, std::size_t& lenA, std::size_t& lenB) {
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t p = 0;
  while (p < shorter && a[p] == b[p]) ++p;
  std::size_t q = 0;
  while (q < shorter - p && a[a.size() - 1 - q] == b[b.size() - 1 - q]) ++q;
  at = p;
  lenA = a.size() - p - q;
  lenB = b.size() - p - q;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Line lengths as a step keeps them: 7 bits a byte, the high bit says more follow.
std::string Packed(const std::vector<std::uint32_t>& lengths, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) {
    std::uint32_t v = lengths[i];
    while (v >= 0x80) {
      out.push_back(static_cast<char>(0x80 | (v & 0x7f)));
      v >>= 7;
    }
    out.push_back(static_cast<char>(v));
  }
  return out;
}

std::vector<std::uint32_t> Unpacked(const std::string& packed) {
  std::vector<std::uint32_t> out;
  std::uint32_t v = 0;
  int shift = 0;
  for (const char ch : packed) {
    const auto b = static_cast<unsigned char>(ch);
    v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
    shift += 7;
    if (!(b & 0x80)) {
      out.push_back(v);
      v = 0;
      shift = 0;
    }
  }
  return out;
}

std::size_t HeapBytes(const std::string& s) { return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0; }

}  // namespace

bool EditHistory::Holds(const std::vector<std::string>& lines, bool lineOutput) const {
  if (text_.empty() || text_.size() != lines.size()) return false;
  std::vector<std::string> out(lines.size());
  TextBuffer::HandBack(text_, used_, lineOutput, out);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (TrimRight(out[i]) != TrimRight(lines[i])) return false;
  }
  return true;
}

std::size_t EditHistory::Bytes() const {
  std::size_t bytes = 0;
  for (const std::deque<Step>* steps : {&undo_, &redo_}) {
    for (const Step& step : *steps) {
      const Change& c = step.change;
      bytes += sizeof(Step) + HeapBytes(c.before) + HeapBytes(c.after) + HeapBytes(c.lengthsBefore) +
               HeapBytes(c.lengthsAfter);
    }
  }
  return bytes;
}

// Ends the step being made unless this edit goes on with it: typed
// characters up to the next word, Backspaces, Dels, and the typing or paste
// after a marked text that made room for it.
void TextBuffer::Begin(Kind kind, char typed) {
  const bool sameRun =
      open_ == kind && (kind == Kind::kBackspace || kind == Kind::kDelete || kind == Kind::kMoveLines ||
                        (kind == Kind::kTyping && !(lastTyped_ == ' ' && typed != ' ')));
  const bool afterReplace = open_ == Kind::kReplace && (kind == Kind::kTyping || kind == Kind::kPaste);
  if (!sameRun && !afterReplace) Commit(false);
  if (open_ == Kind::kNone) stepCursor_ = {cur_, col_};
  open_ = kind;
  lastTyped_ = typed;
}

// Makes the changes since the last step a step of their own. Changes made
// without an edit (End on an empty line leaves a blank) wait for the next
// edit's step, unless `force`: every change must be in a step, or the
// history would not lead back to the text it started from.
void TextBuffer::Commit(bool force) {
  if (open_ == Kind::kNone && !force) return;
  if (open_ == Kind::kNone) stepCursor_ = {cur_, col_};
  open_ = Kind::kNone;
  EditHistory& h = history_;
  std::string before, after;
  std::vector<std::uint32_t> lengthsBefore, lengthsAfter;
  Flatten(h.text_, before, lengthsBefore);
  Flatten(lines_, after, lengthsAfter);
  EditHistory::Change c;
  std::size_t lenA = 0, lenB = 0;
  Differ(before, after, c.at, lenA, lenB);
  c.before = before.substr(c.at, lenA);
  c.after = after.substr(c.at, lenB);
  Differ(lengthsBefore, lengthsAfter, c.line, lenA, lenB);
  c.lengthsBefore = Packed(lengthsBefore, c.line, lenA);
  c.lengthsAfter = Packed(lengthsAfter, c.line, lenB);
  c.usedBefore = h.used_;
  c.usedAfter = used_;
  if (c.before.empty() && c.after.empty() && c.lengthsBefore.empty() && c.lengthsAfter.empty()) {
    // Only the cursor moved, perhaps below the text (the lines in use follow
    // it): the last step leaves them so, the text as opened does not.
    if (!h.undo_.empty()) {
      h.undo_.back().change.usedAfter = used_;
      h.used_ = used_;
    }
    return;
  }
  h.used_ = used_;
  h.undo_.push_back({std::move(c), stepCursor_, {cur_, col_}});
  if (h.undo_.size() > EditHistory::kMaxSteps) h.undo_.pop_front();
  h.redo_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) h.text_[i].assign(lines_[i]);
}

void TextBuffer::EndStep() { Commit(true); }

// Puts a step's change into the text, forward (redo) or back (undo): the one
// way a step is applied, so undoing and redoing are each other's inverse.
void TextBuffer::Apply(const EditHistory::Change& c, bool forward) {
  std::string bytes;
  std::vector<std::uint32_t> lengths;
  Flatten(lines_, bytes, lengths);
  const std::string& from = forward ? c.before : c.after;
  const std::string& to = forward ? c.after : c.before;
  bytes.replace(c.at, from.size(), to);
  const std::vector<std::uint32_t> lengthsFrom = Unpacked(forward ? c.lengthsBefore : c.lengthsAfter);
  const std::vector<std::uint32_t> lengthsTo = Unpacked(forward ? c.lengthsAfter : c.lengthsBefore);
  const auto first = lengths.begin() + static_cast<std::ptrdiff_t>(c.line);
  lengths.insert(lengths.erase(first, first + static_cast<std::ptrdiff_t>(lengthsFrom.size())), lengthsTo.begin(),
                 lengthsTo.end());
  std::size_t pos = 0;
  for (int i = 1; i <= n_; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (k >= lengths.size()) {
      L(i).assign(kMarkLine);
      continue;
    }
    L(i).assign(bytes, pos, lengths[k]);
    pos += lengths[k];
  }
  used_ = forward ? c.usedAfter : c.usedBefore;
  history_.used_ = used_;
  for (std::size_t i = 0; i < lines_.size(); ++i) history_.text_[i].assign(lines_[i]);
  MarkDirty(1, n_);
}

// The cursor to a step's place; the window follows it there.
void TextBuffer::GoTo(TextPos p) {
  if (p.line != cur_) Step(p.line - cur_);
  cur_ = p.line;
  col_ = p.col;
  rewrap_ = pendingDelete_ = false;
}

void TextBuffer::Undo() {
  Commit(true);
  EditHistory& h = history_;
  if (h.undo_.empty()) return Signal();
  EditHistory::Step step = std::move(h.undo_.back());
  h.undo_.pop_back();
  Apply(step.change, false);
  GoTo(step.before);
  h.redo_.push_back(std::move(step));
}

void TextBuffer::Redo() {
  Commit(true);  // a change of its own since the undo has ended the redo history
  EditHistory& h = history_;
  if (h.redo_.empty()) return Signal();
  EditHistory::Step step = std::move(h.redo_.back());
  h.redo_.pop_back();
  Apply(step.change, true);
  GoTo(step.after);
  h.undo_.push_back(std::move(step));
}

}  // namespace quirno
