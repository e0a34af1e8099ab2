// The body editor on a real terminal: a paragraph typed past the end of a
// line wraps on the screen, and F10 saves it into the form file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "domain/bulletin_form.h"
#include "domain/record_bytes.h"
#include "support/form_fixture.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace quirno {
namespace {

TEST(EditorE2E, TypedParagraphWrapsOnScreenAndF10SavesIt) {
  BulletinForm form;
  form.SetBulletinName("NEWS");
  form.SetBulletinPath("BBS");
  form.SetBulletinDescription("News of the week");
  test::TempDir dir;
  dir.Write("NEWS.FRM", std::string(form.Bytes().begin(), form.Bytes().end()));

  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("NEWS.FRM")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Bulletin Text")) << s.ScreenText();
  s.SendKeys({"b"});
  ASSERT_TRUE(s.WaitForRowText(1, "File : NEWS")) << s.ScreenText();

  const std::string first = "Quirno wraps long lines as you type: this paragraph is longer than one line ";
  const std::string second = "of the editor window, so its last words move down.";
  s.SendText(first + second);
  ASSERT_TRUE(s.WaitForRowText(24, "Row 2 Col 51")) << s.ScreenText();
  const std::string frame = "\u2502";  // the window's left edge
  // The paragraph's hard return (code 255) shows as a blank that copies as a plain space.
  const std::string hardReturn = " ";
  EXPECT_EQ(s.Row(2).substr(0, frame.size() + first.size() + 1), frame + first + " ") << s.ScreenText();
  EXPECT_EQ(s.Row(3).substr(0, frame.size() + second.size() + hardReturn.size()), frame + second + hardReturn)
      << s.ScreenText();
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 52));

  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  BulletinForm saved = test::ReadForm(dir, "NEWS.FRM");
  for (int i = 0; i < 50 && saved.LineCount() != 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saved = test::ReadForm(dir, "NEWS.FRM");
  }
  EXPECT_EQ(saved.LineCount(), 2);
  EXPECT_EQ(saved.BodyLine(1), first + "  ");  // stored blank-padded to 78
  EXPECT_EQ(record::TrimRight(saved.BodyLine(2)), second);
  EXPECT_EQ(saved.BulletinName().substr(0, 4), "NEWS");

  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

}  // namespace
}  // namespace quirno
