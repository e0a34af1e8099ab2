// The full-screen word-wrapping text editor: what each key and the mouse do to the text buffer, the key
// rows and the help made from them, and EditText; editor_window.cpp draws it.
#include "entry/tedit.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "entry/editor_window.h"
#include "entry/input.h"
#include "entry/text_buffer.h"
#include "platform/codepage.h"
#include "platform/keys.h"
#include "toolkit/charmap.h"
#include "toolkit/choice_list.h"
#include "toolkit/code_picker.h"
#include "toolkit/color_picker.h"
#include "toolkit/key_rows.h"
#include "toolkit/pdm.h"
#include "toolkit/screen_save.h"
#include "toolkit/theme.h"

namespace quirno {
namespace {

using editor_internal::EditorWindow;

constexpr int kErrorSound = 11;
constexpr std::uint8_t kRightButtonBit = 0x02;  // in MouseState::buttons
constexpr int kWheelLines = 3;                  // lines one notch of the wheel scrolls

// The keys and the mouse: each event becomes an edit of the text or a move
// by what the window shows.
class Editor {
 public:
  Editor(Toolkit& tk, TextBuffer& text, EditorWindow& window, const EditorOptions& options, EditorMemory& memory)
      : tk_(tk),
        text_(text),
        window_(window),
        memory_(memory),
        exitKeys_(options.exitKeys),
        help_(options.help),
        codes_(options.codes),
        files_(options.files),
        spelling_(options.spelling),
        unsaved_(options.unsaved),
        showUnsaved_(options.showUnsaved && !options.title.empty()),
        promptRow_(std::min(options.window.bottom + 1, Console::kRows)),
        clickOutsideExits_(tk.Defaults().clickOutsideExits != 0),
        escapeKey_(tk.EscapeKey()) {}

  // Edits until an exit key; that key as exitKeys names it.
  KeyPress Run();

  // What a key of the editor's rows does: an edit of the text alone (the mark
  // ends), or the editor's own (it keeps or ends the mark itself).
  struct Action {
    void (TextBuffer::*edit)() = nullptr;
    void (Editor::*run)() = nullptr;
    bool moves = false;  // with Shift it marks
  };
  static const KeyRow<Action> kKeys[];
  static std::span<const KeyRow<Action>> Keys();

 private:
  struct Event {
    std::optional<KeyPress> key;  // a key to process (none: nothing)
    bool exit = false;            // the edit ends whatever the key
  };

  Event ReadEvent();
  Event Click(int row, int col);
  Event ClickScrollBar(int row);
  std::optional<KeyPress> Ends(const Event& e) const;
  void Dispatch(const Event& e);
  void Act(const Action& a);
  // The keys whose meaning hangs on the mark or on the key before.
  void CopyMark();
  void CopyOnCtrl();
  void BackspaceKey();
  void DeleteKey();
  void CutLineKey();
  void MoveLinesUp() { MoveLines(-1); }
  void MoveLinesDown() { MoveLines(1); }
  void ScrollUp() { Scroll(-kWheelLines); }
  void ScrollDown() { Scroll(kWheelLines); }
  void TypeLast() { Type(tk_.LastCharacter()); }
  void SwitchColors();
  void Type(unsigned char c);
  bool TypeAtCursor(unsigned char c);
  void Paste();
  void InsertText(std::string_view cp437, int dropped);
  void Copy();
  void Cut();
  void PasteClipboard();
  void RemoveMarked();
  void Undo();
  void Redo();
  void MoveToCell(int row, int col);
  void Drag();
  TextPos Cursor() const { return {text_.Line(), text_.Column()}; }
  bool Marked() const { return anchor_ && text_.Clamped(*anchor_) != text_.Clamped(Cursor()); }
  void Scroll(int lines);
  void PickCharacter();
  void PickColor();
  void PickCode();
  void Insert(std::string_view text);
  void Update();
  void GoToLine(int line);
  void TopOfText();
  void EndOfText();
  void PageUp();
  void PageDown();
  void Signal() { tk_.PlaySound(kErrorSound); }
  std::optional<std::string> Ask(std::string_view label, const std::string& offered);
  int AskKey(std::string_view question, std::string_view answers);
  void Notice(std::string_view text);
  void EndNotice();
  void Show(const TextMatch& m);
  void Find();
  void Replace();
  void MoveLines(int by);
  void CutLine(bool gather);
  void InsertFile();
  void CheckSpelling();
  struct SpellingAnswer {
    enum Kind { kStop, kSkip, kAdd, kReplace } kind;
    int choice = 0;  // kReplace: the suggestion taken
  };
  SpellingAnswer AskSpelling(std::string_view word, const std::vector<std::string>& offered);
  std::optional<TextMatch> NextWord(TextPos from) const;
  void SendToTerminal();
  void ShowUnsaved();

