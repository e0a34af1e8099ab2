// The full-screen word-wrapping text editor: what each key and the mouse do to the text buffer, the key
// tables, the help and EditText; editor_window.cpp draws it.
#include "entry/tedit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "entry/editor_window.h"
#include "entry/text_buffer.h"
#include "platform/codepage.h"
#include "platform/keys.h"
#include "toolkit/charmap.h"
#include "toolkit/code_picker.h"
#include "toolkit/color_picker.h"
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
        clickOutsideExits_(tk.Defaults().clickOutsideExits != 0),
        escapeKey_(KeyTextOf(tk.EscapeKey())) {}

  // Edits until an exit key; its key text.
  std::string Run();

 private:
  struct Event {
    std::string key;         // a key to process (empty: nothing)
    bool exit = false;       // the edit ends whatever the key
    bool typed = false;      // a character typed on the terminal: never a control or exit key
    std::uint8_t shift = 0;  // the shift keys held with a key
  };
  struct WindowKey {
    Scan scan;
    void (Editor::*move)();
  };
  static const WindowKey kWindowKeys[4];

  Event ReadEvent();
  Event Click(int row, int col);
  Event ClickScrollBar(int row);
  bool Ends(const Event& e) const;
  void Dispatch(const Event& e);
  bool DispatchTerminalKey(const std::string& key);
  bool DispatchMarkKey(const Event& e);
  bool Move(std::uint8_t scan);
  void Type(unsigned char c);
  void TypeAtCursor(unsigned char c);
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

  Toolkit& tk_;
  TextBuffer& text_;
  EditorWindow& window_;
  EditorMemory& memory_;
  std::optional<TextPos> anchor_;  // the mark's other end
  const std::vector<std::string>& exitKeys_;
  const HelpText* help_;
  const std::vector<CodeEntry>& codes_;
  const bool clickOutsideExits_;
  const std::string escapeKey_;
};

using TextEdit = void (TextBuffer::*)();

struct CharacterKey {
  std::uint8_t code;
  TextEdit edit;
};
constexpr CharacterKey kCharacterKeys[] = {
    {keys::kEnter.ascii, &TextBuffer::Enter},
    {keys::kBackspace.ascii, &TextBuffer::Backspace},
    {keys::kTab.ascii, &TextBuffer::Tab},
    {keys::Ctrl('N').ascii, &TextBuffer::OpenLine},
    {keys::Ctrl('Y').ascii, &TextBuffer::DeleteLine},
    {keys::Ctrl('T').ascii, &TextBuffer::DeleteWord},
};

struct ExtendedKey {
  Scan scan;
  TextEdit edit;
};
// The moves of the text alone; with Shift they mark.
constexpr ExtendedKey kMoveKeys[] = {
    {Scan::Up, &TextBuffer::Up},
    {Scan::Down, &TextBuffer::Down},
    {Scan::Left, &TextBuffer::Left},
    {Scan::Right, &TextBuffer::Right},
    {Scan::CtrlLeft, &TextBuffer::WordLeft},
    {Scan::CtrlRight, &TextBuffer::WordRight},
    {Scan::Home, &TextBuffer::Home},
    {Scan::End, &TextBuffer::End},
};
constexpr ExtendedKey kEditKeys[] = {
    {Scan::Ins, &TextBuffer::ToggleInsert},
    {Scan::Del, &TextBuffer::Delete},
};

// Moves by the rows the window shows; with Shift they mark too.
const Editor::WindowKey Editor::kWindowKeys[4] = {
    {Scan::CtrlHome, &Editor::TopOfText},
    {Scan::CtrlEnd, &Editor::EndOfText},
    {Scan::PgUp, &Editor::PageUp},
    {Scan::PgDn, &Editor::PageDown},
};

std::string Editor::Run() {
  Update();  // the text as word wrap left it on opening
  for (;;) {
    if (text_.DeletePending()) {
      text_.CompleteBackspace();
    } else {
      window_.ShowStatus();
      window_.ShowWidth();
      window_.ShowCursor();
      const Event e = ReadEvent();
      if (Ends(e)) return e.key;
      Dispatch(e);
    }
    if (text_.WrapPending()) text_.Wrap();
    Update();
  }
}

bool Editor::Ends(const Event& e) const {
  if (e.exit) return true;
  if (e.typed) return false;  // a typed arrow symbol (code 27) is not Escape
  return !e.key.empty() && std::find(exitKeys_.begin(), exitKeys_.end(), e.key) != exitKeys_.end();
}

