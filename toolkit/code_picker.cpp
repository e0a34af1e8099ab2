#include "toolkit/code_picker.h"

#include <algorithm>

#include "platform/text.h"
#include "toolkit/help_window.h"
#include "toolkit/mscbar.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr int kTop = 3, kLeft = 11, kShown = 18;
constexpr int kWordWidth = 11;  // "@LASTCALL@" and a blank
constexpr int kInner = 58;
constexpr Rect kWindow{kTop, kLeft, kTop + kShown + 1, kLeft + kInner + 1};

// What a key does in the list: moves to the entry `to` gives (from the
// current one, the entries and the rows shown), chooses, closes, or takes
// back the last letter typed.
struct CodeStep {
  enum Kind { kMove, kChoose, kLeave, kErase } kind = kMove;
  int (*to)(int current, int count, int shown) = nullptr;
};
// The list's keys, each with its line of F1's help (a row without one shares
// the line above it); typed letters are no row's.
constexpr KeyRow<CodeStep> kCodeKeys[] = {
    {keys::kBackspace, {CodeStep::kErase}, "Letters           go to the first word that starts with them (Backspace:"},
    {keys::Ext(Scan::Backspace),
     {CodeStep::kErase},
     "                  one letter back); they show on the bottom line"},
    {keys::Ext(Scan::Up),
     {.to = [](int c, int, int) { return std::max(0, c - 1); }},
     "Arrows, PgUp/PgDn the next or a page of words;  Home, End: the first, the last"},
    {keys::Ext(Scan::Down), {.to = [](int c, int n, int) { return std::min(n - 1, c + 1); }}, ""},
    {keys::Ext(Scan::PgUp), {.to = [](int c, int, int s) { return std::max(0, c - (s - 1)); }}, ""},
    {keys::Ext(Scan::PgDn), {.to = [](int c, int n, int s) { return std::min(n - 1, c + (s - 1)); }}, ""},
    {keys::Ext(Scan::Home), {.to = [](int, int, int) { return 0; }}, ""},
    {keys::Ext(Scan::End), {.to = [](int, int n, int) { return n - 1; }}, ""},
    {keys::Ext(Scan::WheelUp), {.to = [](int c, int, int) { return std::max(0, c - 3); }}, ""},
    {keys::Ext(Scan::WheelDown), {.to = [](int c, int n, int) { return std::min(n - 1, c + 3); }}, ""},
    {keys::kEnter, {CodeStep::kChoose}, "Enter, a click    insert the code, such as @USER@"},
    {keys::Ext(Scan::Enter), {CodeStep::kChoose}, ""},  // with Alt
    {keys::kEscape, {CodeStep::kLeave}, "Escape            close the list and insert nothing"},
};
// What no key row says: what the list shows.
constexpr std::string_view kCodeNotes[] = {
    "Each code word with its sample value (what the preview shows in its place)",
    "or what the screen code does on a caller's screen.",
};
const KeyHelp kCodeHelp{"Code word keys", std::span(kCodeKeys), kCodeNotes};

bool StartsWith(const std::string& word, const std::string& prefix) {
  if (prefix.size() > word.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text::Upper(word[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> CodePickerKeys() { return KeyNames(std::span(kCodeKeys)); }
HelpText CodePickerHelp() { return kCodeHelp; }

std::optional<std::size_t> ChooseCode(Toolkit& tk, const Theme& theme, const std::vector<CodeEntry>& entries) {
  if (entries.empty()) return std::nullopt;
  const int count = static_cast<int>(entries.size());
  const int shown = std::min(count, kShown);
  const Rect window{kTop, kLeft, kTop + shown + 1, kWindow.right};
  tk.HideMouse();
  ScreenSave kept(tk, window, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(window, {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  tk.PrintAt(" Code words ", kTop, kLeft + 3, theme.accent);
  const TextAttribute highlight = tk.Highlight();

  int current = 0, first = 0;
  std::string typed;  // the letters typed so far
  auto draw = [&] {
    first = std::clamp(first, std::max(0, current - shown + 1), current);
    for (int r = 0; r < shown; ++r) {
      const int i = first + r;
      const CodeEntry& c = entries[static_cast<std::size_t>(i)];
      std::string line = " @" + c.word + "@";
      line.resize(static_cast<std::size_t>(kWordWidth + 1), ' ');
      line += c.note;
      line.resize(static_cast<std::size_t>(kInner - 1), ' ');
      tk.PrintAt(line, kTop + 1 + r, kLeft + 1, i == current ? highlight : theme.normal);
    }
    DrawScrollBar(tk, window, BarSide::Right, count, current + 1);
    std::string find = typed.empty() ? std::string(16, '\xc4') : "\xb4" + typed + "\xc3";
    find.resize(16, '\xc4');
    tk.PrintAt(find, window.bottom, kLeft + 3, theme.accent);
  };
  draw();

  for (;;) {
    const InputEvent e = tk.NextEvent(true);
    int next = current;
    if (e.kind == InputEvent::Kind::kRightButton) {
      tk.WaitMouseRelease();
      return std::nullopt;
    }
    if (e.kind == InputEvent::Kind::kLeftButton) {
      if (e.col == window.right && e.row > kTop && e.row < window.bottom) {
        current = TrackScrollBar(tk, window, BarSide::Right, count, current + 1) - 1;
        current = std::clamp(current, 0, count - 1);
        draw();
        continue;
      }
      tk.WaitMouseRelease();
      if (e.row <= kTop || e.row >= window.bottom || e.col <= kLeft || e.col >= window.right) continue;
      return static_cast<std::size_t>(first + e.row - kTop - 1);
    }
    if (SharedKey(tk, theme, e, kCodeHelp)) continue;  // puts the list back as it was
    const KeyRow<CodeStep>* row = FindKey(std::span(kCodeKeys), e.key);
    const CodeStep::Kind kind = row != nullptr ? row->action.kind : CodeStep::kMove;
    if (kind == CodeStep::kLeave) return std::nullopt;
    if (kind == CodeStep::kChoose) return static_cast<std::size_t>(current);
    if (kind == CodeStep::kErase) {
      if (!typed.empty()) typed.pop_back();
    } else if (e.key.ascii > ' ' && e.key.ascii < 127) {
      // The letters typed so far find the first word they begin; a letter that
      // fits none starts a new search.
      std::string search = typed + text::Upper(static_cast<char>(e.key.ascii));
      auto found = [&](const std::string& s) {
        for (int i = 0; i < count; ++i) {
          if (StartsWith(entries[static_cast<std::size_t>(i)].word, s)) return i;
        }
        return -1;
      };
      int at = found(search);
      if (at < 0) {
        search = std::string(1, text::Upper(static_cast<char>(e.key.ascii)));
        at = found(search);
      }
      if (at < 0) {
        tk.PlaySound(11);
        continue;
      }
      typed = search;
      next = at;
    } else {
      typed.clear();
      if (row == nullptr) {
        tk.PlaySound(11);
        continue;
      }
      next = row->action.to(current, count, shown);
    }
    current = next;
    draw();
  }
}

}  // namespace quirno
