#include "support/vterm_screen.h"

#ifdef QUIRNO_HAVE_VTERM

#include <vterm.h>

#include "platform/codepage.h"

namespace quirno::test {
namespace {

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* s = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = val->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) s->cursor_shape = val->number;
  if (prop == VTERM_PROP_ALTSCREEN) s->alt_screen = val->boolean;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<VtermScreen*>(user)->bells;
  return 1;
}

int OnPushLine(int, const VTermScreenCell*, void* user) {
  ++static_cast<VtermScreen*>(user)->scrolled_lines;
  return 1;
}

TermColor ColorOf(const VTermColor& c, bool fg) {
  TermColor t;
  t.is_default = fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    t.indexed = true;
    t.index = c.indexed.idx;
  } else {
    t.r = c.rgb.red, t.g = c.rgb.green, t.b = c.rgb.blue;
  }
  return t;
}

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, OnTermProp, OnBell, nullptr, OnPushLine, nullptr,
};

}  // namespace

VtermScreen::VtermScreen(int rows, int cols) : vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtermScreen::Resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

TermCell VtermScreen::Cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  TermCell t;
  t.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  t.fg = ColorOf(c.fg, true);
  t.bg = ColorOf(c.bg, false);
  t.bold = c.attrs.bold;
  t.blink = c.attrs.blink;
  t.reverse = c.attrs.reverse;
  t.underline = c.attrs.underline != 0;
  return t;
}

std::string VtermScreen::RowText(int row) const {
  int rows = 0, cols = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string s;
  for (int col = 1; col <= cols; ++col) codepage::AppendUtf8(s, Cell(row, col).ch);
  return s;
}

int VtermScreen::CursorRow() const {
  VTermPos p{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.row + 1;
}

int VtermScreen::CursorCol() const {
  VTermPos p{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
  return p.col + 1;
}

}  // namespace quirno::test

#endif