// The effects of the last edits, then the window.
void Editor::Update() {
  const TextEffects effects = text_.TakeEffects();
  for (int i = 0; i < effects.signals; ++i) Signal();
  window_.Follow(effects);
  window_.SetMark(Marked() ? anchor_ : std::nullopt);
  window_.Redraw();
  text_.ForgetChanges();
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
  // Temporary: the editor still dispatches on key texts.
  if (IsKey(e.key.scan, Scan::Typed)) return {KeyTextOf(e), false, true};
  return {KeyTextOf(e), false, false, e.key.shift};
}

// A left click: a key to process, or the cursor moved to the clicked cell.
Editor::Event Editor::Click(int row, int col) {
  const Rect& frame = window_.Frame();
  auto outside = [this](Scan toward) {
    return clickOutsideExits_ ? Event{std::string(), true} : Event{KeyText(toward), false};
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
  if (row == window_.TopRow()) return {KeyText(Scan::Up), false};
  if (row == window_.BottomRow()) return {KeyText(Scan::Down), false};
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
  const std::string& key = e.key;
  if (e.typed) {
    // The PC's symbols for the codes a caller's terminal acts on (♪ is CR, ← is
    // Escape) would act on it from the display file: refused, as the character map refuses them.
    const auto c = static_cast<unsigned char>(key[0]);
    if (!InsertableCharacter(c)) return Signal();
    return Type(c);
  }
  if (key.empty() || DispatchMarkKey(e) || DispatchTerminalKey(key)) return;
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ') return Type(static_cast<unsigned char>(key[0]));
  anchor_.reset();  // any other key ends the mark
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    for (const CharacterKey& k : kCharacterKeys) {
      if (c == k.code) return (text_.*k.edit)();
    }
    return;
  }
  if (key.size() != 2 || key[0] != '\0') return;
  const auto scan = static_cast<unsigned char>(key[1]);
  if (Move(scan)) return;
  for (const ExtendedKey& k : kEditKeys) {
    if (IsKey(scan, k.scan)) return (text_.*k.edit)();
  }
}

// A move of the cursor by its key; false for any other key.
bool Editor::Move(std::uint8_t scan) {
  for (const ExtendedKey& k : kMoveKeys) {
    if (IsKey(scan, k.scan)) {
      (text_.*k.edit)();
      return true;
    }
  }
  for (const WindowKey& k : kWindowKeys) {
    if (IsKey(scan, k.scan)) {
      (this->*k.move)();
      return true;
    }
  }
  return false;
}

// Marks, the clipboard, undo and redo; false for any other key.
bool Editor::DispatchMarkKey(const Event& e) {
  const std::string& key = e.key;
  if (key.size() == 1) {
    const auto c = static_cast<std::uint8_t>(key[0]);
    if (c == keys::Ctrl('X').ascii) {
      Cut();
    } else if (c == keys::Ctrl('V').ascii) {
      PasteClipboard();
    } else if (c == keys::kBackspace.ascii && Marked()) {
      RemoveMarked();
    } else {
      return false;
    }
    return true;
  }
  if (key.size() != 2 || key[0] != '\0') return false;
  const auto scan = static_cast<std::uint8_t>(key[1]);
  const bool shifted = (e.shift & (shift::kLeftShift | shift::kRightShift)) != 0;
  if (shifted && !IsKey(scan, Scan::Ins) && !IsKey(scan, Scan::Del)) {
    const TextPos from = Cursor();
    if (!Move(scan)) return false;
    if (!anchor_) anchor_ = from;
    return true;
  }
  if (IsKey(scan, Scan::Ins) && shifted) {
    PasteClipboard();
  } else if (IsKey(scan, Scan::Del) && shifted) {
    Cut();
  } else if (IsKey(scan, Scan::CtrlIns) || IsKey(scan, Scan::W)) {
    Copy();  // Ctrl+Ins, Alt+W
  } else if (IsKey(scan, Scan::U) || IsKey(scan, Scan::Backspace)) {
    Undo();  // Alt+U, Alt+Backspace
  } else if (IsKey(scan, Scan::E)) {
    Redo();  // Alt+E
  } else if (IsKey(scan, Scan::Del) && Marked()) {
    RemoveMarked();
  } else {
    return false;
  }
  return true;
}

