// An in-process terminal emulator (libvterm) for tests: feed it what a
// writer sends, then read back every cell's glyph and colours and the cursor.
#pragma once

#ifdef QUIRNO_HAVE_VTERM

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace quirno::test {

struct TermColor {
  bool is_default = false;
  bool indexed = false;
  int index = -1;           // palette index when indexed
  int r = 0, g = 0, b = 0;  // when given as RGB
  friend bool operator==(const TermColor&, const TermColor&) = default;
};

struct TermCell {
  char32_t ch = ' ';
  TermColor fg, bg;
  bool bold = false, blink = false, reverse = false, underline = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int cols);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int cols);

  TermCell Cell(int row, int col) const;  // 1-based
  std::string RowText(int row) const;     // UTF-8, trailing blanks kept
  int CursorRow() const;                  // 1-based
  int CursorCol() const;
  bool cursor_visible = true;
  int cursor_shape = 0;  // VTERM_PROP_CURSORSHAPE_*: 1 block, 2 underline; 0 never set
  bool alt_screen = false;
  int bells = 0;
  int scrolled_lines = 0;  // lines pushed off the top

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace quirno::test

#endif
