// Terminals for the rep tests: libvterm as it is (it repeats and answers the
// cursor position report), and libvterm behind a filter that drops what a
// terminal ignoring REP (CSI Ps b) would ignore: every REP, or, as tmux 3.3
// does, a REP after a character outside ASCII.
#pragma once

#ifdef QUIRNO_HAVE_VTERM

#include <vterm.h>

#include <string>
#include <string_view>

namespace quirno::test {

enum class RepSupport { kFull, kNone, kAsciiOnly };

// Takes the program's output in pieces as it comes and drops the REP sequences the terminal would ignore.
class RepFilter {
 public:
  explicit RepFilter(RepSupport support) : support_(support) {}

  std::string Apply(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
      const auto c = static_cast<unsigned char>(ch);
      if (seq_.empty()) {
        if (c == 0x1b) {
          seq_.push_back(ch);
          continue;
        }
        if (c >= 0x80) last_ascii_ = false;
        if (c >= 0x20 && c < 0x7f) last_ascii_ = true;
        out.push_back(ch);
        continue;
      }
      seq_.push_back(ch);
      if (seq_.size() == 2) {
        if (c != '[') Flush(out);  // not a control sequence: passed on as it is
        continue;
      }
      if (c >= 0x40 && c <= 0x7e) {  // the final byte
        const bool ignored =
            c == 'b' && (support_ == RepSupport::kNone || (support_ == RepSupport::kAsciiOnly && !last_ascii_));
        if (ignored) {
          seq_.clear();
        } else {
          Flush(out);
        }
      }
    }
    return out;
  }

 private:
  void Flush(std::string& out) {
    out += seq_;
    seq_.clear();
  }

  RepSupport support_;
  std::string seq_;  // an escape sequence not yet complete
  bool last_ascii_ = true;
};

// libvterm behind a RepFilter: what the program sent shows on its screen, and it answers.
class RepTerminal {
 public:
  explicit RepTerminal(RepSupport support, int rows = 25, int cols = 80)
      : filter_(support), vt_(vterm_new(rows, cols)), cols_(cols) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~RepTerminal() { vterm_free(vt_); }
  RepTerminal(const RepTerminal&) = delete;
  RepTerminal& operator=(const RepTerminal&) = delete;

  // Shows `bytes`; returns what the terminal answers (cursor position reports).
  std::string Feed(std::string_view bytes) {
    const std::string shown = filter_.Apply(bytes);
    vterm_input_write(vt_, shown.data(), shown.size());
    vterm_screen_flush_damage(screen_);
    std::string answer;
    char buf[256];
    for (std::size_t n; (n = vterm_output_read(vt_, buf, sizeof buf)) > 0;) answer.append(buf, n);
    return answer;
  }

  std::u32string RowGlyphs(int row) const {
    std::u32string s;
    for (int col = 1; col <= cols_; ++col) {
      VTermScreenCell c{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
      s.push_back(c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]));
    }
    return s;
  }

 private:
  RepFilter filter_;
  VTerm* vt_;
  VTermScreen* screen_;
  int cols_;
};

}  // namespace quirno::test

#endif
