// The body editor's undo history: each step recorded as the part of the text it changed, and undone or done again.
#include "entry/edit_history.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/text_buffer.h"  // the hard-return mark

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

void EditHistory::Start(const std::vector<std::string>& lines, int used) {
  undo_.clear();
  redo_.clear();
  text_ = lines;
  used_ = used;
}

void EditHistory::Record(const std::vector<std::string>& lines, int used, TextPos before, TextPos after) {
  std::string bytesBefore, bytesAfter;
  std::vector<std::uint32_t> lengthsBefore, lengthsAfter;
  Flatten(text_, bytesBefore, lengthsBefore);
  Flatten(lines, bytesAfter, lengthsAfter);
  Change c;
  std::size_t lenA = 0, lenB = 0;
  Differ(bytesBefore, bytesAfter, c.at, lenA, lenB);
  c.before = bytesBefore.substr(c.at, lenA);
  c.after = bytesAfter.substr(c.at, lenB);
  Differ(lengthsBefore, lengthsAfter, c.line, lenA, lenB);
  c.lengthsBefore = Packed(lengthsBefore, c.line, lenA);
  c.lengthsAfter = Packed(lengthsAfter, c.line, lenB);
  c.usedBefore = used_;
  c.usedAfter = used;
  if (c.before.empty() && c.after.empty() && c.lengthsBefore.empty() && c.lengthsAfter.empty()) {
    // Only the cursor moved, perhaps below the text (the lines in use follow
    // it): the last step leaves them so, the text as opened does not.
    if (!undo_.empty()) {
      undo_.back().change.usedAfter = used;
      used_ = used;
    }
    return;
  }
  used_ = used;
  undo_.push_back({std::move(c), before, after});
  if (undo_.size() > kMaxSteps) undo_.pop_front();
  redo_.clear();
  // Assigning into the same strings keeps their memory.
  for (std::size_t i = 0; i < lines.size(); ++i) text_[i].assign(lines[i]);
}

// Puts a step's change into the text, forward (redo) or back (undo): the one
// way a step is applied, so undoing and redoing are each other's inverse.
void EditHistory::Apply(const Change& c, bool forward) {
  std::string bytes;
  std::vector<std::uint32_t> lengths;
  Flatten(text_, bytes, lengths);
  const std::string& from = forward ? c.before : c.after;
  const std::string& to = forward ? c.after : c.before;
  bytes.replace(c.at, from.size(), to);
  const std::vector<std::uint32_t> lengthsFrom = Unpacked(forward ? c.lengthsBefore : c.lengthsAfter);
  const std::vector<std::uint32_t> lengthsTo = Unpacked(forward ? c.lengthsAfter : c.lengthsBefore);
  const auto first = lengths.begin() + static_cast<std::ptrdiff_t>(c.line);
  lengths.insert(lengths.erase(first, first + static_cast<std::ptrdiff_t>(lengthsFrom.size())), lengthsTo.begin(),
                 lengthsTo.end());
  std::size_t pos = 0;
  for (std::size_t i = 1; i < text_.size(); ++i) {
    const std::size_t k = i - 1;
    if (k >= lengths.size()) {
      text_[i].assign(kMarkLine);
      continue;
    }
    text_[i].assign(bytes, pos, lengths[k]);
    pos += lengths[k];
  }
  used_ = forward ? c.usedAfter : c.usedBefore;
}

std::optional<TextPos> EditHistory::Undo() {
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  Apply(step.change, false);
  const TextPos at = step.before;
  redo_.push_back(std::move(step));
  return at;
}

std::optional<TextPos> EditHistory::Redo() {
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  Apply(step.change, true);
  const TextPos at = step.after;
  undo_.push_back(std::move(step));
  return at;
}

}  // namespace quirno
