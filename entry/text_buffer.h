// The body editor's text: lines with hard-return marks, word wrap, and the edits its keys make.
//
// Lines are 1..N. A line that ends a paragraph carries one trailing hard-return
// mark (code 255, a blank on the PC screen); a line without it is a soft line
// whose paragraph word wrap continued on the next line. Lines above the count
// in use hold only the mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/edit_history.h"

namespace quirno {

// A found piece of the text: from its first character up to the place just after its last.
struct TextMatch {
  TextPos from, to;
};

struct TextOptions {
  int wrapWidth = 0;       // right margin of word wrap; 0 = no word wrap
  bool lineOutput = true;  // hand the lines back as shown; false = one string per paragraph
  int tabWidth = 8;
  int shownWidth = 78;  // text columns the window shows: Home and End jump by them
  bool insert = false;  // insert mode at the start
};

// What the edits ask of the window that shows the text, gathered until taken.
struct TextEffects {
  int signals = 0;             // refusals and lost text: one error signal each
  std::vector<int> lineMoves;  // the cursor's moves by lines (+ down, - up), in order
  bool wholeWindow = false;    // every row is to be drawn again
  bool full = false;           // an edit wanted a line past line N: refused, and the reason is to be told
};

class TextBuffer {
 public:
  static constexpr char kMark = '\xff';
  // A typed code 255 looks like a blank and is one: marks come from Enter and word wrap only.
  static constexpr char Typed(char c) { return c == kMark ? ' ' : c; }

  // lines[1..N] as the caller holds them (lines[0] unused, N >= 1). Word wrap
  // runs once over the whole text, as the editor opens it. With a history that
  // holds these lines (the editor left them so), the text goes on from it, its
  // paragraphs and steps intact; with any other the history starts anew.
  TextBuffer(const std::vector<std::string>& lines, const TextOptions& options, EditHistory* history = nullptr);
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  int MaxLines() const { return n_; }
  int Count() const { return used_; }                                                         // lines in use
  const std::string& Text(int line) const { return lines_[static_cast<std::size_t>(line)]; }  // with its mark
  int Line() const { return cur_; }
  int Column() const { return col_; }  // may lie beyond the line's end
  bool Insert() const { return insert_; }

  // Lines changed since ForgetChanges: the rows to draw again.
  bool Changed(int line) const { return dirty_[static_cast<std::size_t>(line)]; }
  void ForgetChanges();
  TextEffects TakeEffects();
  // What an edit leaves pending, run by its driver: Settle, after each edit,
  // runs the word wrap it asked for. While Backspace's delete is still to
  // come, SettleNext makes it and settles it (false: none was to come); the
  // editor shows the text between the two. SettleAll runs all of it, for a
  // driver that shows nothing between.
  void Settle() {
    if (rewrap_) Wrap();
  }
  bool SettleNext();
  void SettleAll() {
    Settle();
    while (SettleNext()) {
    }
  }

  // --- the cursor
  void MoveTo(int line, int col);  // the window's own moves (paging, the mouse)
  void Up();
  void Down();
  void Left();
  void Right();
  void WordLeft();
  void WordRight();
  void Home();
  void End();

  // --- edits
  // Typing a character is three calls, so the window can echo it first and
  // show the wrapped text before the cursor moves on: StartTyping (false: the
  // key is ignored or refused), Put (false: refused, nothing changed),
  // MovePastTyped.
  bool StartTyping();
  bool Put(char c);  // the character at the cursor, then word wrap
  void MovePastTyped();
  void Enter();
  void Backspace();
  void Tab();
  void Delete();
  void OpenLine();
  void DeleteLine();
  void DeleteWord();
  void ToggleInsert() { insert_ = !insert_; }
  // Pasted text typed at the cursor as in insert mode (CR splits the line, a
  // tab is Tab, word wrap runs), as one edit: one move of the cursor, no
  // error signal of its own. Text that does not fit into the N lines is
  // refused whole (false): nothing changes, and a marked text it was to
  // replace comes back.
  bool Paste(std::string_view text);

  // --- undo and redo
  // Every change of the text belongs to a step: a run of typed characters
  // (up to the start of the next word), of Backspaces or of Dels, and each
  // other edit, with the word wrap it caused. A move of the cursor by a key of
  // its own ends the step. Undo puts back the text and the cursor of the last
  // step; with none, the error signal. Redo does it again.
  void Undo();
  void Redo();
  // The step being made is complete: the editor closes.
  void EndStep();

  // --- marked text: a stream from one place to another, across lines
  // A place as a position in the text: not past line N, nor past the line's
  // text (the end of a hard line is its mark).
  TextPos Clamped(TextPos p) const;
  // The text between two places (in either order), in code page 437 with a CR
  // for each hard return.
  std::string Between(TextPos a, TextPos b) const;
  // Removes it as one step; `replaced`: the typing or the paste that follows
  // belongs to the same step.
  void Remove(TextPos a, TextPos b, bool replaced = false);

