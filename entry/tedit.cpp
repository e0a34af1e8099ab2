// The full-screen word-wrapping text editor.
//
// Lines are kept as the caller's strings 1..N. A line that ends a paragraph
// carries one trailing hard-return mark (code 255, a blank on the PC screen);
// a line without it is a soft line whose paragraph word wrap continued on the
// next line. Lines above the count in use hold only the mark.
#include "entry/tedit.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "toolkit/mscbar.h"

namespace quirno {
namespace {

constexpr char kMark = '\xff';
constexpr int kErrorSound = 11;
constexpr std::string_view kDelimiters = "(){}[];:?.,<> +=-*&^%!";
const std::string kMarkLine(1, kMark);

bool IsBreak(char c) { return c == ' ' || c == '-'; }
bool IsDelimiter(char c) { return kDelimiters.find(c) != std::string_view::npos; }
bool HasMark(const std::string& s) { return !s.empty() && s.back() == kMark; }
int Len(const std::string& s) { return static_cast<int>(s.size()); }
int TextLength(const std::string& s) { return Len(s) - (HasMark(s) ? 1 : 0); }
bool IsEmptyLine(const std::string& s) { return TextLength(s) == 0; }

// The line padded with blanks so that its last character (the mark, if it has
// one) sits at column `col`.
std::string Padded(std::string s, int col) {
  if (HasMark(s)) {
    s.pop_back();
    if (Len(s) < col - 1) s.resize(static_cast<std::size_t>(col - 1), ' ');
    s.push_back(kMark);
  } else if (Len(s) < col) {
    s.resize(static_cast<std::size_t>(col), ' ');
  }
  return s;
}

struct Brackets {
  char left = ' ', right = ' ', filler = 0;
};

Brackets BracketsFor(int boxStyle) {
  switch (boxStyle) {
    case 1:
    case 4: return {'\xb4', '\xc3', '\xc4'};
    case 2:
    case 3: return {'\xb5', '\xc6', '\xcd'};
    default: return {};
  }
}

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

class TextEditor {
 public:
  TextEditor(Toolkit& tk, ScreenContext& ctx, std::vector<std::string>& lines,
             const std::vector<std::string>& exitKeys)
      : tk_(tk),
        con_(tk.console()),
        ctx_(ctx),
        out_(lines),
        exitKeys_(exitKeys),
        n_(static_cast<int>(lines.size()) - 1),
        top_(ctx.top + 1),
        bottom_(ctx.bottom - 1),
        leftCol_(ctx.left + 1),
        rightCol_(ctx.right - 1),
        width_(ctx.right - ctx.left + 1),
        wrap_(std::abs(static_cast<int>(ctx.wrapWidth))),
        lineOutput_(ctx.wrapWidth < 0),
        brackets_(BracketsFor(ctx.boxStyle)) {}

  void Run(std::string_view title) {
    if (n_ < 1 || bottom_ < top_ || rightCol_ < leftCol_) {
      ctx_.asciiCode = 256;
      return;
    }
    if (ctx_.mode == 0) {
      ctx_.saveHandle = 0;
      ctx_.param1 = 1;
      const std::int16_t handle = tk_.SaveRegion(ctx_);
      if (handle < 0) {
        ctx_.asciiCode = 256;
        return;
      }
      saved_ = handle;
    }
    insert_ = (con_.ShiftState() & shift::kInsertOn) != 0;
    DrawFrame(title);

    lines_.assign(static_cast<std::size_t>(n_ + 1), std::string());
    dirty_.assign(static_cast<std::size_t>(n_ + 1), false);
    for (int i = 1; i <= n_; ++i) {
      if (!out_[static_cast<std::size_t>(i)].empty()) used_ = i;
      L(i) = out_[static_cast<std::size_t>(i)] + kMark;
    }

    cur_ = col_ = 1;
    row_ = top_;
    screenCol_ = leftCol_;
    redrawAll_ = true;
    DrawScrollBar();
    entryRun_ = true;
    WordWrap();
    entryRun_ = false;

    for (;;) {
      std::string key;
      bool exit = false;
      if (pendingDelete_) {
        Delete();
      } else {
        ShowStatus();
        ShowCursor();
        ReadEvent(key, exit);
        if (!key.empty() || exit) {
          if (exit || std::find(exitKeys_.begin(), exitKeys_.end(), key) != exitKeys_.end()) break;
        }
        Dispatch(key);
      }
      if (rewrap_) {
        WordWrap();
      } else {
        Redraw();
      }
    }
    Leave();
  }

