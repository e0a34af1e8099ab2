// The body editor's text: lines with hard-return marks, word wrap, and the edits its keys make; the
// edits are gathered into steps here, and edit_history.cpp records and applies them.
#include "entry/text_buffer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace quirno {
namespace {

constexpr char kMark = TextBuffer::kMark;
constexpr std::string_view kDelimiters = "(){}[];:?.,<> +=-*&^%!";
const std::string kMarkLine(1, kMark);

bool IsBreak(char c) { return c == ' ' || c == '-'; }
bool IsDelimiter(char c) { return kDelimiters.find(c) != std::string_view::npos; }
bool HasMark(const std::string& s) { return !s.empty() && s.back() == kMark; }
int Len(const std::string& s) { return static_cast<int>(s.size()); }
int TextLength(const std::string& s) { return Len(s) - (HasMark(s) ? 1 : 0); }
bool IsEmptyLine(const std::string& s) { return TextLength(s) == 0; }
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
std::size_t At(int col) { return static_cast<std::size_t>(col - 1); }  // a 1-based column as an index

// The line padded with blanks so that its last character (the mark, if it has
// one) sits at column `col`.
std::string Padded(std::string s, int col) {
  if (HasMark(s)) {
    s.pop_back();
    if (Len(s) < col - 1) s.resize(At(col), ' ');
    s.push_back(kMark);
  } else if (Len(s) < col) {
    s.resize(static_cast<std::size_t>(col), ' ');
  }
  return s;
}

}  // namespace

TextBuffer::TextBuffer(const std::vector<std::string>& lines, const TextOptions& options, EditHistory* history)
    : n_(static_cast<int>(lines.size()) - 1),
      wrap_(options.wrapWidth),
      lineOutput_(options.lineOutput),
      tabWidth_(std::max(1, options.tabWidth)),
      shown_(options.shownWidth),
      insert_(options.insert),
      history_(history != nullptr ? *history : own_) {
  dirty_.assign(static_cast<std::size_t>(n_ + 1), false);
  if (HistoryHolds(lines)) {
    lines_ = history_.Text();
    used_ = history_.Used();
    return;
  }
  history_.Clear();
  lines_.assign(static_cast<std::size_t>(n_ + 1), std::string());
  for (int i = 1; i <= n_; ++i) {
    if (!lines[static_cast<std::size_t>(i)].empty()) used_ = i;
    L(i) = lines[static_cast<std::size_t>(i)] + kMark;
  }
  entryRun_ = true;
  Wrap();
  entryRun_ = false;
  history_.Start(lines_, used_);  // the text as opened: where undo stops
}

// Whether the history's text is these lines as the editor handed them back (trailing blanks aside).
bool TextBuffer::HistoryHolds(const std::vector<std::string>& lines) const {
  const std::vector<std::string>& text = history_.Text();
  if (text.empty() || text.size() != lines.size()) return false;
  std::vector<std::string> out(lines.size());
  HandBack(text, history_.Used(), lineOutput_, out);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (TrimRight(out[i]) != TrimRight(lines[i])) return false;
  }
  return true;
}

void TextBuffer::ForgetChanges() {
  if (!anyDirty_) return;
  std::fill(dirty_.begin(), dirty_.end(), false);
  anyDirty_ = false;
}

TextEffects TextBuffer::TakeEffects() {
  keptMoves_ = std::string::npos;  // the window has followed the moves told so far
  return std::exchange(effects_, TextEffects{});
}

// --- an edit as a whole

// Typing or a paste in place of a marked text goes with the removal: refused, it brings the text back.
void TextBuffer::Open(Kind kind, char typed) {
  const bool replacing =
      open_ == Kind::kReplace && (kind == Kind::kTyping || kind == Kind::kPaste || kind == Kind::kNone);
  if (!replacing) Keep();
  if (kind != Kind::kNone) Begin(kind, typed);
}

void TextBuffer::Close() {
  if (rewrap_) Wrap();
  if (!refused_) return;
  Restore();
  AtLimit();
}

