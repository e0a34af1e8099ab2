// The full-screen word-wrapping text editor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/text_buffer.h"
#include "toolkit/code_picker.h"
#include "toolkit/help_window.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Live colours: what each cell of a line shows, from the state the line starts
// in. The state runs on from line to line; it is the colour in effect, the
// foreground in bits 0-3 and the background (0-15) in bits 4-7, and the colour
// picker opens on it.
struct LineLook {
  std::vector<TextAttribute> cells;  // one per character of the text
  std::uint8_t end = 0;              // the state the next line starts in
  int shownWidth = -1;               // the columns a reader sees it take; -1: the typed ones
  bool tooWide = false;              // more than a reader's screen holds
};
struct LinePainter {
  // The line's text without its hard-return mark, and the state before it.
  std::function<LineLook(std::string_view text, std::uint8_t start)> paint;
  std::uint8_t start = 0x07;     // line 1's state
  TextAttribute empty = 0x07;    // cells past a line's text, rows past the lines in use
  TextAttribute warning = 0x4F;  // a too wide line's shown width on the bottom border
};
// What the editor keeps from one edit to the next: the undo history of the
// text (the editor opened again on the text it left goes on with it; on any
// other it starts anew) and the text last cut or copied.
struct EditorMemory {
  EditHistory history;
  std::string clipboard;      // code page 437, a CR for each line end
  std::string find, replace;  // what Ctrl+F and Ctrl+R offer again
};

// What Alt+I inserts: the files it lists, and a file read as text.
struct InsertedText {
  std::string error;  // non-empty: nothing goes in (the reason)
  std::string cp437;  // the text, a CR after each line
  std::string note;   // what the reading dropped or changed, for the message; may be empty
};
struct TextFiles {
  std::function<std::vector<std::string>()> list;  // the current directory's files
  std::function<InsertedText(std::string_view path)> read;
};

// F7's dictionary. Words are code page 437.
struct SpellingSource {
  std::function<std::string()> ready;  // readies the dictionary: "" or why there is none
  std::function<bool(std::string_view word)> good;
  std::function<std::vector<std::string>(std::string_view word)> suggest;
  std::function<std::string(std::string_view word)> add;  // to the word list: "" or the problem
};

struct EditorOptions {
  Rect window{};             // frame included; the text area lies inside it, the scroll bar on its right border
  std::string_view title{};  // shown in the top border; may be empty
  int wrapWidth = 0;         // right margin of word wrap; 0 = no word wrap
  bool lineOutput = true;    // hand the lines back as shown; false = one string per paragraph
  BoxLook look{};            // style 0 = no frame; border: title brackets and status; fill: the text
  // E.g. keys::Ext(Scan::F10), keys::kEscape: a character by its character, an extended key by its scan code.
  std::vector<KeyPress> exitKeys{};
  bool keepScreen = false;         // leave the window on the screen rather than restore what it covered
  const HelpText* help = nullptr;  // F1 shows it and the edit goes on
  // While the edit runs, *live points at its text (else null): what a hang-up
  // keeps of an edit that has not come back yet.
  const TextBuffer** live = nullptr;
  // Live colours and shown widths (the bottom border's "shown 84"); null: the one-colour view only.
  const LinePainter* painter = nullptr;
  bool liveColors = true;                    // at the start; F5 switches; never on a monochrome screen
  std::vector<CodeEntry> codes{};            // F4's code words; F3 picks a colour code in any case
  EditorMemory* memory = nullptr;            // none: history and clipboard last for this edit
  const TextFiles* files = nullptr;          // Alt+I; none: the error signal
  const SpellingSource* spelling = nullptr;  // F7; none: the error signal
  // The frame shows "*" while the text has changes its file lacks: from the
  // start when it had them on opening, else once it differs from the text as opened.
  bool unsaved = false;
  bool showUnsaved = false;  // whether the frame shows the mark at all
};

// The editor's keys as the Bulletin Text command sets it up (F10 saves, Escape asks).
extern const HelpText kBodyEditorHelp;
// The names of the editor's own keys (its rows), for the tests that hold the rows, the help and the README together.
std::vector<std::string> BodyEditorKeys();

struct EditorResult {
  bool opened = false;      // false: the screen under the window could not be saved; nothing changed
  KeyPress exitKey{};       // the exit key (as exitKeys names it) that ended the edit; a right click gives
                            // Escape's, a click outside the window none
  int lineCount = 0;        // lines in use
  bool liveColors = false;  // as F5 left them
};

// Edits lines[1..N] (lines[0] unused; N = lines.size() - 1) until one of the
// exit keys is pressed. The tab width, the title and cursor looks and the
// click rules are the toolkit's defaults. Besides the keys it takes typed
// code page 437 characters, pastes, the character map (F2, Shift+F2), the
// colour and code pickers (F3, F4), live colours (F5), the mouse wheel, undo
// and redo, and marks with cut, copy and paste (a copy goes to the terminal's
// clipboard too).
EditorResult EditText(Toolkit& tk, const EditorOptions& options, std::vector<std::string>& lines);

}  // namespace quirno