 private:
  std::string& L(int i) { return lines_[static_cast<std::size_t>(i)]; }
  int Rows() const { return bottom_ - top_ + 1; }
  void Beep() { tk_.PlaySound(kErrorSound); }

  // --- the buffer; every change marks the lines whose rows must be redrawn
  void MarkDirty(int from, int to) {
    for (int i = std::max(from, 1); i <= std::min(to, n_); ++i) dirty_[static_cast<std::size_t>(i)] = true;
    anyDirty_ = true;
  }
  void Set(int i, std::string s) {
    L(i) = std::move(s);
    MarkDirty(i, i);
  }
  // Opens line k holding s; later lines move down and line N drops out.
  void OpenLine(int k, std::string s) {
    const bool lost = TextLength(L(n_)) > 0;
    for (int j = n_; j > k; --j) L(j) = std::move(L(j - 1));
    L(k) = std::move(s);
    used_ = std::min(n_, std::max(used_ + 1, k));
    MarkDirty(k, used_);  // rows below the text stay blank
    if (lost) Beep();     // the text of the last line is gone: never silently
  }
  // Removes line k; later lines move up and an empty line comes in at the end.
  void RemoveLine(int k) {
    for (int j = k; j < n_; ++j) L(j) = std::move(L(j + 1));
    L(n_) = kMarkLine;
    MarkDirty(k, std::max(k, used_));
    if (k <= used_) --used_;
  }
  // Puts s in front of line k; an empty line is replaced and keeps its hard return.
  void Prepend(int k, const std::string& s) {
    if (IsEmptyLine(L(k))) {
      Set(k, HasMark(s) ? s : s + kMark);
    } else {
      Set(k, s + L(k));
    }
    if (k > used_) used_ = k;
  }

  // --- cursor movement
  void MoveRow(int delta) {
    row_ += delta;
    if (row_ < top_) {
      row_ = top_;
      redrawAll_ = true;
    } else if (row_ > bottom_) {
      row_ = bottom_;
      redrawAll_ = true;
    }
  }
  void Up() {
    if (cur_ > 1) {
      --cur_;
      MoveRow(-1);
    } else {
      Beep();
    }
  }
  void Down() {
    if (cur_ < n_) {
      ++cur_;
      if (cur_ > used_) {
        used_ = cur_;
        MarkDirty(cur_, cur_);
      }
      MoveRow(1);
    } else {
      Beep();
    }
  }
  void Right() {
    ++col_;
    ++screenCol_;
    if (screenCol_ > rightCol_) redrawAll_ = true;
  }

  // --- drawing
  void DrawFrame(std::string_view title) {
    if (ctx_.boxStyle == 0) return;
    tk_.DrawBox(ctx_);
    if (title.empty()) return;
    const int shown = std::clamp(static_cast<int>(title.size()), 0, std::max(0, width_ - 5));
    std::string field(1, brackets_.left);
    field.append(static_cast<std::size_t>(shown), ' ');
    field.push_back(brackets_.right);
    tk_.PrintAt(field, ctx_.top, ctx_.left + 2, ctx_.borderAttr);
    tk_.PrintAt(title.substr(0, static_cast<std::size_t>(shown)), ctx_.top, ctx_.left + 3, ctx_.titleAttr);
  }

  void DrawScrollBar() {
    std::int16_t count = static_cast<std::int16_t>(used_);
    std::int16_t position = static_cast<std::int16_t>(-cur_);
    ScrollBar(tk_, ctx_, 3, count, position);
  }