  Toolkit& tk_;
  TextBuffer& text_;
  EditorWindow& window_;
  EditorMemory& memory_;
  std::optional<TextPos> anchor_;  // the mark's other end
  const std::vector<KeyPress>& exitKeys_;
  const HelpText* help_;
  const std::vector<CodeEntry>& codes_;
  const TextFiles* files_;
  const SpellingSource* spelling_;
  const bool unsaved_, showUnsaved_;
  const int promptRow_;               // the row below the window: prompts and messages
  std::vector<std::string> opened_;   // the text as opened, for the unsaved mark
  bool gathering_ = false;            // the last key was Ctrl+Y: the next one adds its line to the clipboard
  bool gather_ = false;               // gathering_ as the key being dispatched found it
  KeyPress pressed_{};                // the key being dispatched
  std::optional<ScreenSave> notice_;  // a message on the prompt row, until the next key
  const bool clickOutsideExits_;
  const KeyPress escapeKey_;
};

// The editor's own keys, each with its line of F1's help (a row without one
// shares the line above it). FindKey takes the first row that takes a key,
// and an extended row takes its key with Shift too: Shift+Ins and Shift+Del
// come first, their help on Ctrl+V's and Ctrl+X's lines. Typed characters,
// Shift with a move and F1 are taken outside the rows (Dispatch).
const KeyRow<Editor::Action> Editor::kKeys[] = {
    {keys::Ext(Scan::Ins, shift::kLeftShift), {.run = &Editor::PasteClipboard}, ""},
    {keys::Ext(Scan::Del, shift::kLeftShift), {.run = &Editor::Cut}, ""},
    {keys::Ext(Scan::Up),
     {.edit = &TextBuffer::Up, .moves = true},
     "Arrows            a character or a line;  Ctrl+Left/Right: a word"},
    {keys::Ext(Scan::Down), {.edit = &TextBuffer::Down, .moves = true}, ""},
    {keys::Ext(Scan::Left), {.edit = &TextBuffer::Left, .moves = true}, ""},
    {keys::Ext(Scan::Right), {.edit = &TextBuffer::Right, .moves = true}, ""},
    {keys::Ext(Scan::CtrlLeft), {.edit = &TextBuffer::WordLeft, .moves = true}, ""},
    {keys::Ext(Scan::CtrlRight), {.edit = &TextBuffer::WordRight, .moves = true}, ""},
    {keys::Ext(Scan::Home),
     {.edit = &TextBuffer::Home, .moves = true},
     "Home, End         the start or the end of the line;  Tab: a tab stop"},
    {keys::Ext(Scan::End), {.edit = &TextBuffer::End, .moves = true}, ""},
    {keys::kTab, {.edit = &TextBuffer::Tab}, ""},
    {keys::Ext(Scan::CtrlHome),
     {.run = &Editor::TopOfText, .moves = true},
     "Ctrl+Home/End     the first or the last line;  PgUp, PgDn: a page"},
    {keys::Ext(Scan::CtrlEnd), {.run = &Editor::EndOfText, .moves = true}, ""},
    {keys::Ext(Scan::PgUp), {.run = &Editor::PageUp, .moves = true}, ""},
    {keys::Ext(Scan::PgDn), {.run = &Editor::PageDown, .moves = true}, ""},
    {keys::Ext(Scan::Ins),
     {.edit = &TextBuffer::ToggleInsert},
     "Ins, Enter        insert or overwrite;  split the line or go down"},
    {keys::kEnter, {.edit = &TextBuffer::Enter}, ""},
    {keys::kBackspace,
     {.run = &Editor::BackspaceKey},
     "Backspace, Del    delete before or at the cursor;  Ctrl+T: the word"},
    {keys::Ext(Scan::Del), {.run = &Editor::DeleteKey}, ""},
    {keys::Ctrl('T'), {.edit = &TextBuffer::DeleteWord}, ""},
    {keys::Ctrl('N'),
     {.edit = &TextBuffer::OpenLine},
     "Ctrl+N, Ctrl+Y    open an empty line;  delete the line, to the clipboard"},
    {keys::Ctrl('Y'), {.run = &Editor::CutLineKey}, ""},
    {keys::Ext(Scan::AltUp),
     {.run = &Editor::MoveLinesUp},
     "Alt+Up, Alt+Down  move the line, or the marked lines, up or down"},
    {keys::Ext(Scan::AltDown), {.run = &Editor::MoveLinesDown}, ""},
    {keys::Ext(Scan::CtrlIns),
     {.run = &Editor::Copy},
     "Ctrl+Ins, Alt+W   copy the mark (Ctrl+C too), to the terminal's clipboard"},
    {keys::Alt('w'), {.run = &Editor::Copy}, ""},
    {keys::Ctrl('C'), {.run = &Editor::CopyMark}, ""},
    // Ctrl+C as the terminal gives it: Escape with Ctrl held (without a mark, Escape).
    {{keys::kEscape.scan, keys::kEscape.ascii, shift::kCtrl}, {.run = &Editor::CopyOnCtrl}, ""},
    {keys::Ctrl('X'), {.run = &Editor::Cut}, "Shift+Del, Ctrl+X cut the mark;  Del removes it"},
    {keys::Ctrl('V'),
     {.run = &Editor::PasteClipboard},
     "Shift+Ins, Ctrl+V paste what was cut, copied or deleted with Ctrl+Y"},
    {keys::Alt('u'), {.run = &Editor::Undo}, "Alt+U, Alt+BkSp   undo the last change;  Alt+E: redo it"},
    {keys::Ext(Scan::Backspace, shift::kAlt), {.run = &Editor::Undo}, ""},
    {keys::Alt('e'), {.run = &Editor::Redo}, ""},
    {keys::Ctrl('F'), {.run = &Editor::Find}, "Ctrl+F, Ctrl+R    find (again: the next);  replace: Yes, No or All"},
    {keys::Ctrl('R'), {.run = &Editor::Replace}, ""},
    {keys::Ext(Scan::F7),
     {.run = &Editor::CheckSpelling},
     "F7                spelling from the cursor: Enter, S skips, A adds"},
    {keys::Alt('i'), {.run = &Editor::InsertFile}, "Alt+I             insert a file's text at the cursor"},
    {keys::Ext(Scan::F2),
     {.run = &Editor::PickCharacter},
     "F2                the character map;  Shift+F2: its last character again"},
    {keys::Ext(Scan::ShiftF2), {.run = &Editor::TypeLast}, ""},
    {keys::Ext(Scan::F3),
     {.run = &Editor::PickColor},
     "F3, F4            pick a colour code;  pick a code word such as @USER@"},
    {keys::Ext(Scan::F4), {.run = &Editor::PickCode}, ""},
    {keys::Ext(Scan::F5),
     {.run = &Editor::SwitchColors},
     "F5                the callers' colours while typing, or one colour"},
    // What today's terminals add: a character code page 437 lacks, a paste, the wheel.
    {keys::Ext(Scan::Unmappable), {.run = &Editor::Signal}, ""},
    {keys::Ext(Scan::Paste), {.run = &Editor::Paste}, ""},
    {keys::Ext(Scan::WheelUp), {.run = &Editor::ScrollUp}, ""},
    {keys::Ext(Scan::WheelDown), {.run = &Editor::ScrollDown}, ""},
};

std::span<const KeyRow<Editor::Action>> Editor::Keys() { return kKeys; }

KeyPress Editor::Run() {
  for (int i = 1; i <= text_.MaxLines(); ++i) opened_.push_back(text_.Text(i));
  Update();  // the text as word wrap left it on opening
  for (;;) {
    if (!text_.SettleNext()) {
      window_.ShowStatus();
      window_.ShowWidth();
      window_.ShowCursor();
      const Event e = ReadEvent();
      EndNotice();  // a message or a refusal's reason stays until the next key
      if (const std::optional<KeyPress> exit = Ends(e)) return *exit;
      Dispatch(e);
    }
    text_.Settle();
    Update();
  }
}

// The exit key the event is, as exitKeys names it; none when the edit goes on.
std::optional<KeyPress> Editor::Ends(const Event& e) const {
  if (e.exit) return e.key.value_or(KeyPress{});
  if (!e.key || IsKey(e.key->scan, Scan::Typed)) return std::nullopt;  // a typed arrow symbol (code 27) is not Escape
  if (IsExitKey(escapeKey_, *e.key) && (e.key->shift & shift::kCtrl) && Marked()) return std::nullopt;  // Ctrl+C copies
  for (const KeyPress k : exitKeys_) {
    if (IsExitKey(k, *e.key)) return k;
  }
  return std::nullopt;
}

// The effects of the last edits, then the window.
void Editor::Update() {
  const TextEffects effects = text_.TakeEffects();
  for (int i = 0; i < effects.signals; ++i) Signal();
  if (effects.full && !notice_) Notice("The body is full: " + std::to_string(text_.MaxLines()) + " lines");
  window_.Follow(effects);
  window_.SetMark(Marked() ? anchor_ : std::nullopt);
  window_.Redraw();
  ShowUnsaved();
  text_.ForgetChanges();
}

// The frame's mark of unsaved changes, when the text differs from the text as opened.
void Editor::ShowUnsaved() {
  if (!showUnsaved_) return;
  bool changed = unsaved_;
  for (int i = 1; !changed && i <= text_.MaxLines() && i <= static_cast<int>(opened_.size()); ++i) {
    changed = text_.Text(i) != opened_[static_cast<std::size_t>(i - 1)];
  }
  window_.ShowUnsaved(changed);
}

Editor::Event Editor::ReadEvent() {
  InputEvent e;
  do {
    e = tk_.NextEvent();
  } while (e.kind == InputEvent::Kind::kKey && e.key.scan == 0);  // Alt + keypad characters are dropped
  // With both buttons down the right one, the cancel, wins.
  const bool right = e.kind == InputEvent::Kind::kRightButton ||
                     (e.kind == InputEvent::Kind::kLeftButton && (tk_.console().Mouse().buttons & kRightButtonBit));
  if (right) {
    tk_.WaitMouseRelease();
    return {escapeKey_, true};
  }
  if (e.kind == InputEvent::Kind::kLeftButton) return Click(e.row, e.col);
  return {e.key};
}

// A left click: a key to process, or the cursor moved to the clicked cell.
Editor::Event Editor::Click(int row, int col) {
  const Rect& frame = window_.Frame();
  auto outside = [this](Scan toward) {
    return clickOutsideExits_ ? Event{std::nullopt, true} : Event{keys::Ext(toward)};
  };
  if (row <= frame.top) return outside(Scan::Up);
  if (row >= frame.bottom) return outside(Scan::Down);
  if (col < window_.LeftColumn()) return outside(Scan::Left);
  if (col == frame.right) return ClickScrollBar(row);
  if (col > frame.right) return outside(Scan::Right);
  anchor_.reset();
  MoveToCell(row, col);
  Drag();
  return {};
}

// The cursor to a cell of the text area; a row below line N is line N's.
void Editor::MoveToCell(int row, int col) {
  const int lineNRow = window_.Row() + (text_.MaxLines() - text_.Line());
  row = std::min(row, lineNRow);
  text_.MoveTo(text_.Line() + row - window_.Row(), text_.Column() + col - window_.ScreenColumn());
  window_.SetRow(row);
}

// While the button is held the text from the clicked place to the pointer is
// marked (the pointer outside the text area counts at its edge). A key ends
// it and stays for the editor.
void Editor::Drag() {
  const TextPos from = Cursor();
  const Rect& frame = window_.Frame();
  for (;;) {
    Update();
    window_.ShowStatus();
    window_.ShowCursor();
    tk_.ShowMouse();
    const std::optional<InputEvent> e = tk_.PeekInput();  // waits in the console for a change
    tk_.HideMouse();
    if (!e || e->kind != InputEvent::Kind::kLeftButton) break;
    MoveToCell(std::clamp<int>(e->row, window_.TopRow(), window_.BottomRow()),
               std::clamp<int>(e->col, window_.LeftColumn(), frame.right - 1));
    anchor_ = from;
  }
  Update();
}

Editor::Event Editor::ClickScrollBar(int row) {
  const int line = window_.OperateScrollBar();
  // The arrows step a line as the keys do.
  if (row == window_.TopRow()) return {keys::Ext(Scan::Up)};
  if (row == window_.BottomRow()) return {keys::Ext(Scan::Down)};
  GoToLine(line);
  return {};
}

void Editor::GoToLine(int line) {
  anchor_.reset();
  line = std::clamp(line, 1, text_.MaxLines());
  const int top = window_.TopRow(), bottom = window_.BottomRow(), rows = window_.Rows();
  if (line >= window_.TopLine() && line < window_.TopLine() + rows) {
    window_.SetRow(window_.Row() + line - text_.Line());
    text_.MoveTo(line, text_.Column());
    return;
  }
  text_.MoveTo(line, text_.Column());
  window_.RedrawAll();
  // The line on the top row, or lower when fewer lines than a windowful follow it.
  const int row = line + rows - 1 > text_.Count() ? line + bottom - text_.Count() : top;
  window_.SetRow(std::clamp(row, top, std::min(bottom, top + line - 1)));
}

void Editor::Dispatch(const Event& e) {
  if (e.key && IsKey(e.key->scan, Scan::Typed)) {
    // The PC's symbols for the codes a caller's terminal acts on (♪ is CR, ← is
    // Escape) would act on it from the display file: refused, as the character map refuses them.
    if (!InsertableCharacter(e.key->ascii)) return Signal();
    return Type(e.key->ascii);
  }
  gather_ = std::exchange(gathering_, false);
  if (!e.key) return;
  const KeyPress key = pressed_ = *e.key;
  const std::span<const KeyRow<Action>> rows = Keys();
  const KeyRow<Action>* row = FindKey(rows, key);
  // Shift with a move marks from where the cursor was.
  if (row != nullptr && row->action.moves && key.ascii == 0 && (key.shift & (shift::kLeftShift | shift::kRightShift))) {
    const TextPos from = Cursor();
    Act(row->action);
    if (!anchor_) anchor_ = from;
    return;
  }
  if (help_ != nullptr && SharedKey(tk_, Theme{}, {InputEvent::Kind::kKey, key}, *help_)) return;
  if (row != nullptr) {
    if (row->action.edit != nullptr || row->action.moves) anchor_.reset();  // an edit of the text alone ends the mark
    return Act(row->action);
  }
  if (key.ascii >= ' ') return Type(key.ascii);
  anchor_.reset();  // any other key ends the mark
}

void Editor::Act(const Action& a) {
  if (a.edit != nullptr) return (text_.*a.edit)();
  (this->*a.run)();
}

// Ctrl+C: with a mark it copies; without one it is Escape, as everywhere.
void Editor::CopyMark() {
  if (Marked()) return Copy();
  anchor_.reset();
}

void Editor::CopyOnCtrl() {
  if (pressed_.shift & shift::kCtrl) return CopyMark();
  anchor_.reset();
}

void Editor::BackspaceKey() {
  if (Marked()) return RemoveMarked();
  anchor_.reset();
  text_.Backspace();
}

void Editor::DeleteKey() {
  if (Marked()) return RemoveMarked();
  anchor_.reset();
  text_.Delete();
}

void Editor::CutLineKey() {
  anchor_.reset();
  CutLine(gather_);
}

void Editor::SwitchColors() {
  if (window_.CanPaint()) window_.SetLive(!window_.Live());
}

// The marked text to the clipboard, and to the terminal's as UTF-8; the mark stays.
void Editor::Copy() {
  if (!Marked()) return Signal();
  memory_.clipboard = text_.Between(*anchor_, Cursor());
  SendToTerminal();
}

void Editor::SendToTerminal() {
  std::string utf8;
  for (const char c : memory_.clipboard) {
    if (c == '\r') {
      utf8.push_back('\n');
    } else {
      utf8 += codepage::Utf8Of(static_cast<std::uint8_t>(c));
    }
  }
  tk_.console().CopyToClipboard(utf8);
}

void Editor::Cut() {
  if (!Marked()) return Signal();
  Copy();
  RemoveMarked();
}

void Editor::RemoveMarked() {
  text_.Remove(*anchor_, Cursor());
  anchor_.reset();
}

// What was cut or copied, as a paste from the terminal goes in.
void Editor::PasteClipboard() {
  if (memory_.clipboard.empty()) return Signal();
  InsertText(memory_.clipboard, 0);
}

void Editor::Undo() {
  anchor_.reset();
  text_.Undo();
}

void Editor::Redo() {
  anchor_.reset();
  text_.Redo();
}

// Refused codes are refused inside the map; Escape there types nothing.
void Editor::PickCharacter() {
  tk_.console().SetCursorVisible(false);
  if (const auto c = ChooseCharacter(tk_, Theme{}, ErrorSignal::kSoundEffect)) Type(*c);
}

// Opens on the colour in effect at the cursor; the code goes in as one edit.
void Editor::PickColor() {
  tk_.console().SetCursorVisible(false);
  const std::uint8_t state = window_.StateAt(text_.Line(), text_.Column());
  const auto c = ChooseColor(tk_, Theme{}, ColorPair::FromAttribute(state));
  if (!c) return;
  constexpr const char* kHex = "0123456789ABCDEF";
  Insert(std::string{'@', kHex[c->CodedBackground()], kHex[c->Foreground()], '@'});
}

void Editor::PickCode() {
  if (codes_.empty()) return Signal();
  tk_.console().SetCursorVisible(false);
  if (const auto i = ChooseCode(tk_, Theme{}, codes_)) Insert("@" + codes_[*i].word + "@");
}

// Text put in at the cursor as a paste is: one edit, refused whole when it does not fit.
void Editor::Insert(std::string_view text) { text_.Paste(text); }

// The whole paste is one edit of the text and one update of the window;
// characters the terminal could not give are dropped with one error signal.
void Editor::Paste() {
  const PastedText paste = tk_.console().TakePaste();
  InsertText(paste.cp437, paste.dropped);
}

// A paste, in place of the marked text if there is one; both are one step,
// and refused (the text does not fit), neither is made and the mark stays.
void Editor::InsertText(std::string_view cp437, int dropped) {
  const bool marked = Marked();
  const std::optional<TextPos> mark = std::exchange(anchor_, std::nullopt);
  if (marked) text_.Remove(*mark, Cursor(), true);
  if (!text_.Paste(cp437)) {
    if (marked) anchor_ = mark;
  } else if (dropped > 0) {
    Signal();
  }
}

// A wheel notch moves the text by `lines` under the cursor as the scroll bar
// moves it: the current line (the bar's position) goes with the text, the
// cursor keeps its row while the view can scroll, and neither goes past line 1
// or the last line in use; at the ends nothing moves and nothing sounds.
void Editor::Scroll(int lines) {
  const int line = text_.Line(), used = text_.Count(), rows = window_.Rows(), topLine = window_.TopLine();
  const int to = lines < 0 ? std::max(1, line + lines) : std::min(line + lines, std::max(line, used));
  // The view stops with the last page full, as the scroll bar shows it.
  int top = lines < 0 ? std::max(1, topLine + lines) : std::min(topLine + lines, std::max(topLine, used - rows + 1));
  top = std::clamp(top, std::max(1, to - rows + 1), to);
  if (to == line && top == topLine) return;
  anchor_.reset();
  text_.MoveTo(to, text_.Column());
  window_.SetRow(window_.TopRow() + to - top);
}

void Editor::Type(unsigned char c) {
  // Typing takes the place of the marked text, in overwrite mode too; refused, the marked text stays.
  const bool marked = Marked();
  const bool replacing = marked && !text_.Insert();
  const std::optional<TextPos> mark = std::exchange(anchor_, std::nullopt);
  if (marked) text_.Remove(*mark, Cursor(), true);
  if (replacing) text_.ToggleInsert();
  const bool typed = TypeAtCursor(c);
  if (replacing) text_.ToggleInsert();
  if (!typed && marked) anchor_ = mark;
}

// False when the character was refused.
bool Editor::TypeAtCursor(unsigned char c) {
  if (!text_.StartTyping()) return false;
  const char ch = TextBuffer::Typed(static_cast<char>(c));
  window_.Echo(ch);
  const bool put = text_.Put(ch);
  Update();  // the wrapped text, before the cursor moves past the character
  if (put) text_.MovePastTyped();
  return put;
}

// Ctrl+Home: unless already there, line 1 column 1 on the top row.
void Editor::TopOfText() {
  if (text_.Line() == 1 && window_.Row() == window_.TopRow()) return;
  text_.MoveTo(1, 1);
  window_.SetRow(window_.TopRow());
  window_.RedrawAll();
}

// Ctrl+End: the last line in use, column 1, on the top row.
void Editor::EndOfText() {
  if (text_.Line() >= text_.Count()) return;
  text_.MoveTo(text_.Count(), 1);
  window_.SetRow(window_.TopRow());
  window_.RedrawAll();
}

void Editor::PageUp() {
  if (text_.Line() == 1) return Signal();
  const int top = window_.TopRow();
  if (window_.Row() != top) {
    text_.MoveTo(text_.Line() - (window_.Row() - top), text_.Column());
    window_.SetRow(top);
    return;
  }
  text_.MoveTo(std::max(1, text_.Line() - (window_.Rows() - 1)), text_.Column());
  window_.RedrawAll();
}

void Editor::PageDown() {
  const int line = text_.Line(), used = text_.Count(), bottom = window_.BottomRow();
  if (line >= used) return Signal();
  if (window_.Row() != bottom) {
    const int to = std::min(used, line + (bottom - window_.Row()));
    window_.SetRow(window_.Row() + to - line);
    text_.MoveTo(to, text_.Column());
    return;
  }
  text_.MoveTo(std::min(used, line + window_.Rows()), text_.Column());
  window_.RedrawAll();
}

// --- the keys of daily work

// A line of text asked for on the prompt row, the last answer offered; none when left with Escape.
std::optional<std::string> Editor::Ask(std::string_view label, const std::string& offered) {
  ScreenSave kept(tk_, {promptRow_, 1, promptRow_, Console::kCols}, 0, ScreenSave::Fallback::kCopyGrid);
  const std::string shown = " " + std::string(label) + " ";
  tk_.PrintAt(std::string(Console::kCols, ' '), promptRow_, 1, Theme{}.normal);
  tk_.PrintAt(shown, promptRow_, 1, Theme{}.accent);
  const int col = static_cast<int>(shown.size()) + 1;
  const FieldResult r = EditField(
      tk_, {.row = promptRow_, .col = col, .width = Console::kCols - col, .exits = {Exit::Enter, Exit::Escape}},
      offered);
  kept.Restore();
  if (r.exit != Exit::Enter) return std::nullopt;
  std::string text = r.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A question on the prompt row answered by one of `answers` (upper case) or
// Escape (-1); the index of the answer. Other keys are ignored.
int Editor::AskKey(std::string_view question, std::string_view answers) {
  ScreenSave kept(tk_, {promptRow_, 1, promptRow_, Console::kCols}, 0, ScreenSave::Fallback::kCopyGrid);
  std::string line = " " + std::string(question);
  line.resize(Console::kCols, ' ');
  tk_.PrintAt(line, promptRow_, 1, Theme{}.accent);
  for (;;) {
    const InputEvent e = tk_.NextKey();
    if (e.IsKeyOf(Scan::Escape)) return -1;
    const char c = static_cast<char>(e.key.ascii >= 'a' && e.key.ascii <= 'z' ? e.key.ascii - 'a' + 'A' : e.key.ascii);
    if (const std::size_t i = answers.find(c); c != 0 && i != std::string_view::npos) return static_cast<int>(i);
  }
}

// A message on the prompt row until the next key.
void Editor::Notice(std::string_view text) {
  if (!notice_)
    notice_.emplace(tk_, Rect{promptRow_, 1, promptRow_, Console::kCols}, 0, ScreenSave::Fallback::kCopyGrid);
  std::string line = " " + std::string(text);
  line.resize(Console::kCols, ' ');
  tk_.PrintAt(line, promptRow_, 1, Theme{}.accent);
}

void Editor::EndNotice() { notice_.reset(); }

// The match marked, the cursor after it, in view.
void Editor::Show(const TextMatch& m) {
  Update();
  GoToLine(m.to.line);
  text_.MoveTo(m.to.line, m.to.col);
  anchor_ = m.from;
  Update();
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Ctrl+F: the next match after the cursor (after the marked match, when one is), round the text.
void Editor::Find() {
  const std::optional<std::string> what = Ask("Find:", memory_.find);
  if (!what || what->empty()) return;
  memory_.find = *what;
  const TextPos from = Marked() ? Cursor() : TextPos{text_.Line(), text_.Column() + 1};
  const std::optional<TextMatch> m = text_.Find(*what, from);
  anchor_.reset();
  if (!m) {
    Signal();
    return Notice(Quoted(*what) + " is not in the text.");
  }
  Show(*m);
}

// Ctrl+R: each match from the cursor on, round the text, once; Y replaces
// it, N leaves it, A replaces it and all the rest as one step.
void Editor::Replace() {
  const std::optional<std::string> what = Ask("Replace:", memory_.find);
  if (!what || what->empty()) return;
  memory_.find = *what;
  const std::optional<std::string> with = Ask("With:", memory_.replace);
  if (!with) return;
  memory_.replace = *with;
  anchor_.reset();
  int left = text_.CountMatches(*what);
  if (left == 0) {
    Signal();
    return Notice(Quoted(*what) + " is not in the text.");
  }
  int replaced = 0;
  bool full = false;
  std::unique_ptr<TextBuffer::Group> all;  // from A on: the rest is one undo step
  TextPos from = Cursor();
  for (; left > 0; --left) {
    const std::optional<TextMatch> m = text_.Find(*what, from);
    if (!m) break;
    if (!all) {
      Show(*m);
      const int answer = AskKey("Replace? (Y)es (N)o (A)ll, Escape stops", "YNA");
      if (answer < 0) break;
      if (answer == 1) {
        from = m->to;
        continue;
      }
      if (answer == 2) all = std::make_unique<TextBuffer::Group>(text_);
      anchor_.reset();
    }
    if (!text_.Replace(m->from, m->to, *with)) {
      full = true;
      break;
    }
    ++replaced;
    from = Cursor();
  }
  all.reset();
  anchor_.reset();
  Update();
  GoToLine(text_.Line());
  std::string message = std::to_string(replaced) + (replaced == 1 ? " replacement." : " replacements.");
  if (full) message += "  The next one does not fit in the " + std::to_string(text_.MaxLines()) + " lines.";
  Notice(message);
}

// Alt+Up, Alt+Down: the cursor's line, or the marked lines, one up or down.
void Editor::MoveLines(int by) {
  int first = text_.Line(), last = text_.Line();
  if (Marked()) {
    TextPos a = text_.Clamped(*anchor_), b = text_.Clamped(Cursor());
    if (b < a) std::swap(a, b);
    first = a.line;
    last = b.col == 1 && b.line > a.line ? b.line - 1 : b.line;  // a mark ending at a line's start leaves it
  }
  if (!text_.MoveLines(first, last, by)) return;
  if (anchor_) anchor_->line += by;
}

// Ctrl+Y: the line goes, and to the clipboard; Ctrl+Y's in a row gather their lines.
void Editor::CutLine(bool gather) {
  const int line = text_.Line();
  if (line > text_.Count()) return text_.DeleteLine();  // refused: the error signal
  std::string cut = text_.Between({line, 1}, {line, static_cast<int>(text_.Text(line).size()) + 1});
  if (cut.empty() || cut.back() != '\r') cut.push_back('\r');
  memory_.clipboard = gather ? memory_.clipboard + cut : cut;
  SendToTerminal();
  text_.DeleteLine();
  gathering_ = true;
}

// Alt+I: a file's text at the cursor, whole or not at all.
void Editor::InsertFile() {
  if (files_ == nullptr || !files_->read) return Signal();
  anchor_.reset();
  const std::vector<std::string> names = files_->list ? files_->list() : std::vector<std::string>{};
  constexpr int kColumns = 4, kWidth = 19, kMaxRows = 8;
  const int rows = std::clamp((static_cast<int>(names.size()) + kColumns - 1) / kColumns, 1, kMaxRows);
  const Rect box{promptRow_ - rows - 2, 1, promptRow_ - 1, Console::kCols};
  ScreenSave kept(tk_, box, 0, ScreenSave::Fallback::kCopyGrid);
  tk_.DrawBox(box, {.style = 1, .border = Theme{}.accent, .fill = Theme{}.normal});
  tk_.PrintAt(" Files in the current directory ", box.top, 3, Theme{}.accent);
  if (names.empty()) tk_.PrintAt("(none)", box.top + 1, 3, Theme{}.normal);
  const std::size_t slots = static_cast<std::size_t>(rows * kColumns);
  for (std::size_t i = 0; i < names.size() && i < slots; ++i) {
    std::string shown = names[i];
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
    }
    if (i + 1 == slots && names.size() > slots) shown = "... " + std::to_string(names.size() - slots + 1) + " more";
    if (shown.size() > kWidth - 1) shown = shown.substr(0, kWidth - 2) + "~";
    tk_.PrintAt(shown, box.top + 1 + static_cast<int>(i) / kColumns, 3 + static_cast<int>(i % kColumns) * kWidth,
                Theme{}.normal);
  }
  const std::optional<std::string> path = Ask("Insert file:", {});
  kept.Restore();
  if (!path || path->empty()) return;
  const InsertedText in = files_->read(*path);
  if (!in.error.empty()) {
    Signal();
    return Notice(in.error);
  }
  if (!text_.InsertWhole(in.cp437)) {
    return Notice(*path + " does not fit: the text holds " + std::to_string(text_.MaxLines()) +
                  " lines.  Nothing was inserted.");
  }
  Notice("Inserted " + *path + (in.note.empty() ? "." : ": " + in.note));
}

// The next word of two letters or more at or after `from`: letters and
// apostrophes inside them; @-codes, and words with digits, are skipped.
std::optional<TextMatch> Editor::NextWord(TextPos from) const {
  auto letter = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 154) || (c >= 160 && c <= 165);
  };
  for (int line = std::max(1, from.line); line <= text_.Count(); ++line) {
    const std::string& s = text_.Text(line);
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == '@') {
        const std::size_t close = s.find('@', i + 1);
        i = close == std::string::npos ? i + 1 : close + 1;
        continue;
      }
      if (!letter(c) && !(c >= '0' && c <= '9')) {
        ++i;
        continue;
      }
      std::size_t j = i;
      bool digits = false;
      while (j < n) {
        const auto d = static_cast<unsigned char>(s[j]);
        if (d >= '0' && d <= '9') {
          digits = true;
        } else if (!letter(d) && !(d == '\'' && j + 1 < n && letter(static_cast<unsigned char>(s[j + 1])))) {
          break;
        }
        ++j;
      }
      const TextPos start{line, static_cast<int>(i) + 1};
      if (!digits && j - i >= 2 && !(start < from)) return TextMatch{start, {line, static_cast<int>(j) + 1}};
      i = j;
    }
  }
  return std::nullopt;
}