// Assigning into the same strings keeps their memory: a copy, no allocation.
void TextBuffer::Keep() {
  kept_.resize(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) kept_[i].assign(lines_[i]);
  keptUsed_ = used_;
  keptCursor_ = {cur_, col_};
  keptMoves_ = effects_.lineMoves.size();
  refused_ = false;
}

void TextBuffer::Restore() {
  for (int i = 1; i <= n_; ++i) {
    if (L(i) != kept_[static_cast<std::size_t>(i)]) Set(i, kept_[static_cast<std::size_t>(i)]);
  }
  used_ = keptUsed_;
  // Moves the window has not seen yet are forgotten; one it has seen is made good.
  if (keptMoves_ == std::string::npos) {
    if (cur_ != keptCursor_.line) LineMove(keptCursor_.line - cur_);
  } else {
    effects_.lineMoves.resize(std::min(keptMoves_, effects_.lineMoves.size()));
  }
  cur_ = keptCursor_.line;
  col_ = keptCursor_.col;
  rewrap_ = pendingDelete_ = refused_ = false;
}

// --- undo and redo: the edits gathered into steps, which the history records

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

// Hands the changes since the last step to the history as a step of their
// own. Changes made without an edit (End on an empty line leaves a blank)
// wait for the next edit's step, unless `force`: every change must be in a
// step, or the history would not lead back to the text it started from.
void TextBuffer::Commit(bool force) {
  if (open_ == Kind::kNone && !force) return;
  if (open_ == Kind::kNone) stepCursor_ = {cur_, col_};
  open_ = Kind::kNone;
  history_.Record(lines_, used_, stepCursor_, {cur_, col_});
}

void TextBuffer::EndStep() { Commit(true); }

// The text as the history's Undo or Redo left it (assigning into the same strings keeps their memory).
void TextBuffer::TakeHistoryText() {
  const std::vector<std::string>& text = history_.Text();
  for (int i = 1; i <= n_; ++i) L(i).assign(text[static_cast<std::size_t>(i)]);
  used_ = history_.Used();
  MarkDirty(1, n_);
}

// The cursor to a step's place; the window follows it there.
void TextBuffer::GoTo(TextPos p) {
  if (p.line != cur_) LineMove(p.line - cur_);
  cur_ = p.line;
  col_ = p.col;
  rewrap_ = pendingDelete_ = false;
}

void TextBuffer::Undo() {
  Commit(true);
  const std::optional<TextPos> at = history_.Undo();
  if (!at) return Signal();
  TakeHistoryText();
  GoTo(*at);
}

void TextBuffer::Redo() {
  Commit(true);  // a change of its own since the undo has ended the redo history
  const std::optional<TextPos> at = history_.Redo();
  if (!at) return Signal();
  TakeHistoryText();
  GoTo(*at);
}

// --- the lines; every change marks the lines whose rows must be redrawn

void TextBuffer::MarkDirty(int from, int to) {
  for (int i = std::max(from, 1); i <= std::min(to, n_); ++i) dirty_[static_cast<std::size_t>(i)] = true;
  anyDirty_ = true;
}

void TextBuffer::Set(int i, std::string s) {
  L(i) = std::move(s);
  MarkDirty(i, i);
}

// Opens line k holding s; later lines move down and line N drops out. An
// edit that drops text so is refused; as the editor opens it is only told.
void TextBuffer::InsertLine(int k, std::string s) {
  if (TextLength(L(n_)) > 0) {
    if (entryRun_) {
      Signal();
    } else {
      Refuse();
    }
  }
  for (int j = n_; j > k; --j) L(j) = std::move(L(j - 1));
  L(k) = std::move(s);
  used_ = std::min(n_, std::max(used_ + 1, k));
  MarkDirty(k, used_);  // rows below the text stay blank
}

// Removes line k; later lines move up and an empty line comes in at the end.
void TextBuffer::RemoveLine(int k) {
  for (int j = k; j < n_; ++j) L(j) = std::move(L(j + 1));
  L(n_) = kMarkLine;
  MarkDirty(k, std::max(k, used_));
  if (k <= used_) --used_;
}