  void ShowStatus() {
    if (cur_ == shownLine_ && col_ == shownCol_ && insert_ == shownInsert_ && used_ == shownUsed_) return;
    if (width_ > 19) {
      const std::string status = "Row " + std::to_string(cur_) + " Col " + std::to_string(col_);
      if (brackets_.filler != 0) {
        tk_.PrintAt(std::string(6, brackets_.filler), ctx_.bottom, ctx_.left + 2 + Len(status),
                    ctx_.borderAttr);
      }
      tk_.PrintAt(brackets_.left + status + brackets_.right, ctx_.bottom, ctx_.left + 2, ctx_.borderAttr);
    }
    shownLine_ = cur_;
    shownCol_ = col_;
    shownInsert_ = insert_;
    shownUsed_ = used_;
    DrawScrollBar();
  }

  void ShowCursor() {
    con_.SetCursorVisible(false);
    con_.SetCursorPos(row_, screenCol_);
    if (insert_) {
      con_.SetCursorShape(ctx_.insertCursorStart, ctx_.insertCursorEnd);
    } else {
      con_.SetCursorShape(ctx_.cursorStart, ctx_.cursorEnd);
    }
    con_.SetCursorVisible(true);
  }

  void DrawRow(int row, int line) {
    std::string text;
    if (line >= 1 && line <= used_) {
      const std::string& s = L(line);
      if (hoffset_ <= Len(s)) text = s.substr(static_cast<std::size_t>(hoffset_ - 1));
    }
    text.resize(static_cast<std::size_t>(rightCol_ - leftCol_ + 1), ' ');
    tk_.PrintAt(text, row, leftCol_, ctx_.textAttr);
  }

  // Rewrites the rows that changed: the whole window when the view moved,
  // otherwise only the rows of changed lines (as a rule the cursor's row).
  void Redraw() {
    int offset = hoffset_;
    if (offset > col_) {
      offset = col_;
    } else if (offset < col_) {
      offset = std::max(1, col_ - (width_ - 3));
    }
    if (offset != hoffset_) {
      hoffset_ = offset;
      redrawAll_ = true;
    }
    screenCol_ = leftCol_ - hoffset_ + col_;
    topShown_ = std::max(1, cur_ - (row_ - top_));
    row_ = top_ + cur_ - topShown_;
    if (topShown_ != drawnTop_) redrawAll_ = true;
    // Rows past line N are blanked too, so nothing stale stays in the window.
    for (int r = top_; r <= bottom_; ++r) {
      const int line = topShown_ + r - top_;
      const bool changed = line <= n_ && dirty_[static_cast<std::size_t>(line)];
      if (redrawAll_ || changed) DrawRow(r, line);
    }
    drawnTop_ = topShown_;
    redrawAll_ = false;
    if (anyDirty_) {
      std::fill(dirty_.begin(), dirty_.end(), false);
      anyDirty_ = false;
    }
  }

  // --- input
  void ReadEvent(std::string& key, bool& exit) {
    tk_.ShowMouse();
    do {
      tk_.GetKeyOrMouse(ctx_, key);  // a key with scan code 0 (Alt + keypad) is read and dropped
    } while (ctx_.scanCode == 0);
    tk_.HideMouse();
    if (ctx_.rightButton != 0) {
      exit = true;
      ctx_.scanCode = ctx_.escapeScan;
      ctx_.asciiCode = ctx_.escapeAscii;
      tk_.WaitMouseRelease();
      return;
    }
    if (ctx_.leftButton != 0) key = Click(ctx_.asciiCode, ctx_.scanCode, exit);
  }

  // A left click: a key to process, or the cursor moved to the clicked cell.
  std::string Click(int row, int col, bool& exit) {
    auto outside = [&](int scan) {
      if (ctx_.clickOutsideExits != 0) {
        exit = true;
        return std::string();
      }
      return Ext(scan);
    };
    if (row <= ctx_.top) return outside(72);
    if (row >= ctx_.bottom) return outside(80);
    if (col < leftCol_) return outside(75);
    if (col == ctx_.right) {
      std::int16_t count = static_cast<std::int16_t>(used_);
      std::int16_t position = static_cast<std::int16_t>(cur_);
      ScrollBar(tk_, ctx_, 3, count, position);
      if (row == top_) return Ext(72);
      if (row == bottom_) return Ext(80);
      GoToLine(position);
      return {};
    }
    if (col > ctx_.right) return outside(77);
    const int lineNRow = row_ + (n_ - cur_);
    if (row > lineNRow) row = lineNRow;
    cur_ += row - row_;
    col_ += col - screenCol_;
    row_ = row;
    return {};
  }

