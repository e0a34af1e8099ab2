// The body editor's text: lines with hard-return marks, word wrap, and the edits its keys make.
//
// Lines are 1..N. A line that ends a paragraph carries one trailing hard-return
// mark (code 255, a blank on the PC screen); a line without it is a soft line
// whose paragraph word wrap continued on the next line. Lines above the count
// in use hold only the mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirno {

struct TextOptions {
  int wrapWidth = 0;       // right margin of word wrap; 0 = no word wrap
  bool lineOutput = true;  // hand the lines back as shown; false = one string per paragraph
  int tabWidth = 8;
  int shownWidth = 78;     // text columns the window shows: Home and End jump by them
  bool insert = false;     // insert mode at the start
};

// What the edits ask of the window that shows the text, gathered until taken.
struct TextEffects {
  int signals = 0;             // refusals and lost text: one error signal each
  std::vector<int> lineSteps;  // the cursor's moves by lines (+ down, - up), in order
  bool wholeWindow = false;    // every row is to be drawn again
};

class TextBuffer {
 public:
  static constexpr char kMark = '\xff';
  // A typed code 255 looks like a blank and is one: marks come from Enter and word wrap only.
  static constexpr char Typed(char c) { return c == kMark ? ' ' : c; }

  // lines[1..N] as the caller holds them (lines[0] unused, N >= 1). Word wrap
  // runs once over the whole text, as the editor opens it.
  TextBuffer(const std::vector<std::string>& lines, const TextOptions& options);

  int MaxLines() const { return n_; }
  int Count() const { return used_; }  // lines in use
  const std::string& Text(int line) const { return lines_[static_cast<std::size_t>(line)]; }  // with its mark
  int Line() const { return cur_; }
  int Column() const { return col_; }  // may lie beyond the line's end
  bool Insert() const { return insert_; }

  // Lines changed since ForgetChanges: the rows to draw again.
  bool Changed(int line) const { return dirty_[static_cast<std::size_t>(line)]; }
  void ForgetChanges();
  TextEffects TakeEffects();
  bool WrapPending() const { return rewrap_; }          // the last edit wants a word wrap run
  bool DeletePending() const { return pendingDelete_; }  // Backspace's delete is still to come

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
  // Typing a character is three steps, so the window can echo it first and
  // show the wrapped text before the cursor moves on: StartTyping (false: the
  // key is ignored or refused), Put, StepPastTyped.
  bool StartTyping();
  void Put(char c);  // the character at the cursor, then word wrap
  void StepPastTyped();
  void Enter();
  void Backspace();
  void CompleteBackspace();  // the delete that Backspace left pending
  void Tab();
  void Delete();
  void OpenLine();
  void DeleteLine();
  void DeleteWord();
  void ToggleInsert() { insert_ = !insert_; }
  void Wrap();
  // Pasted text typed at the cursor as in insert mode (CR splits the line, a
  // tab is Tab, word wrap runs), as one edit: one move of the cursor, no
  // error signal of its own. It stops before the first character the text
  // refuses or that would push text out of line N; that one and the rest are
  // dropped. False when something was dropped.
  bool Paste(std::string_view text);

  // What the editor hands back: lines[1..N] without marks (line output) or one
  // paragraph per element; returns the number of lines in use. The text moves out.
  int Output(std::vector<std::string>& lines) &&;

 private:
  std::string& L(int i) { return lines_[static_cast<std::size_t>(i)]; }
  void Signal() { ++effects_.signals; }
  void Step(int delta) { effects_.lineSteps.push_back(delta); }
  void MarkDirty(int from, int to);
  void Set(int i, std::string s);
  void InsertLine(int k, std::string s);
  void RemoveLine(int k);
  void Prepend(int k, const std::string& s);
  void StepDown();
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
};

}  // namespace quirno
