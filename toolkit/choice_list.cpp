#include "toolkit/choice_list.h"

#include <algorithm>

#include "platform/text.h"
#include "toolkit/pdm.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

// The entry whose hot letter this key is, or -1. Alt+letter arrives with its scan code only.
int HotEntry(const std::vector<ListEntry>& entries, const InputEvent& e) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const char hot = text::Upper(entries[i].hotKey);
    if (hot == 0) continue;
    if (e.key.ascii != 0 ? text::Upper(static_cast<char>(e.key.ascii)) == hot
                         : e.key.scan == HotKeyScanCode(static_cast<unsigned char>(hot))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// What a key does in the list: moves to the entry `to` gives (from the
// current one and the number of entries), chooses, or cancels. The entries'
// hot letters come after these rows.
struct ListStep {
  enum Kind { kMove, kChoose, kCancel } kind = kMove;
  int (*to)(int current, int count) = nullptr;
};
constexpr KeyRow<ListStep> kListKeys[] = {
    {keys::Ext(Scan::Up), {.to = [](int c, int n) { return c == 0 ? n - 1 : c - 1; }}, ""},
    {keys::Ext(Scan::Down), {.to = [](int c, int n) { return c == n - 1 ? 0 : c + 1; }}, ""},
    {keys::Ext(Scan::Home), {.to = [](int, int) { return 0; }}, ""},
    {keys::Ext(Scan::PgUp), {.to = [](int, int) { return 0; }}, ""},
    {keys::Ext(Scan::End), {.to = [](int, int n) { return n - 1; }}, ""},
    {keys::Ext(Scan::PgDn), {.to = [](int, int n) { return n - 1; }}, ""},
    {keys::kEnter, {ListStep::kChoose}, ""},
    {keys::Ext(Scan::Enter), {ListStep::kChoose}, ""},  // with Alt
    {keys::kEscape, {ListStep::kCancel}, ""},
};

}  // namespace

int ChooseFromList(Toolkit& tk, const Theme& theme, int top, int left, std::string_view title,
                   const std::vector<ListEntry>& entries, int initial) {
  if (entries.empty()) return -1;
  std::size_t width = title.size() + 2;
  for (const ListEntry& e : entries) width = std::max(width, e.text.size());
  const int inner = static_cast<int>(width) + 2;
  const int count = static_cast<int>(entries.size());
  const Rect box{top, left, top + count + 1, left + inner + 1};

  tk.HideMouse();
  ScreenSave kept(tk, box, 1, ScreenSave::Fallback::kCopyGrid);
  tk.DrawBox(box, {.style = 1, .border = theme.accent, .fill = theme.normal, .shadow = 1});
  if (!title.empty()) tk.PrintAt(" " + std::string(title) + " ", top, left + 2, theme.accent);

  const TextAttribute highlight = static_cast<TextAttribute>(tk.Defaults().highlightAttr);
  int current = std::clamp(initial, 0, count - 1);
  auto draw = [&](int i) {
    std::string line = " " + entries[static_cast<std::size_t>(i)].text;
    line.resize(static_cast<std::size_t>(inner), ' ');
    tk.PrintAt(line, top + 1 + i, left + 1, i == current ? highlight : theme.normal);
  };
  for (int i = 0; i < count; ++i) draw(i);

  for (;;) {
    const InputEvent e = tk.NextEvent();
    int next;  // set by each way that moves the highlight
    if (e.kind == InputEvent::Kind::kRightButton) {
      tk.WaitMouseRelease();
      return -1;
    }
    if (e.kind == InputEvent::Kind::kLeftButton) {
      if (e.row <= top || e.row > top + count || e.col <= left || e.col > left + inner) continue;
      tk.WaitMouseRelease();
      const int entry = e.row - top - 1;
      if (entry == current) return current;  // a click on the highlighted entry chooses it
      next = entry;
    } else if (const KeyRow<ListStep>* row = FindKey(std::span(kListKeys), e.key)) {
      if (row->action.kind == ListStep::kChoose) return current;
      if (row->action.kind == ListStep::kCancel) return -1;
      next = row->action.to(current, count);
    } else if (const int hot = HotEntry(entries, e); hot >= 0) {
      return hot;
    } else {
      tk.Beep();
      continue;
    }
    const int old = current;
    current = next;
    draw(old);
    draw(current);
  }
}

}  // namespace quirno