  void GoToLine(int line) {
    line = std::clamp(line, 1, n_);
    if (line >= topShown_ && line < topShown_ + Rows()) {
      row_ += line - cur_;
      cur_ = line;
      return;
    }
    cur_ = line;
    redrawAll_ = true;
    row_ = line + Rows() - 1 > used_ ? line + bottom_ - used_ : top_;
    row_ = std::clamp(row_, top_, std::min(bottom_, top_ + line - 1));
  }

  // --- keys
  void Dispatch(const std::string& key) {
    if (key.size() == 1) {
      const auto c = static_cast<unsigned char>(key[0]);
      switch (c) {
        case 13: return Enter();
        case 8: return Backspace();
        case 9: return Tab();
        case 14: return OpenLineKey();
        case 25: return DeleteLineKey();
        case 20: return DeleteWord();
        default:
          if (c >= 32) Type(c);
          return;
      }
    }
    if (key.size() != 2 || key[0] != '\0') return;
    switch (static_cast<unsigned char>(key[1])) {
      case 72: return Up();
      case 80: return cur_ < used_ ? Down() : Beep();
      case 75: return LeftKey();
      case 77: return RightKey();
      case 115: return PreviousWord();
      case 116: return NextWord();
      case 71: return Home();
      case 79: return End();
      case 119: return TopOfText();
      case 117: return EndOfText();
      case 73: return PageUp();
      case 81: return PageDown();
      case 82: insert_ = !insert_; return;
      case 83: fromBackspace_ = false; return Delete();
      default: return;
    }
  }

  void Type(unsigned char c) {
    // Code 255 is the hard-return mark; a typed one (it looks like a blank) is a blank.
    const char ch = c == 255 ? ' ' : static_cast<char>(c);
    if (used_ == 0) {
      used_ = 1;
      MarkDirty(1, 1);
    }
    if (cur_ > used_) return;
    if (insert_ && wrap_ > 0 && cur_ == n_ && Len(L(cur_)) >= wrap_) return Beep();
    tk_.PrintAt(std::string(1, ch), row_, screenCol_, ctx_.textAttr);
    std::string s = L(cur_);
    // On a soft line's last character insert mode still inserts; only the mark is typed over.
    const bool before = col_ < Len(s) || (col_ == Len(s) && !HasMark(s));
    if (insert_ && before) {
      s.insert(static_cast<std::size_t>(col_ - 1), 1, ch);
    } else {
      s = Padded(std::move(s), col_);
      const bool wasMark = s[static_cast<std::size_t>(col_ - 1)] == kMark;
      s[static_cast<std::size_t>(col_ - 1)] = ch;
      if (wasMark) s.push_back(kMark);
    }
    Set(cur_, std::move(s));
    WordWrap();
    if (wrap_ > 0) {
      if (col_ >= wrap_) {
        col_ = 1;
        Down();
      } else if (L(cur_).empty() || L(cur_)[0] != kMark) {
        Right();
      }
    } else {
      Right();
    }
  }

  void Enter() {
    if (!insert_) {
      col_ = 1;
      return Down();
    }
    if (used_ >= n_) return Beep();
    if (cur_ > used_) {  // nothing to split below the text
      col_ = 1;
      return Down();
    }
    const std::string s = Padded(L(cur_), col_);
    const std::string tail = s.substr(static_cast<std::size_t>(col_ - 1));
    Set(cur_, s.substr(0, static_cast<std::size_t>(col_ - 1)) + kMark);
    if (!HasMark(tail)) {
      Prepend(cur_ + 1, tail);
      rewrap_ = true;
    } else {
      OpenLine(cur_ + 1, tail);
    }
    col_ = 1;
    Down();
  }