// The marked text to the clipboard, and to the terminal's as UTF-8; the mark stays.
void Editor::Copy() {
  if (!Marked()) return Signal();
  memory_.clipboard = text_.Between(*anchor_, Cursor());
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

// The keys of today's terminals and the windows over the text; false for any other key.
bool Editor::DispatchTerminalKey(const std::string& key) {
  if (key == KeyText(Scan::Unmappable)) {
    Signal();  // a character code page 437 lacks
  } else if (key == KeyText(Scan::Paste)) {
    Paste();
  } else if (key == KeyText(Scan::WheelUp)) {
    Scroll(-kWheelLines);
  } else if (key == KeyText(Scan::WheelDown)) {
    Scroll(kWheelLines);
  } else if (key == KeyText(Scan::F2)) {
    PickCharacter();
  } else if (key == KeyText(Scan::ShiftF2)) {
    Type(tk_.LastCharacter());
  } else if (key == KeyText(Scan::F3)) {
    PickColor();
  } else if (key == KeyText(Scan::F4)) {
    PickCode();
  } else if (key == KeyText(Scan::F5)) {
    if (window_.CanPaint()) window_.SetLive(!window_.Live());
  } else if (key == KeyText(Scan::F1) && help_ != nullptr) {
    ShowHelp(tk_, Theme{}, *help_);  // puts the screen and the cursor back as they were
  } else {
    return false;
  }
  return true;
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
  const auto c = ChooseColor(tk_, Theme{}, {state & 15, state >> 4});
  if (!c) return;
  constexpr const char* kHex = "0123456789ABCDEF";
  Insert(std::string{'@', kHex[c->background & 15], kHex[c->foreground & 15], '@'});
}

void Editor::PickCode() {
  if (codes_.empty()) return Signal();
  tk_.console().SetCursorVisible(false);
  if (const auto i = ChooseCode(tk_, Theme{}, codes_)) Insert("@" + codes_[*i].word + "@");
}

// Text put in at the cursor as a paste is: one edit; what did not fit is dropped with one error signal.
void Editor::Insert(std::string_view text) {
  if (!text_.Paste(text)) Signal();
}

// The whole paste is one edit of the text and one update of the window; what
// it could not take is dropped with one error signal.
void Editor::Paste() {
  const PastedText paste = tk_.console().TakePaste();
  InsertText(paste.cp437, paste.dropped);
}

// A paste, in place of the marked text if there is one; both are one step.
void Editor::InsertText(std::string_view cp437, int dropped) {
  if (Marked()) text_.Remove(*anchor_, Cursor(), true);
  anchor_.reset();
  const bool all = text_.Paste(cp437);
  if (!all || dropped > 0) Signal();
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
  // Typing takes the place of the marked text, in overwrite mode too.
  const bool replacing = Marked() && !text_.Insert();
  if (Marked()) text_.Remove(*anchor_, Cursor(), true);
  anchor_.reset();
  if (replacing) text_.ToggleInsert();
  TypeAtCursor(c);
  if (replacing) text_.ToggleInsert();
}

void Editor::TypeAtCursor(unsigned char c) {
  if (!text_.StartTyping()) return;
  const char ch = TextBuffer::Typed(static_cast<char>(c));
  window_.Echo(ch);
  text_.Put(ch);
  Update();  // the wrapped text, before the cursor moves past the character
  text_.StepPastTyped();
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

constexpr std::string_view kBodyEditorLines[] = {
    "Arrows            a character or a line;  Ctrl+Left/Right: a word",
    "Home, End         the start or the end of the line",
    "Ctrl+Home/End     the first or the last line;  PgUp, PgDn: a page",
    "Ins               insert or overwrite (INS or OVR on the bottom line)",
    "Enter             insert: split the line;  overwrite: the next line",
    "Tab               to the next tab stop",
    "Backspace, Del    delete before or at the cursor",
    "Ctrl+N, Ctrl+Y    open an empty line;  delete the line;  Ctrl+T: the word",
    "Shift+moves       mark text, as a mouse drag does;  typing replaces it",
    "Ctrl+Ins, Alt+W   copy the mark, to the terminal's clipboard too",
    "Shift+Del, Ctrl+X cut the mark;  Del removes it",
    "Shift+Ins, Ctrl+V paste what was cut or copied",
    "Alt+U, Alt+BkSp   undo the last change;  Alt+E: redo it",
    "F2                the character map;  Shift+F2: its last character again",
    "F3, F4            pick a colour code;  pick a code word such as @USER@",
    "F5                the callers' colours while typing, or one colour",
    "F10, Escape       leave and save;  leave, asking whether to save changes",
    "Mouse             click: move there;  drag: mark;  the wheel and the",
    "                  scroll bar scroll;  a right click is Escape",
};

}  // namespace

const HelpText kBodyEditorHelp{"Editor keys", kBodyEditorLines};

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
