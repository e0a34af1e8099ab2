// The real program in a private tmux server, for end-to-end tests: start it
// at 80 x 25 in a given directory, send keys, read the screen and the cursor
// back, and see whether it has ended.
//
//   TmuxSession s(dir.str());
//   ASSERT_TRUE(s.ok()) << s.error();
//   ASSERT_TRUE(s.WaitForText(" Quirno ")) << s.ScreenText();
//   s.SendKeys({"Escape"});
//
// The binary comes from QUIRNO_BINARY (CTest sets it). tmux delivers the keys
// of one call in one write, and the program reads Escape followed at once by
// a letter as Alt+letter: so SendKeys pauses a little after every "Escape".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirno::test {

struct TmuxOptions {
  int rows = 25, cols = 80;
  std::string term = "tmux-256color";                    // TERM inside the pane
  std::vector<std::pair<std::string, std::string>> env;  // more environment for the program
  std::string binary;                                    // empty: $QUIRNO_BINARY
};

class TmuxSession {
 public:
  explicit TmuxSession(const std::string& working_dir, const TmuxOptions& options = {});
  ~TmuxSession();  // kills the server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // tmux key names, each its own key: "Escape", "Enter", "Down", "F10", "C-n", "M-f", "a".
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it is (no key names).
  void SendText(const std::string& text);
  // Raw bytes, e.g. an SGR mouse report "\x1b[<0;12;5M".
  void SendBytes(std::string_view bytes);

  // The screen: `rows` lines of UTF-8 text, each padded to `cols` characters.
  std::vector<std::string> Screen() const;
  std::string Row(int row) const;  // 1-based
  std::string ScreenText() const;  // all rows, one per line, for failure messages
  // The glyphs of one row, one code point per column.
  std::u32string RowGlyphs(int row) const;
  // The screen with colour and attribute escape sequences (capture-pane -e).
  std::string ScreenWithAttributes() const;

  // Waits until `text` shows somewhere on the screen; false after timeout_ms.
  bool WaitForText(const std::string& text, int timeout_ms = 10000) const;
  // Waits until `text` shows on `row`.
  bool WaitForRowText(int row, const std::string& text, int timeout_ms = 10000) const;

  // 1-based cursor position.
  std::pair<int, int> Cursor() const;

  // Whether the program has ended, and its exit status (-1 while it runs).
  bool Exited() const;
  int ExitStatus() const;
  bool WaitForExit(int timeout_ms = 10000) const;

  // The pane's terminal device, e.g. for checking its modes after the program ended.
  std::string PaneTty() const;
  // A tmux format about the pane, e.g. "#{cursor_flag}" (cursor shown), "#{mouse_sgr_flag}".
  std::string Format(const std::string& format) const;
  void Resize(int rows, int cols);

 private:
  std::string Tmux(const std::vector<std::string>& args, int* status = nullptr) const;

  std::string socket_;
  std::string state_dir_;
  std::string status_file_;
  TmuxOptions options_;
  std::string error_;
};

// After the program has quit: the cursor shows again at the start of the line
// below the program's last screen (the pane's last row, the screen scrolled up by one),
// mouse reporting is off and the pane's terminal is back in cooked mode.
void ExpectTerminalRestored(const TmuxSession& s);

}  // namespace quirno::test