  void Backspace() {
    if (col_ > 1) {
      --col_;
      pendingDelete_ = fromBackspace_ = true;
    } else if (cur_ > 1) {
      if (IsEmptyLine(L(cur_ - 1))) {
        RemoveLine(cur_ - 1);
        --cur_;
        MoveRow(-1);
      } else {
        Up();
        col_ = Len(L(cur_));
        pendingDelete_ = fromBackspace_ = true;
      }
    } else {
      Beep();
    }
  }

  void Tab() {
    const int tw = std::max<int>(1, ctx_.tabWidth);
    int step = tw - (col_ % tw) + 1;
    while (step > tw) step -= tw;
    if (insert_ && cur_ <= used_) {
      std::string s = Padded(L(cur_), col_);
      // Line N has no line below to wrap into: blanks that would push text off it are refused.
      if (wrap_ > 0 && cur_ == n_ && Len(s) + step > wrap_) return Beep();
      s.insert(static_cast<std::size_t>(col_ - 1), static_cast<std::size_t>(step), ' ');
      Set(cur_, std::move(s));
    }
    col_ += step;
    if (wrap_ > 0 && col_ >= wrap_) {
      col_ = 1;
      Down();
    }
    rewrap_ = true;
  }

  void LeftKey() {
    if (col_ > 1) {
      --col_;
    } else if (cur_ > 1) {
      Up();
      End();
      if (wrap_ == 0) redrawAll_ = true;
    } else {
      Beep();
    }
  }

  void RightKey() {
    if (wrap_ == 0) return Right();
    if (col_ < wrap_ && col_ < Len(L(cur_))) return Right();
    if (cur_ < used_) {
      col_ = 1;
      return Down();
    }
    Beep();
  }

  void PreviousWord() {
    if (col_ == 1) {
      if (cur_ == 1) return Beep();
      do {
        Up();
      } while (Len(L(cur_)) <= 1 && cur_ > 1);
      col_ = std::max(1, Len(L(cur_)));
    }
    const std::string& s = L(cur_);
    int pos = std::min(col_, Len(s)) - 1;  // the character before the cursor
    while (pos >= 1 && s[static_cast<std::size_t>(pos - 1)] == ' ') --pos;
    while (pos >= 1 && s[static_cast<std::size_t>(pos - 1)] != ' ') --pos;
    col_ = pos + 1;
  }

  void NextWord() {
    const std::string& s = L(cur_);
    const std::size_t blank =
        col_ <= Len(s) ? s.find(' ', static_cast<std::size_t>(col_ - 1)) : std::string::npos;
    if (blank != std::string::npos) {
      const std::size_t word = s.find_first_not_of(' ', blank);
      if (word != std::string::npos) {
        col_ = static_cast<int>(word) + 1;
        return;
      }
    }
    col_ = 1;
    Down();
  }

  void Home() {
    if (col_ > width_ - 2) {
      col_ -= width_ - 3;
    } else {
      col_ = 1;
    }
  }

  void End() {
    const std::string& s = L(cur_);
    if (Len(s) <= 1) {
      col_ = 1;
      if (s == kMarkLine && cur_ <= used_) Set(cur_, std::string(" ") + kMark);
      return;
    }
    const int before = col_;
    col_ = lineOutput_ ? TextLength(s) + 1 : std::min(Len(s), width_ - 2);
    if (before >= width_ - 2) {
      if (Len(s) > before + width_) {
        col_ = before + width_ - 2;
      } else {
        col_ = Len(s);
        if (wrap_ > 0) col_ = std::min(col_, wrap_);
      }
    }
  }

  void TopOfText() {
    if (cur_ == 1 && row_ == top_) return;
    cur_ = col_ = 1;
    row_ = top_;
    redrawAll_ = true;
  }

  void EndOfText() {
    if (cur_ >= used_) return;
    cur_ = used_;
    col_ = 1;
    row_ = top_;
    redrawAll_ = true;
  }

  void PageUp() {
    if (cur_ == 1) return Beep();
    if (row_ != top_) {
      cur_ -= row_ - top_;
      row_ = top_;
      return;
    }
    cur_ = std::max(1, cur_ - (Rows() - 1));
    redrawAll_ = true;
  }

  void PageDown() {
    if (cur_ >= used_) return Beep();
    if (row_ != bottom_) {
      const int line = std::min(used_, cur_ + (bottom_ - row_));
      row_ += line - cur_;
      cur_ = line;
      return;
    }
    cur_ = std::min(used_, cur_ + Rows());
    redrawAll_ = true;
  }

