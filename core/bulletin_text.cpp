// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#include "core/bulletin_text.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/body_look.h"
#include "domain/bulletin_import.h"
#include "domain/form_files.h"
#include "domain/record_bytes.h"
#include "entry/tedit.h"
#include "entry/text_buffer.h"
#include "platform/codepage.h"
#include "platform/keys.h"
#include "platform/spell_checker.h"

namespace quirno {
namespace {

// Lines 1..count into the body; lines above the count keep their old bytes,
// the count alone says what the body is.
void StoreBody(BulletinForm& form, const std::vector<std::string>& lines, int count) {
  // Both callers pass kMaxLines + 1 strings with slot 0 unused, so the clamp keeps the index
  // inside them whatever count arrives.
  count = std::clamp(count, 0, BulletinForm::kMaxLines);
  for (int i = 1; i <= count; ++i) form.SetBodyLine(i, lines[static_cast<std::size_t>(i)]);
  form.SetLineCount(static_cast<std::int16_t>(count));
}

// The editor's colour state is the pair's attribute byte (background 0-15 as coded).
std::uint8_t StateOf(ColorPair c) { return c.Attribute(); }
// The inverse of StateOf: the painter hands its colour from call to call as this one byte.
ColorPair PairOf(std::uint8_t state) { return ColorPair::FromAttribute(state); }
// A colour as the writer codes it: outside 0-15 it writes the digit 0.
int Coded(int v) { return v >= 0 && v <= 15 ? v : 0; }
constexpr TextAttribute kCallersScreen = 0x07;  // a caller's cleared screen

// Only the number 1 goes without the "s", so 0 gives "0 lines".
std::string Plural(int n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// A name of the host (UTF-8) as typed in code page 437, and back for the screen.
std::string HostText(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) out += codepage::Utf8Of(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace

// The callbacks hold a reference to p, so the returned object must not outlive it.
TextFiles InsertableFiles(Program& p) {
  TextFiles files;
  files.list = [&p] {
    std::vector<std::string> names;
    // With no host path or no listing the result is an empty list, not an error.
    const auto here = p.fs.HostPath(".");
    if (!here) return names;
    if (auto listing = p.fs.Listing(*here)) names = std::move(*listing);
    // Names with a leading dot go first, so the directory test further down is not spent on them.
    std::erase_if(names, [](const std::string& n) { return n.empty() || n[0] == '.'; });
    // Sorted by byte value: capitals come before small letters.
    std::sort(names.begin(), names.end());
    std::erase_if(names, [&p](const std::string& n) { return p.fs.IsDirectory(n); });
    return names;
  };
  files.read = [&p](std::string_view typed) {
    InsertedText in;
    const std::string path = HostText(typed);
    std::string bytes;
    // Each failure returns with error set and cp437 still empty, so a refused file inserts nothing
    // at all.
    if (const FsResult r = ReadWholeFile(p.fs, path, kMaxImportBytes, bytes); !r) {
      in.error = codepage::TerminalSafe(r.error);
      return in;
    }
    const TextBody body = TextToBody(bytes);
    const std::string name = codepage::TerminalSafe(path);
    if (!body.error.empty()) {
      in.error = name + ": " + body.error;
      return in;
    }
    // A text too long for a body is refused whole, while losses within a line are let through and
    // told in the note.
    if (body.linesLeftOut > 0) {
      in.error = name + " has more than " + std::to_string(BulletinForm::kMaxLines) + " lines: nothing was inserted.";
      return in;
    }
    // Each line ends in a carriage return, the last one too: lines "A" and "B" become "A\rB\r".
    for (const std::string& line : body.lines) in.cp437 += line + '\r';
    std::vector<std::string> dropped;
    if (body.escapeSequences > 0) dropped.push_back(Plural(body.escapeSequences, "escape sequence"));
    if (body.controlCharacters > 0) dropped.push_back(Plural(body.controlCharacters, "control character"));
    in.note = Plural(static_cast<int>(body.lines.size()), "line");
    // Three lines with two escape sequences and one control character dropped read "3 lines;
    // dropped 2 escape sequences, 1 control character."
    for (std::size_t i = 0; i < dropped.size(); ++i) in.note += (i == 0 ? "; dropped " : ", ") + dropped[i];
    if (body.unmappable > 0) in.note += "; " + Plural(body.unmappable, "character") + " made \"?\"";
    if (body.linesCut > 0) in.note += "; " + Plural(body.linesCut, "line") + " cut at column 78";
    in.note += ".";
    return in;
  };
  return files;
}

SpellingSource Spelling(Program& p) {
  SpellingSource s;
  // An empty string means the speller can be used; anything else is the reason it cannot. The
  // dictionary is opened on the first call and kept in p, so later editing sessions use the same
  // one.
  s.ready = [&p] {
    if (p.speller) return std::string();
    // A failed open is remembered by its reason, which is given again without another try.
    if (!p.spellerProblem.empty()) return p.spellerProblem;
    const char* lang = std::getenv("LC_ALL");
    // LC_ALL overrides LANG, and a variable set to nothing counts as not set.
    if (lang == nullptr || *lang == 0) lang = std::getenv("LANG");
    p.speller = SpellChecker::Open(lang != nullptr ? lang : "", p.spellerProblem);
    if (!p.speller) return p.spellerProblem;
    std::string words;
    // A word list that is missing or cannot be read is passed over: checking goes on with the
    // dictionary alone.
    if (ReadWholeFile(p.fs, std::string(kWordListFile), kMaxImportBytes, words)) {
      std::size_t at = 0;
      // A last line without a newline still counts, and a carriage return before the newline is
      // dropped. In "Foo\r\nBar" the first newline is at 4, giving "Foo"; the search resumes at 5,
      // finds none, takes "Bar" up to 8 and ends with at = 9.
      while (at < words.size()) {
        std::size_t end = words.find('\n', at);
        if (end == std::string::npos) end = words.size();
        std::string w = words.substr(at, end - at);
        if (!w.empty() && w.back() == '\r') w.pop_back();
        if (!w.empty()) p.speller->Add(w);
        at = end + 1;
      }
    }
    return std::string();
  };
  // This and the two callbacks below use p.speller unchecked, so ready must have returned an empty
  // string first.
  s.good = [&p](std::string_view w) { return p.speller->Good(w); };
  s.suggest = [&p](std::string_view w) { return p.speller->Suggest(w); };
  s.add = [&p](std::string_view w) {
    // The running speller learns the word before the file is touched: if the file then fails, the
    // word still counts as good until the program ends.
    p.speller->Add(w);
    std::string words;
    // A missing file starts a new list, but one that exists and cannot be read is an error; going
    // on would replace its words with the new one alone.
    if (p.fs.FindFile(kWordListFile)) {
      if (const FsResult r = ReadWholeFile(p.fs, std::string(kWordListFile), kMaxImportBytes, words); !r) {
        return codepage::TerminalSafe(r.error);
      }
    }
    // Without this, a list lacking a final newline would join its last word to the new one.
    if (!words.empty() && words.back() != '\n') words.push_back('\n');
    words += std::string(w) + "\n";
    if (const FsResult r = p.fs.WriteFile(kWordListFile, words); !r) return codepage::TerminalSafe(r.error);
    return std::string();
  };
  return s;
}

LinePainter BodyPainter(const BulletinForm& form, const ProgramConfig& config) {
  LinePainter painter;
  // The form's colours pass through Coded, so an out-of-range value is painted as the colour the
  // writer would give it.
  painter.start = StateOf({Coded(form.BodyTextColor()), Coded(form.BodyTextBackground())});
  painter.empty = kCallersScreen;
  painter.warning = kMistakeAttr;
  // Paints one line at a time: start is the colour in force before its first character, and
  // look.end the colour left for what follows. config is captured by value, so the painter does
  // not depend on the caller's copy.
  painter.paint = [config](std::string_view text, std::uint8_t start) {
    const TypedLine typed = LookOfTypedLine(text, PairOf(start), config);
    LineLook look;
    look.cells.reserve(typed.cells.size());
    // Each kind adds exactly one attribute, which keeps look.cells in step with the typed
    // characters.
    for (const TypedCell& c : typed.cells) {
      switch (c.kind) {
        case TypedCell::kShown:
        case TypedCell::kColorCode:
          // Blinking backgrounds are shown steady.
          look.cells.push_back(c.color.Steady().Attribute());
          break;
        case TypedCell::kCodeWord:
          look.cells.push_back(kCodeWordAttr);
          break;
        case TypedCell::kMistake:
          look.cells.push_back(kMistakeAttr);
          break;
        case TypedCell::kTrailing:
          look.cells.push_back(kCallersScreen);
          break;
      }
    }
    look.end = StateOf(typed.end);
    // The width is given only where codes change it: a line typed 20 wide that shows as 24 reports
    // 24, one that shows as 20 reports -1.
    look.shownWidth = typed.shownWidth != typed.typedWidth ? typed.shownWidth : -1;
    // Judged by what callers see, so a line that fits as typed can still be too wide.
    look.tooWide = typed.shownWidth > kCallerColumns;
    return look;
  };
  return painter;
}

std::vector<CodeEntry> CodeWordEntries(const ProgramConfig& config) {
  std::vector<CodeEntry> entries;
  // The index into kSampleFields is also the number of the sample value, so both must keep the
  // same order.
  for (std::size_t i = 0; i < kSampleFields.size(); ++i) {
    std::string value(record::TrimRight(config.SampleValue(static_cast<int>(i))));
    entries.push_back({std::string(kSampleFields[i].code), value.empty() ? "(no sample value)" : value});
  }
  for (const ControlCode& c : kControlCodes) entries.push_back({std::string(c.word), std::string(c.effect)});
  return entries;
}

void CmdBulletinText(Program& p) {
  BulletinForm& form = p.current;
  const std::string title = "File : " + std::string(form.BulletinName());

  // A count outside 0..50 can only come from a damaged file; take what fits.
  const int oldCount = std::clamp<int>(form.LineCount(), 0, BulletinForm::kMaxLines);
  // Slot 0 stays unused, so that indexes match the form's line numbers from 1.
  std::vector<std::string> lines(BulletinForm::kMaxLines + 1);
  for (int i = 1; i <= oldCount; ++i) lines[static_cast<std::size_t>(i)] = record::TrimRight(form.BodyLine(i));

  // A hang-up while the editor is open keeps the text as it stands in the editor.
  const TextBuffer* live = nullptr;
  // live stays null until the editor sets it through the .live option, and a hang-up before that
  // leaves the form alone. held is declared after live, so it is destroyed first and its callback
  // never refers to a dead pointer.
  const HeldBulletin held(p, [&live](OpenBulletin& b) {
    if (live == nullptr) return;
    std::vector<std::string> shown(BulletinForm::kMaxLines + 1);
    const int count = live->Copy(shown);
    StoreBody(b.form, shown, count);
  });
  // The editor gets these three by address, so they must live until EditText returns.
  const LinePainter painter = BodyPainter(form, p.config);
  const TextFiles files = InsertableFiles(p);
  const SpellingSource spelling = Spelling(p);
  const EditorResult edit =
      EditText(p.tk,
               {.window = {1, 1, 24, 80},
                .title = title,
                .wrapWidth = 78,
                .lineOutput = true,
                .look = {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1},
                .exitKeys = {keys::Ext(Scan::F10), keys::kEscape},
                .help = &kBodyEditorHelp,
                .live = &live,
                .painter = &painter,
                .liveColors = p.liveColors,
                .codes = CodeWordEntries(p.config),
                .memory = &p.editor,
                .files = &files,
                .spelling = &spelling,
                .unsaved = HasUnsavedChanges(p),
                .showUnsaved = true},
               lines);
  if (!edit.opened) {
    // The editor could not save the screen under its window and did not open.
    Warn(p, {"There is not enough memory to edit the bulletin text.", "The bulletin has not been changed."}, true);
    return;
  }
  p.liveColors = edit.liveColors;

  const int newCount = std::clamp(edit.lineCount, 0, BulletinForm::kMaxLines);
  // Compared with the raw count, not oldCount: a damaged count of 60 differs from any count the
  // editor can return, so it is treated as a change even if nothing was typed. The comparison has
  // to come before StoreBody, which overwrites the old text.
  bool changed = newCount != form.LineCount();
  for (int i = 1; i <= newCount && !changed; ++i) {
    // Trailing blanks do not count as a change.
    changed = record::TrimRight(lines[static_cast<std::size_t>(i)]) != record::TrimRight(form.BodyLine(i));
  }
  // The text goes into the current bulletin whichever key ended the editor; what follows decides
  // only about the disk.
  StoreBody(form, lines, newCount);

  // F10 saves without asking, even when nothing changed. Escape asks only after a change, and a no
  // leaves the new text in memory.
  bool save = edit.exitKey == keys::Ext(Scan::F10);
  if (!save && changed) {
    SetMessage(p, {kWarningTitle, "You have made changes to the body of the bulletin.  If you do",
                   "not save them their information will be lost.  The information",
                   "will remain in the computer, but will not be saved on disk.",
                   "Should the changes you have made be saved to disk?"});
    save = AskYesNo(p, 5);
  }
  if (save) SaveCurrentForm(p);
  p.console.SetCursorVisible(false);
}

}  // namespace quirno