// Puts s in front of line k; an empty line is replaced and keeps its hard return.
void TextBuffer::Prepend(int k, const std::string& s) {
  if (IsEmptyLine(L(k))) {
    Set(k, HasMark(s) ? s : s + kMark);
  } else {
    Set(k, s + L(k));
  }
  if (k > used_) used_ = k;
}

// --- the cursor

void TextBuffer::MoveTo(int line, int col) {
  Moved();
  cur_ = line;
  col_ = col;
}

void TextBuffer::Up() {
  Moved();
  if (cur_ > 1) {
    --cur_;
    LineMove(-1);
  } else {
    Signal();
  }
}

// One line down, into the empty lines below the text too (the count follows).
void TextBuffer::DownOne() {
  if (cur_ < n_) {
    ++cur_;
    if (cur_ > used_) {
      used_ = cur_;
      MarkDirty(cur_, cur_);
    }
    LineMove(1);
  } else {
    Signal();
  }
}

// Column 1 of the next line; line N has none, and the cursor stays where it is.
void TextBuffer::NextLineStart() {
  if (cur_ >= n_) return AtLimit();
  col_ = 1;
  DownOne();
}

void TextBuffer::Down() {
  Moved();
  if (cur_ < used_) {
    DownOne();
  } else {
    Signal();
  }
}

void TextBuffer::Left() {
  Moved();
  if (col_ > 1) {
    --col_;
  } else if (cur_ > 1) {
    Up();
    End();
    if (wrap_ == 0) effects_.wholeWindow = true;
  } else {
    Signal();
  }
}

void TextBuffer::Right() {
  Moved();
  if (wrap_ == 0 || (col_ < wrap_ && col_ < Len(L(cur_)))) {
    ++col_;
  } else if (cur_ < used_) {
    col_ = 1;
    DownOne();
  } else {
    Signal();
  }
}

void TextBuffer::WordLeft() {
  Moved();
  if (col_ == 1) {
    if (cur_ == 1) return Signal();
    do {
      Up();
    } while (Len(L(cur_)) <= 1 && cur_ > 1);
    col_ = std::max(1, Len(L(cur_)));
  }
  const std::string& s = L(cur_);
  int pos = std::min(col_, Len(s)) - 1;  // the character before the cursor
  while (pos >= 1 && s[At(pos)] == ' ') --pos;
  while (pos >= 1 && s[At(pos)] != ' ') --pos;
  col_ = pos + 1;
}

void TextBuffer::WordRight() {
  Moved();
  const std::string& s = L(cur_);
  const std::size_t blank = col_ <= Len(s) ? s.find(' ', At(col_)) : std::string::npos;
  if (blank != std::string::npos) {
    const std::size_t word = s.find_first_not_of(' ', blank);
    if (word != std::string::npos) {
      col_ = static_cast<int>(word) + 1;
      return;
    }
  }
  col_ = 1;
  DownOne();
}

// Column 1, or a window's width back when the view is scrolled sideways.
void TextBuffer::Home() {
  Moved();
  if (col_ > shown_) {
    col_ -= shown_ - 1;
  } else {
    col_ = 1;
  }
}

void TextBuffer::End() {
  Moved();
  const std::string& s = L(cur_);
  if (Len(s) <= 1) {
    col_ = 1;
    if (s == kMarkLine && cur_ <= used_) Set(cur_, std::string(" ") + kMark);
    return;
  }
  const int before = col_;
  col_ = lineOutput_ ? TextLength(s) + 1 : std::min(Len(s), shown_);
  if (before >= shown_) {
    if (Len(s) > before + shown_ + 2) {
      col_ = before + shown_;
    } else {
      col_ = Len(s);
      if (wrap_ > 0) col_ = std::min(col_, wrap_);
    }
  }
}

// --- typing

bool TextBuffer::StartTyping() {
  if (used_ == 0) {
    used_ = 1;
    MarkDirty(1, 1);
  }
  // Line N has no line below to wrap into: nothing goes in past the wrap
  // width, and insert mode makes no room on a full line.
  const bool full = wrap_ > 0 && cur_ == n_ && (col_ > wrap_ || (insert_ && Len(L(cur_)) >= wrap_));
  if (cur_ <= used_ && !full) return true;
  if (depth_ == 0 && open_ == Kind::kReplace) Restore();  // the marked text it was to replace comes back
  if (full) AtLimit();
  return false;
}