  // Ctrl+N.
  void OpenLineKey() {
    if (cur_ > used_) return;  // below the text every line is empty already
    // With all lines in use the last one would drop out: refuse rather than lose it.
    if (TextLength(L(n_)) > 0) return Beep();
    OpenLine(cur_, kMarkLine);
    if (cur_ > 1 && !HasMark(L(cur_ - 1))) Set(cur_ - 1, L(cur_ - 1) + kMark);
  }

  // Ctrl+Y.
  void DeleteLineKey() {
    if (cur_ > used_) return Beep();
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
  void DeleteWord() {
    std::string s = L(cur_);
    const int text = TextLength(s);
    if (col_ <= text && IsDelimiter(s[static_cast<std::size_t>(col_ - 1)])) {
      s.erase(static_cast<std::size_t>(col_ - 1), 1);
    } else {
      int start = std::min(col_, text + 1);
      while (start > 1 && !IsDelimiter(s[static_cast<std::size_t>(start - 2)])) --start;
      int end = col_ + 1;
      while (end <= text && !IsDelimiter(s[static_cast<std::size_t>(end - 1)])) ++end;
      if (end <= text) {
        if (s[static_cast<std::size_t>(end - 1)] != ' ') --end;  // other delimiters stay
      } else {
        end = text;  // never the hard return
      }
      if (end >= start)
        s.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1));
      col_ = start;
    }
    if (IsEmptyLine(s)) {
      Set(cur_, kMarkLine);
    } else {
      Set(cur_, std::move(s));
      rewrap_ = true;
    }
  }