// F7: from the cursor to the end, each word the dictionary lacks, marked, with a box of suggestions.
void Editor::CheckSpelling() {
  if (spelling_ == nullptr || !spelling_->ready) return Signal();
  if (const std::string problem = spelling_->ready(); !problem.empty()) {
    Signal();
    return Notice(problem);
  }
  anchor_.reset();
  TextPos from = Cursor();
  for (;;) {
    const std::optional<TextMatch> w = NextWord(from);
    if (!w) return Notice("Spelling checked to the end of the text.");
    const std::string word = text_.Between(w->from, w->to);
    from = w->to;
    if (spelling_->good(word)) continue;
    Show(*w);
    const std::vector<std::string> offered = spelling_->suggest(word);
    const SpellingAnswer a = AskSpelling(word, offered);
    anchor_.reset();
    if (a.kind == SpellingAnswer::kStop) break;
    if (a.kind == SpellingAnswer::kAdd) {
      if (const std::string problem = spelling_->add(word); !problem.empty()) {
        Signal();
        Update();
        return Notice(problem);
      }
    } else if (a.kind == SpellingAnswer::kReplace) {
      if (text_.Replace(w->from, w->to, offered[static_cast<std::size_t>(a.choice)])) from = Cursor();
    }
  }
  Update();
}