  // --- finding, replacing and moving whole lines (text_find.cpp)
  // The first place at or after `from` where `what` stands, looking on round
  // the text to the start; a match may run across a soft line end, never
  // across a hard return. Case is ignored unless `what` has upper case.
  std::optional<TextMatch> Find(std::string_view what, TextPos from) const;
  int CountMatches(std::string_view what) const;  // each character in one match at most
  // The text between a and b in place of `with`, as one step, the cursor
  // after it; refused whole (false, nothing changed) when it does not fit.
  bool Replace(TextPos a, TextPos b, std::string_view with);
  // Text put in at the cursor as a paste is, refused whole when it does not fit.
  bool InsertWhole(std::string_view text);
  // Lines from..to (the cursor's among them) one up (-1) or down (+1); a
  // run of moves is one step; each line keeps its text and ends its
  // paragraph. False: refused.
  bool MoveLines(int from, int to, int by);
  // The edits made while it lives are one step.
  class Group;

  // What the editor hands back: lines[1..N] without marks (line output) or one
  // paragraph per element; returns the number of lines in use. The text moves out.
  int Output(std::vector<std::string>& lines) &&;
  // The same, leaving the text as it is (what a hang-up keeps of an open edit).
  int Copy(std::vector<std::string>& lines) const;

 private:
  enum class Kind : std::uint8_t { kNone, kTyping, kReplace, kBackspace, kDelete, kPaste, kMoveLines, kOther };
  // Begins an edit of a kind (kNone: goes on with the step being made); the
  // outermost of nested edits counts, and moves inside an edit end no step.
  // The outermost one ends with the word wrap the edit asked for, and puts
  // the text back as it found it when the edit would lose text past line N.
  class Edit {
   public:
    Edit(TextBuffer& t, Kind kind, char typed = 0) : t_(t) {
      if (t_.depth_++ == 0) t_.Open(kind, typed);
    }
    ~Edit() {
      if (t_.depth_ == 1) t_.Close();
      --t_.depth_;
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

   private:
    TextBuffer& t_;
  };
  void Wrap();
  void CompleteBackspace();  // the delete that Backspace left pending
  void Open(Kind kind, char typed);
  void Close();
  void Begin(Kind kind, char typed);
  void Moved() {
    if (depth_ == 0) Commit(false);
  }
  void Commit(bool force);
  void TakeHistoryText();
  bool HistoryHolds(const std::vector<std::string>& lines) const;
  template <typename F>
  bool AllOrNothing(F edit);
  std::string Stream(bool fold, std::vector<std::size_t>& start) const;
  void GoTo(TextPos p);
  static int HandBack(std::vector<std::string> text, int used, bool lineOutput, std::vector<std::string>& lines);

  std::string& L(int i) { return lines_[static_cast<std::size_t>(i)]; }
  void Signal() { ++effects_.signals; }
  // Refused for want of a line past line N: the signal, and the reason to be told.
  void AtLimit() {
    Signal();
    effects_.full = true;
  }
  // The edit being made would lose text past line N: it is taken back whole when it closes.
  void Refuse() { refused_ = true; }
  void Keep();
  void Restore();
  void LineMove(int delta) { effects_.lineMoves.push_back(delta); }  // told to the window
  void MarkDirty(int from, int to);
  void Set(int i, std::string s);
  void InsertLine(int k, std::string s);
  void RemoveLine(int k);
  void Prepend(int k, const std::string& s);
  void DownOne();
  void NextLineStart();
  bool TypeOne(char c);
  void DeleteAtCursor();
  void DeleteAtLineEnd(std::string s);
  int BreakPosition(const std::string& s) const;
  bool BreakLine(int i);
  void PullUp(int i);
  int PullUpLength(const std::string& next, int room) const;

  const int n_;
  const int wrap_;
  const bool lineOutput_;
  const int tabWidth_;
  const int shown_;

  std::vector<std::string> lines_;
  std::vector<bool> dirty_;
  bool anyDirty_ = false;
  int used_ = 0;
  int cur_ = 1, col_ = 1;
  bool insert_ = false;
  bool rewrap_ = false, pendingDelete_ = false, fromBackspace_ = false;
  bool entryRun_ = false;
  bool typing_ = false;  // word wrap after a typed character: the cursor is after it
  TextEffects effects_;

  // The text as the edit being made found it, to put back when it is refused.
  std::vector<std::string> kept_;
  int keptUsed_ = 0;
  TextPos keptCursor_;
  std::size_t keptMoves_ = 0;  // the cursor's moves already told then; npos: taken since
  bool refused_ = false;

  EditHistory own_;  // when the caller keeps none
  EditHistory& history_;
  Kind open_ = Kind::kNone;  // the step being made
  char lastTyped_ = 0;
  TextPos stepCursor_;
  int depth_ = 0;
};

class TextBuffer::Group {
 public:
  explicit Group(TextBuffer& t) : edit_(t, Kind::kOther) {}

 private:
  Edit edit_;
};

}  // namespace quirno