bool TextBuffer::Put(char c) {
  const Edit edit(*this, Kind::kTyping, c);
  std::string s = L(cur_);
  // On a soft line's last character insert mode still inserts; only the mark is typed over.
  const bool before = col_ < Len(s) || (col_ == Len(s) && !HasMark(s));
  if (insert_ && before) {
    s.insert(At(col_), 1, c);
  } else {
    s = Padded(std::move(s), col_);
    const bool wasMark = s[At(col_)] == kMark;
    s[At(col_)] = c;
    if (wasMark) s.push_back(kMark);
  }
  Set(cur_, std::move(s));
  // Word wrap follows the place after the character, where the typing goes on:
  // a typed blank that becomes the break stays on its line, the cursor goes
  // in front of the text wrapped to the next one.
  ++col_;
  typing_ = true;
  Wrap();
  typing_ = false;
  return !refused_;
}

void TextBuffer::MovePastTyped() {
  const Edit more(*this, Kind::kNone);
  if (wrap_ == 0 || col_ <= wrap_) return;
  if (cur_ < n_) {
    col_ = 1;
    DownOne();
  } else {
    // Line N has no line below: the cursor stays on its last column, where
    // the next character in overwrite mode replaces this one.
    col_ = wrap_;
    AtLimit();
  }
}

// --- edits

void TextBuffer::Enter() {
  if (!insert_) {
    Moved();
    col_ = 1;
    return DownOne();
  }
  const Edit edit(*this, Kind::kOther);
  if (used_ >= n_) return AtLimit();
  if (cur_ > used_) {  // nothing to split below the text
    col_ = 1;
    return DownOne();
  }
  const std::string s = Padded(L(cur_), col_);
  const std::string tail = s.substr(At(col_));
  Set(cur_, s.substr(0, At(col_)) + kMark);
  if (!HasMark(tail)) {
    Prepend(cur_ + 1, tail);
    rewrap_ = true;
  } else {
    InsertLine(cur_ + 1, tail);
  }
  col_ = 1;
  DownOne();
}

void TextBuffer::Backspace() {
  const Edit edit(*this, Kind::kBackspace);
  if (col_ > 1) {
    --col_;
    pendingDelete_ = fromBackspace_ = true;
  } else if (cur_ > 1) {
    if (IsEmptyLine(L(cur_ - 1))) {
      RemoveLine(cur_ - 1);
      --cur_;
      LineMove(-1);
    } else {
      Up();
      col_ = Len(L(cur_));
      pendingDelete_ = fromBackspace_ = true;
    }
  } else {
    Signal();
  }
}

void TextBuffer::CompleteBackspace() {
  const Edit more(*this, Kind::kNone);
  DeleteAtCursor();
}

bool TextBuffer::SettleNext() {
  if (!pendingDelete_) return false;
  CompleteBackspace();
  Settle();
  return true;
}

void TextBuffer::Tab() {
  const Edit edit(*this, Kind::kOther);
  int step = tabWidth_ - (col_ % tabWidth_) + 1;
  while (step > tabWidth_) step -= tabWidth_;
  if (insert_ && cur_ <= used_) {
    std::string s = Padded(L(cur_), col_);
    // Line N has no line below to wrap into: blanks that would push text off it are refused.
    if (wrap_ > 0 && cur_ == n_ && Len(s) + step > wrap_) return AtLimit();
    s.insert(At(col_), static_cast<std::size_t>(step), ' ');
    Set(cur_, std::move(s));
  }
  col_ += step;
  if (wrap_ > 0 && col_ >= wrap_) NextLineStart();
  rewrap_ = true;
}

void TextBuffer::Delete() {
  const Edit edit(*this, Kind::kDelete);
  fromBackspace_ = false;
  DeleteAtCursor();
}