// The box of suggestions, placed where it leaves the marked word in view.
Editor::SpellingAnswer Editor::AskSpelling(std::string_view word, const std::vector<std::string>& offered) {
  constexpr int kShown = 8, kWidth = 34;
  const int rows = std::max(1, std::min(kShown, static_cast<int>(offered.size())));
  const int height = rows + 4;
  const int top =
      window_.Row() - window_.TopRow() < window_.Rows() / 2 ? window_.BottomRow() - height + 1 : window_.TopRow();
  const Rect box{top, Console::kCols - kWidth - 2, top + height - 1, Console::kCols - 3};
  ScreenSave kept(tk_, box, 1, ScreenSave::Fallback::kCopyGrid);
  tk_.DrawBox(box, {.style = 1, .border = Theme{}.accent, .fill = Theme{}.normal, .shadow = 1});
  std::string title = " Not in the dictionary: " + std::string(word) + " ";
  if (static_cast<int>(title.size()) > kWidth - 2) title = title.substr(0, static_cast<std::size_t>(kWidth - 3)) + " ";
  tk_.PrintAt(title, box.top, box.left + 1, Theme{}.accent);
  tk_.PrintAt("Enter  S skips  A adds  Esc stops", box.bottom - 1, box.left + 1, Theme{}.accent);
  int current = 0, first = 0;
  const int count = static_cast<int>(offered.size());
  tk_.console().SetCursorVisible(false);
  for (;;) {
    for (int r = 0; r < rows; ++r) {
      const int i = first + r;
      std::string line =
          i < count ? " " + offered[static_cast<std::size_t>(i)] : (count == 0 && r == 0 ? " (no suggestions)" : "");
      line.resize(static_cast<std::size_t>(kWidth - 2), ' ');
      tk_.PrintAt(line, box.top + 1 + r, box.left + 1, i == current && i < count ? tk_.Highlight() : Theme{}.normal);
    }
    const InputEvent e = tk_.NextKey();
    const char c = static_cast<char>(e.key.ascii >= 'a' && e.key.ascii <= 'z' ? e.key.ascii - 'a' + 'A' : e.key.ascii);
    if (e.IsKeyOf(Scan::Escape)) return {SpellingAnswer::kStop};
    if (e.IsKeyOf(Scan::Enter)) {
      if (count > 0) return {SpellingAnswer::kReplace, current};
      Signal();
    } else if (c == 'S' && e.key.ascii != 0) {
      return {SpellingAnswer::kSkip};
    } else if (c == 'A' && e.key.ascii != 0) {
      return {SpellingAnswer::kAdd};
    } else if (e.Is(Scan::Up) || e.Is(Scan::Down) || e.Is(Scan::Home) || e.Is(Scan::End)) {
      if (count == 0) continue;
      current = e.Is(Scan::Up) ? current - 1 : e.Is(Scan::Down) ? current + 1 : e.Is(Scan::Home) ? 0 : count - 1;
      current = std::clamp(current, 0, count - 1);
      first = std::clamp(first, current - rows + 1, current);
    }
  }
}