  // Del, and the second half of Backspace.
  void Delete() {
    pendingDelete_ = false;
    std::string s = L(cur_);
    if (col_ >= Len(s)) {
      if (IsEmptyLine(s)) {
        if (cur_ < used_) {
          RemoveLine(cur_);
          col_ = 1;
        } else {
          Beep();
        }
      } else if (cur_ < used_) {
        s = Padded(std::move(s), col_);
        s.erase(static_cast<std::size_t>(col_ - 1), 1);
        Set(cur_, s + L(cur_ + 1));
        RemoveLine(cur_ + 1);
        rewrap_ = true;
      } else {
        Beep();
      }
      return;
    }
    s.erase(static_cast<std::size_t>(col_ - 1), 1);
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
          Beep();
        }
      }
    } else {
      Set(cur_, std::move(s));
    }
    rewrap_ = true;
  }

  // --- word wrap
  // Breaks lines longer than the wrap width and fills soft lines from the
  // next line, from the line before the cursor to the end of the paragraph
  // group (the next empty line); the first run covers the whole text.
  void WordWrap() {
    rewrap_ = false;
    if (wrap_ > 0) {
      int start = cur_ > 1 ? cur_ - 1 : 1;
      if (IsEmptyLine(L(start))) ++start;
      for (int i = start; i <= n_ && i <= used_; ++i) {
        if (!entryRun_ && IsEmptyLine(L(i))) break;
        const int text = TextLength(L(i));
        if (text > wrap_ || (i == cur_ && col_ >= wrap_)) {
          if (!BreakLine(i)) break;
        } else if (i < n_) {
          const char last = L(i).empty() ? kMark : L(i).back();
          if (last != kMark && last != ':' && last != '_') PullUp(i);
        }
      }
      used_ = std::min(used_, n_);
    }
    Redraw();
  }

  // False when the run must end (line N was cut).
  bool BreakLine(int i) {
    const std::string s = L(i);
    const int text = TextLength(s);
    if (i == n_) {
      Set(i, s.substr(0, static_cast<std::size_t>(std::min(text, wrap_))) + kMark);
      Beep();
      return false;
    }
    int p = 0;
    for (int q = std::min(wrap_, text); q >= 1; --q) {
      if (IsBreak(s[static_cast<std::size_t>(q - 1)])) {
        p = q;
        break;
      }
    }
    if (p == 0) p = wrap_;
    if (p >= Len(s)) return true;  // nothing after the break
    std::string tail = s.substr(static_cast<std::size_t>(p));
    const bool follow = i == cur_ && p <= col_;
    Set(i, s.substr(0, static_cast<std::size_t>(p)));
    if (HasMark(tail)) {
      OpenLine(i + 1, kMarkLine);
      if (cur_ > i) {
        ++cur_;
        MoveRow(1);
      }
    } else if (Len(tail) > 1 && !IsBreak(tail.back())) {
      tail.push_back(' ');
    }
    if (cur_ == i + 1) col_ += Len(tail);  // the text under the cursor stays under it
    Prepend(i + 1, tail);
    if (follow) {
      cur_ = i + 1;
      col_ = std::max(1, col_ - p);
      MoveRow(1);
    }
    return true;
  }

  void PullUp(int i) {
    const std::string s = L(i);
    const std::string next = L(i + 1);
    int room = wrap_ - Len(s) - 1;
    const bool separate = !IsBreak(s.back());
    if (separate) --room;
    if (room <= 0) return;
    int take = 0;
    if (TextLength(next) <= room) {
      take = Len(next);
    } else {
      for (int k = std::min(room + 1, Len(next) - 1); k >= 1; --k) {
        if (IsBreak(next[static_cast<std::size_t>(k - 1)]) && !IsBreak(next[static_cast<std::size_t>(k)])) {
          take = k;
          break;
        }
      }
    }
    if (take == 0) return;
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
        MoveRow(-1);
      } else {
        col_ -= take;
      }
    } else if (cur_ > i + 1 && rest.empty()) {
      --cur_;
      MoveRow(-1);
    }
  }

  // --- exit
  void Leave() {
    int count = used_;
    if (lineOutput_) {
      for (int i = 1; i <= n_; ++i) {
        if (HasMark(L(i))) L(i).pop_back();
      }
    } else {
      // One element per paragraph: soft lines are joined to the line after them.
      for (int i = 1; i <= n_; ++i) {
        while (i < count && !L(i).empty() && !HasMark(L(i))) {
          const std::string next = L(i + 1);
          if (L(i).back() != ' ' && next != kMarkLine) L(i).push_back(' ');
          L(i) += next;
          lines_.erase(lines_.begin() + i + 1);
          lines_.push_back(kMarkLine);
          --count;
        }
        if (HasMark(L(i))) L(i).pop_back();
      }
    }
    for (int i = 1; i <= n_; ++i) out_[static_cast<std::size_t>(i)] = std::move(L(i));
    if (saved_ > 0) {
      ctx_.saveHandle = saved_;
      ctx_.param1 = 0;
      ctx_.param2 = 0;
      tk_.RestoreRegion(ctx_);
      ctx_.saveHandle = 0;
    }
    ctx_.count = static_cast<std::int16_t>(count);
  }

  Toolkit& tk_;
  Console& con_;
  ScreenContext& ctx_;
  std::vector<std::string>& out_;
  const std::vector<std::string>& exitKeys_;

  const int n_;
  const int top_, bottom_, leftCol_, rightCol_;  // the text area
  const int width_;                              // the window, frame included
  const int wrap_;
  const bool lineOutput_;
  const Brackets brackets_;

  std::vector<std::string> lines_;
  std::vector<bool> dirty_;
  bool anyDirty_ = false;
  int used_ = 0;
  int cur_ = 1, col_ = 1;
  int row_ = 0, screenCol_ = 0;
  int hoffset_ = 1;
  int topShown_ = 1, drawnTop_ = 0;
  bool insert_ = false;
  bool redrawAll_ = false, rewrap_ = false, pendingDelete_ = false, fromBackspace_ = false;
  bool entryRun_ = false;
  int shownLine_ = -1, shownCol_ = -1, shownUsed_ = -1;
  bool shownInsert_ = false;
  std::int16_t saved_ = 0;
};

}  // namespace

void EditText(Toolkit& tk, ScreenContext& ctx, std::string_view title, std::vector<std::string>& lines,
              const std::vector<std::string>& exitKeys) {
  TextEditor(tk, ctx, lines, exitKeys).Run(title);
}

}  // namespace quirno