// Del, and the second half of Backspace.
void TextBuffer::DeleteAtCursor() {
  pendingDelete_ = false;
  std::string s = L(cur_);
  if (col_ >= Len(s)) return DeleteAtLineEnd(std::move(s));
  s.erase(At(col_), 1);
  if (IsEmptyLine(s)) {
    const bool last = cur_ == used_;
    if (last) {
      Set(cur_, kMarkLine);
      --used_;
    } else {
      RemoveLine(cur_);
    }
    if (last || fromBackspace_) {
      if (cur_ > 1) {
        Up();
        if (!HasMark(L(cur_))) Set(cur_, L(cur_) + kMark);
        End();
      } else {
        Signal();
      }
    }
  } else {
    Set(cur_, std::move(s));
  }
  rewrap_ = true;
}

// On or past the line's last character: an empty line goes, otherwise the next line joins it.
void TextBuffer::DeleteAtLineEnd(std::string s) {
  if (cur_ >= used_) return Signal();
  if (IsEmptyLine(s)) {
    RemoveLine(cur_);
    col_ = 1;
    return;
  }
  s = Padded(std::move(s), col_);
  s.erase(At(col_), 1);
  Set(cur_, s + L(cur_ + 1));
  RemoveLine(cur_ + 1);
  rewrap_ = true;
}

// Ctrl+N.
void TextBuffer::OpenLine() {
  const Edit edit(*this, Kind::kOther);
  if (cur_ > used_) return;  // below the text every line is empty already
  // With all lines in use the last one would drop out: refuse rather than lose it.
  if (TextLength(L(n_)) > 0) return AtLimit();
  InsertLine(cur_, kMarkLine);
  if (cur_ > 1 && !HasMark(L(cur_ - 1))) Set(cur_ - 1, L(cur_ - 1) + kMark);
}

// Ctrl+Y.
void TextBuffer::DeleteLine() {
  const Edit edit(*this, Kind::kOther);
  if (cur_ > used_) return Signal();
  if (cur_ < used_) return RemoveLine(cur_);
  Set(cur_, kMarkLine);
  --used_;
  MarkDirty(cur_, cur_);
  if (cur_ > 1) {
    Up();
    col_ = TextLength(L(cur_)) + 1;
  } else {
    col_ = 1;
  }
}

// Ctrl+T.
void TextBuffer::DeleteWord() {
  const Edit edit(*this, Kind::kOther);
  std::string s = L(cur_);
  const int text = TextLength(s);
  if (col_ <= text && IsDelimiter(s[At(col_)])) {
    s.erase(At(col_), 1);
  } else {
    int start = std::min(col_, text + 1);
    while (start > 1 && !IsDelimiter(s[At(start - 1)])) --start;
    int end = col_ + 1;
    while (end <= text && !IsDelimiter(s[At(end)])) ++end;
    if (end <= text) {
      if (s[At(end)] != ' ') --end;  // other delimiters stay
    } else {
      end = text;  // never the hard return
    }
    if (end >= start) s.erase(At(start), static_cast<std::size_t>(end - start + 1));
    col_ = start;
  }
  if (IsEmptyLine(s)) {
    Set(cur_, kMarkLine);
  } else {
    Set(cur_, std::move(s));
    rewrap_ = true;
  }
}

// --- pasting

// One pasted character as a key of insert mode would take it; false when refused outright.
bool TextBuffer::TypeOne(char c) {
  if (c == '\r') {
    Enter();
  } else if (c == '\t') {
    Tab();
  } else {
    if (!StartTyping()) return false;
    Put(Typed(c));
    MovePastTyped();
  }
  if (rewrap_) Wrap();
  return true;
}

bool TextBuffer::Paste(std::string_view text) {
  const Edit edit(*this, Kind::kPaste);
  const bool insert = std::exchange(insert_, true);
  const int signals = effects_.signals;
  const bool full = effects_.full;
  const std::size_t moves = effects_.lineMoves.size();
  const int from = cur_;
  // Any character refused (each one's refusal is for want of room) refuses
  // the whole paste: it never goes in in part.
  for (const char c : text) {
    if (!TypeOne(c) || effects_.signals != signals) Refuse();
    if (refused_) break;
  }
  insert_ = insert;
  effects_.signals = signals;
  effects_.full = full;
  effects_.lineMoves.resize(moves);
  if (cur_ != from) effects_.lineMoves.push_back(cur_ - from);
  return !refused_;
}