// What no key row says: marking with Shift, the exit keys the Bulletin Text command gives, the mouse.
constexpr std::string_view kEditorNotes[] = {
    "Shift+moves       mark text, as a mouse drag does;  typing replaces it",
    "F10, Escape       leave and save;  leave, asking whether to save changes",
    "Mouse             click: move there;  drag: mark;  the wheel and the",
    "                  scroll bar scroll;  a right click is Escape",
};
const KeyHelp kEditorHelp{"Editor keys", Editor::Keys(), kEditorNotes};

}  // namespace

const HelpText kBodyEditorHelp = kEditorHelp;

std::vector<std::string> BodyEditorKeys() { return KeyNames(Editor::Keys()); }

EditorResult EditText(Toolkit& tk, const EditorOptions& options, std::vector<std::string>& lines) {
  const Rect& w = options.window;
  // No line to edit or no text area inside the frame: nothing opens.
  if (lines.size() < 2 || w.bottom - w.top < 2 || w.right - w.left < 2) return {};
  std::optional<ScreenSave> kept;
  if (!options.keepScreen) {
    kept.emplace(tk, w, options.look.shadow);
    if (!kept->saved()) return {};
  }
  EditorMemory ownMemory;
  EditorMemory& memory = options.memory != nullptr ? *options.memory : ownMemory;
  TextBuffer text(lines,
                  {.wrapWidth = options.wrapWidth,
                   .lineOutput = options.lineOutput,
                   .tabWidth = tk.Defaults().tabWidth,
                   .shownWidth = w.right - w.left - 1,
                   .insert = (tk.console().ShiftState() & shift::kInsertOn) != 0},
                  &memory.history);
  struct Live {
    const TextBuffer** at;
    ~Live() {
      if (at) *at = nullptr;
    }
  } live{options.live};
  if (live.at) *live.at = &text;
  EditorWindow window(tk, options, text);
  window.Open(options.title);
  const WheelAccepted wheel(tk, true);  // the wheel scrolls the text
  EditorResult result;
  result.opened = true;
  result.exitKey = Editor(tk, text, window, options, memory).Run();
  text.EndStep();  // the history holds the text as it is left
  if (live.at) *live.at = nullptr;
  result.liveColors = window.CanPaint() ? window.Live() : options.liveColors;
  result.lineCount = std::move(text).Output(lines);
  if (kept) kept->Restore();
  return result;
}

}  // namespace quirno
