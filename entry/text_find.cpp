// The body editor's text: finding and replacing text, inserting text whole, and moving whole lines.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry/text_buffer.h"

namespace quirno {
namespace {

constexpr char kMark = TextBuffer::kMark;

bool HasMark(const std::string& s) { return !s.empty() && s.back() == kMark; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool HasUpper(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

// The lines in use as one stream, folded to lower case when `fold`; `start`
// gets where each line begins in it (and, at used_ + 1, the stream's end).
std::string TextBuffer::Stream(bool fold, std::vector<std::size_t>& start) const {
  std::string stream;
  start.assign(static_cast<std::size_t>(used_) + 2, 0);
  std::size_t size = 0;
  for (int i = 1; i <= used_; ++i) size += Text(i).size();
  stream.reserve(size);
  for (int i = 1; i <= used_; ++i) {
    start[static_cast<std::size_t>(i)] = stream.size();
    stream += Text(i);
  }
  start[static_cast<std::size_t>(used_) + 1] = stream.size();
  for (char& c : stream) {
    if (c == kMark) {
      c = '\r';
    } else if (fold) {
      c = Lower(c);
    }
  }
  return stream;
}

int TextBuffer::CountMatches(std::string_view what) const {
  if (what.empty() || what.find('\r') != std::string_view::npos) return 0;
  const bool fold = !HasUpper(what);
  std::string needle(what);
  if (fold) std::transform(needle.begin(), needle.end(), needle.begin(), Lower);
  std::vector<std::size_t> start;
  const std::string stream = Stream(fold, start);
  int n = 0;
  for (std::size_t at = stream.find(needle); at != std::string::npos; at = stream.find(needle, at + needle.size())) ++n;
  return n;
}

// The lines in use as one stream, soft line ends joining their lines and each
// hard return a CR, so that a match never runs from one paragraph into the next.
std::optional<TextMatch> TextBuffer::Find(std::string_view what, TextPos from) const {
  if (what.empty() || used_ == 0 || what.find('\r') != std::string_view::npos) return std::nullopt;
  const bool fold = !HasUpper(what);
  std::string needle(what);
  if (fold) std::transform(needle.begin(), needle.end(), needle.begin(), Lower);
  std::vector<std::size_t> start;
  const std::string stream = Stream(fold, start);
  std::size_t offset = stream.size();
  if (from.line >= 1 && from.line <= used_) {
    const std::size_t line = start[static_cast<std::size_t>(from.line)];
    const std::size_t next = start[static_cast<std::size_t>(from.line) + 1];
    offset = std::min(line + static_cast<std::size_t>(std::max(from.col - 1, 0)), next);
  }
  std::size_t at = stream.find(needle, offset);
  if (at == std::string::npos) at = stream.find(needle);
  if (at == std::string::npos) return std::nullopt;
  // The place of the character at a stream offset.
  auto place = [&start, this](std::size_t p) {
    const auto it = std::upper_bound(start.begin() + 1, start.begin() + used_ + 1, p);
    const int line = static_cast<int>(it - start.begin()) - 1;
    return TextPos{line, static_cast<int>(p - start[static_cast<std::size_t>(line)]) + 1};
  };
  TextPos to = place(at + needle.size() - 1);
  ++to.col;
  return TextMatch{place(at), to};
}

// Runs an edit and takes it back whole when it reports that not all of it fitted.
template <typename F>
bool TextBuffer::AllOrNothing(F edit) {
  std::vector<std::string> before = lines_;
  const int used = used_, line = cur_, col = col_;
  const std::size_t moves = effects_.lineMoves.size();
  const int signals = effects_.signals;
  if (edit() && !refused_) return true;
  const bool full = std::exchange(refused_, false);  // pushed past line N: taken back here, said once
  lines_ = std::move(before);
  used_ = used;
  cur_ = line;
  col_ = col;
  rewrap_ = false;
  effects_.lineMoves.resize(moves);
  MarkDirty(1, n_);
  effects_.signals = signals + 1;  // one error signal for the refusal, whatever the edit sounded
  if (full) effects_.full = true;
  return false;
}

bool TextBuffer::Replace(TextPos a, TextPos b, std::string_view with) {
  const Edit edit(*this, Kind::kOther);
  if (b < a) std::swap(a, b);
  a = Clamped(a);
  b = Clamped(b);
  const bool plain = std::none_of(with.begin(), with.end(), [](char c) { return c == '\r' || c == '\t'; });
  if (a.line == b.line && plain) {
    // Within one line: the text changes in place and word wrap runs once, as
    // for a typed word; only a line pushed out of line N refuses it.
    return AllOrNothing([&] {
      const int signals = effects_.signals;
      std::string typed(with);
      for (char& c : typed) c = Typed(c);  // a code 255 is a blank, never a hard return
      std::string s = L(a.line);
      s.replace(static_cast<std::size_t>(a.col - 1), static_cast<std::size_t>(b.col - a.col), typed);
      Set(a.line, std::move(s));
      GoTo({a.line, a.col + static_cast<int>(with.size())});
      Wrap();
      return effects_.signals == signals;
    });
  }
  return AllOrNothing([&] {
    Remove(a, b, true);
    return with.empty() || Paste(with);
  });
}

bool TextBuffer::InsertWhole(std::string_view text) {
  const Edit edit(*this, Kind::kPaste);
  return AllOrNothing([&] { return Paste(text); });
}

// Each line moved, the line it passes and the line above them end their
// paragraphs, so that no word wrap later pulls one moved line into another.
bool TextBuffer::MoveLines(int from, int to, int by) {
  const Edit edit(*this, Kind::kMoveLines);
  if (from > to) std::swap(from, to);
  if (from < 1 || to > used_ || (by < 0 && from == 1) || (by > 0 && to == used_) || by == 0) {
    Signal();
    return false;
  }
  by = by < 0 ? -1 : 1;
  const int first = by < 0 ? from - 1 : from, last = by < 0 ? to : to + 1;
  for (int i = std::max(1, first - 1); i <= last; ++i) {
    if (!HasMark(L(i))) L(i).push_back(kMark);
  }
  const auto begin = lines_.begin();
  if (by < 0) {
    std::rotate(begin + first, begin + from, begin + to + 1);
  } else {
    std::rotate(begin + from, begin + to + 1, begin + last + 1);
  }
  MarkDirty(std::max(1, first - 1), last);
  cur_ += by;
  LineMove(by);
  rewrap_ = false;
  return true;
}

}  // namespace quirno