// --- word wrap

// Breaks lines longer than the wrap width and fills soft lines from the next
// line, from the line before the cursor to the end of the paragraph group (the
// next empty line); the run as the editor opens covers the whole text.
void TextBuffer::Wrap() {
  const Edit more(*this, Kind::kNone);
  rewrap_ = false;
  if (wrap_ <= 0) return;
  int start = cur_ > 1 ? cur_ - 1 : 1;
  if (IsEmptyLine(L(start))) ++start;
  for (int i = start; i <= n_ && i <= used_; ++i) {
    if (!entryRun_ && IsEmptyLine(L(i))) break;
    const int text = TextLength(L(i));
    // A cursor on the margin, or after a character typed on it, goes to the next line.
    if (text > wrap_ || (i == cur_ && col_ >= wrap_ + (typing_ ? 1 : 0))) {
      if (!BreakLine(i)) break;
    } else if (i < n_) {
      const char last = L(i).empty() ? kMark : L(i).back();
      if (last != kMark && last != ':' && last != '_') PullUp(i);
    }
  }
  used_ = std::min(used_, n_);
}

// The last blank or hyphen within the wrap width (it stays on the line), else the wrap width.
int TextBuffer::BreakPosition(const std::string& s) const {
  for (int q = std::min(wrap_, TextLength(s)); q >= 1; --q) {
    if (IsBreak(s[At(q)])) return q;
  }
  return wrap_;
}

// False when the run must end (line N was cut).
bool TextBuffer::BreakLine(int i) {
  const std::string s = L(i);
  if (i == n_) {
    // No line below: an edit that would cut text off is refused; a line that fits is only closed.
    if (TextLength(s) > wrap_) {
      if (!entryRun_) {
        Refuse();
        return false;
      }
      Signal();  // as the editor opens: the text cut off is told
    }
    Set(i, s.substr(0, static_cast<std::size_t>(std::min(TextLength(s), wrap_))) + kMark);
    return false;
  }
  const int p = BreakPosition(s);
  if (p >= Len(s)) return true;  // nothing after the break
  std::string tail = s.substr(static_cast<std::size_t>(p));
  // The cursor goes with the characters that move, never with the break that stays.
  const bool follow = i == cur_ && p < col_;
  bool keepsText = true;  // the cursor's line is still in the text
  Set(i, s.substr(0, static_cast<std::size_t>(p)));
  if (HasMark(tail)) {
    InsertLine(i + 1, kMarkLine);
    if (cur_ > i && cur_ < n_) {
      ++cur_;
      LineMove(1);
    } else if (cur_ > i) {
      // Its line was pushed out of the last line: the cursor stays there, never below the text.
      col_ = 1;
      keepsText = false;
    }
  } else if (Len(tail) > 1 && !IsBreak(tail.back())) {
    tail.push_back(' ');
  }
  if (cur_ == i + 1 && keepsText) col_ += Len(tail);  // the text under the cursor stays under it
  Prepend(i + 1, tail);
  if (follow) {
    cur_ = i + 1;
    col_ -= p;
    LineMove(1);
  }
  return true;
}

// How much of `next` fits into `room` columns: all of it, or the longest
// prefix of at most room + 1 characters that ends on a break before a word.
int TextBuffer::PullUpLength(const std::string& next, int room) const {
  if (TextLength(next) <= room) return Len(next);
  for (int k = std::min(room + 1, Len(next) - 1); k >= 1; --k) {
    if (IsBreak(next[At(k)]) && !IsBreak(next[static_cast<std::size_t>(k)])) return k;
  }
  return 0;
}

void TextBuffer::PullUp(int i) {
  const std::string s = L(i);
  const std::string next = L(i + 1);
  int room = wrap_ - Len(s) - 1;
  const bool separate = !IsBreak(s.back());
  if (separate) --room;
  if (room <= 0) return;
  int take = PullUpLength(next, room);
  if (take == 0) return;
  // Words that leave only the hard return take it with them: the paragraph
  // still ends there, and no empty line is left behind.
  if (take == Len(next) - 1 && HasMark(next)) take = Len(next);
  const std::string part = next.substr(0, static_cast<std::size_t>(take));
  const int gap = separate && part != kMarkLine ? 1 : 0;  // a lone hard return needs no blank
  Set(i, s + (gap ? " " : "") + part);
  const std::string rest = next.substr(static_cast<std::size_t>(take));
  if (rest.empty()) {
    RemoveLine(i + 1);
  } else {
    Set(i + 1, rest);
  }
  if (cur_ == i + 1) {
    if (col_ <= take || rest.empty()) {
      cur_ = i;
      col_ += Len(s) + gap;
      LineMove(-1);
    } else {
      col_ -= take;
    }
  } else if (cur_ > i + 1 && rest.empty()) {
    --cur_;
    LineMove(-1);
  }
}

// --- marked text

TextPos TextBuffer::Clamped(TextPos p) const {
  p.line = std::clamp(p.line, 1, n_);
  const std::string& s = Text(p.line);
  p.col = std::clamp(p.col, 1, TextLength(s) + 1);
  return p;
}

std::string TextBuffer::Between(TextPos a, TextPos b) const {
  if (b < a) std::swap(a, b);
  a = Clamped(a);
  b = Clamped(b);
  std::string out;
  for (int i = a.line; i <= b.line; ++i) {
    const std::string& s = Text(i);
    const int from = i == a.line ? a.col : 1;
    const int to = i == b.line ? b.col - 1 : Len(s);  // the last column taken
    for (int k = from; k <= to && k <= Len(s); ++k) {
      const char c = s[At(k)];
      out.push_back(c == kMark ? '\r' : c);
    }
  }
  return out;
}

void TextBuffer::Remove(TextPos a, TextPos b, bool replaced) {
  const Edit edit(*this, replaced ? Kind::kReplace : Kind::kOther);
  if (b < a) std::swap(a, b);
  a = Clamped(a);
  b = Clamped(b);
  if (a == b) return;
  const std::string& first = L(a.line);
  const std::string& last = L(b.line);
  std::string joined = first.substr(0, At(a.col)) + last.substr(At(std::min(b.col, Len(last) + 1)));
  for (int i = a.line; i < b.line; ++i) RemoveLine(a.line + 1);
  GoTo(a);
  if (joined.empty() && a.line < n_) {
    RemoveLine(a.line);  // a soft line taken whole: the line after it comes up
  } else {
    if (joined.empty()) joined = kMarkLine;
    Set(a.line, std::move(joined));
    if (a.line == 1 && used_ == 1 && IsEmptyLine(L(1))) used_ = 0;  // the whole text went
  }
  Wrap();
}

// --- what the editor hands back

int TextBuffer::Output(std::vector<std::string>& lines) && {
  return HandBack(std::move(lines_), used_, lineOutput_, lines);
}
int TextBuffer::Copy(std::vector<std::string>& lines) const { return HandBack(lines_, used_, lineOutput_, lines); }

int TextBuffer::HandBack(std::vector<std::string> out, int used, bool lineOutput, std::vector<std::string>& lines) {
  const int n = static_cast<int>(out.size()) - 1;
  auto line = [&out](int i) -> std::string& { return out[static_cast<std::size_t>(i)]; };
  int count = used;
  for (int i = 1; i <= n; ++i) {
    // One element per paragraph: soft lines are joined to the line after them.
    while (!lineOutput && i < count && !line(i).empty() && !HasMark(line(i))) {
      const std::string next = line(i + 1);
      if (line(i).back() != ' ' && next != kMarkLine) line(i).push_back(' ');
      line(i) += next;
      out.erase(out.begin() + i + 1);
      out.push_back(kMarkLine);
      --count;
    }
    if (HasMark(line(i))) line(i).pop_back();
  }
  for (int i = 1; i <= n; ++i) lines[static_cast<std::size_t>(i)] = std::move(line(i));
  return count;
}

}  // namespace quirno
