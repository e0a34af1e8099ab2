// The editor's keys of daily work on a real terminal: find, replace, spelling
// with the system's dictionary, moving a line, Ctrl+Y and Ctrl+C to the
// clipboard, inserting a file, the unsaved mark; the file list's
// descriptions, F1 in the colour picker and View Bulletin's page prompt.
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

void WriteNews(const test::TempDir& dir, const std::vector<std::string>& body) {
  BulletinForm form;
  form.SetBulletinName("NEWS");
  form.SetBulletinPath("BBS");
  form.SetBulletinDescription("News of the week");
  form.SetLineCount(static_cast<std::int16_t>(body.size()));
  for (std::size_t i = 0; i < body.size(); ++i) form.SetBodyLine(static_cast<int>(i + 1), body[i]);
  dir.Write("NEWS.FRM", std::string(form.Bytes().begin(), form.Bytes().end()));
}

// Opens NEWS.FRM from the list (which shows its description) and the body in the editor.
void OpenBody(test::TmuxSession& s) {
  ASSERT_TRUE(s.WaitForText("Open File")) << s.ScreenText();
  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("News of the week")) << s.ScreenText();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Bulletin Text")) << s.ScreenText();
  s.SendKeys({"b"});
  ASSERT_TRUE(s.WaitForRowText(1, "File : NEWS")) << s.ScreenText();
}

TEST(EditorWorkE2E, FindReplaceSpellMoveInsertAndTheUnsavedMark) {
  test::TempDir dir;
  WriteNews(dir, {"teh cat sat", "second line"});
  dir.Write("extra.txt", "inserted \x1b[1mline\r\n");
  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  OpenBody(s);
  const std::string frame = "\u2502";

  s.SendKeys({"C-f"});
  ASSERT_TRUE(s.WaitForRowText(25, "Find:")) << s.ScreenText();
  s.SendText("CAT");  // upper case: the case counts, so nothing matches
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(25, "\"CAT\" is not in the text.")) << s.ScreenText();
  s.SendKeys({"C-f"});
  ASSERT_TRUE(s.WaitForRowText(25, "Find:")) << s.ScreenText();
  s.SendKeys({"BSpace", "BSpace", "BSpace"});
  s.SendText("cat");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(24, "Row 1 Col 8")) << s.ScreenText();

  s.SendKeys({"C-r"});
  ASSERT_TRUE(s.WaitForRowText(25, "Replace:")) << s.ScreenText();
  s.SendKeys({"Enter"});  // the text Ctrl+F found, offered again
  ASSERT_TRUE(s.WaitForRowText(25, "With:")) << s.ScreenText();
  s.SendText("dog");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(25, "Replace? (Y)es (N)o (A)ll, Escape stops")) << s.ScreenText();
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRowText(25, "1 replacement.")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(2, frame + "teh dog sat")) << s.ScreenText();
  // The frame marks the unsaved change.
  EXPECT_NE(s.Row(1).find("\u2524*\u251c"), std::string::npos) << s.ScreenText();

  s.SendKeys({"Home", "F7"});
  ASSERT_TRUE(s.WaitForText("Not in the dictionary: teh")) << s.ScreenText();
  s.SendKeys({"a"});  // into Quirno.Dic; the rest is spelt right
  ASSERT_TRUE(s.WaitForRowText(25, "Spelling checked to the end of the text.")) << s.ScreenText();

  s.SendKeys({"C-Home", "M-Down"});
  ASSERT_TRUE(s.WaitForRowText(3, frame + "teh dog sat")) << s.ScreenText();
  EXPECT_EQ(s.Row(2).substr(0, frame.size() + 11), frame + "second line") << s.ScreenText();

  s.SendKeys({"Home", "M-i"});
  ASSERT_TRUE(s.WaitForRowText(25, "Insert file:")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("extra.txt")) << s.ScreenText();
  s.SendText("extra.txt");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRowText(25, "Inserted extra.txt: 1 line; dropped 1 escape sequence.")) << s.ScreenText();
  ASSERT_TRUE(s.WaitForRowText(3, frame + "inserted line")) << s.ScreenText();
  EXPECT_EQ(s.Row(4).substr(0, frame.size() + 11), frame + "teh dog sat") << s.ScreenText();

  // Ctrl+Y takes "second line" to the clipboard, Ctrl+V puts it back at the end.
  s.SendKeys({"Up", "Up", "C-y", "Down", "End", "Enter", "C-v"});
  ASSERT_TRUE(s.WaitForRowText(4, frame + "second line")) << s.ScreenText();
  // Ctrl+C copies a mark rather than leaving.
  s.SendKeys({"Up", "Up", "Up", "Home", "S-Right", "S-Right", "S-Right", "C-c", "Down", "Down", "Down", "C-v"});
  ASSERT_TRUE(s.WaitForRowText(5, frame + "   ins")) << s.ScreenText();  // pasted at the mark's column

  s.SendKeys({"F10"});
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  EXPECT_EQ(dir.Read("Quirno.Dic"), "teh\n");
  BulletinForm saved = test::ReadForm(dir, "NEWS.FRM");
  for (int i = 0; i < 50 && saved.LineCount() != 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saved = test::ReadForm(dir, "NEWS.FRM");
  }
  ASSERT_EQ(saved.LineCount(), 4);
  EXPECT_EQ(record::TrimRight(saved.BodyLine(1)), "inserted line");
  EXPECT_EQ(record::TrimRight(saved.BodyLine(2)), "teh dog sat");
  EXPECT_EQ(record::TrimRight(saved.BodyLine(3)), "second line");
  EXPECT_EQ(record::TrimRight(saved.BodyLine(4)), "   ins");
  // The title bar names the open bulletin, without the mark once it is saved.
  EXPECT_TRUE(s.WaitForRowText(2, "NEWS.FRM")) << s.ScreenText();
  EXPECT_EQ(s.Row(2).find("NEWS.FRM *"), std::string::npos) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
}

TEST(EditorWorkE2E, PickerHelpAndThePagePromptsStop) {
  test::TempDir dir;
  std::vector<std::string> body;
  for (int i = 1; i <= 40; ++i) body.push_back("line " + std::to_string(i));
  WriteNews(dir, body);
  test::TmuxSession s(dir.str());
  ASSERT_TRUE(s.ok()) << s.error();
  OpenBody(s);
  s.SendKeys({"F3"});
  ASSERT_TRUE(s.WaitForText("Tab: blinking")) << s.ScreenText();
  s.SendKeys({"F1"});
  ASSERT_TRUE(s.WaitForText("Colour picker keys")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape", "Escape"});  // the help, the picker, the editor (no change)
  ASSERT_TRUE(s.WaitForText("View Bulletin")) << s.ScreenText();

  s.SendKeys({"v"});
  ASSERT_TRUE(s.WaitForText("[C]ontinue, [N]onStop, [S]top? [C]")) << s.ScreenText();
  s.SendKeys({"s"});  // ends the preview at once
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  EXPECT_EQ(s.ScreenText().find("Press any key"), std::string::npos) << s.ScreenText();
  s.SendKeys({"v"});
  ASSERT_TRUE(s.WaitForText("[C]ontinue, [N]onStop, [S]top? [C]")) << s.ScreenText();
  s.SendKeys({"n"});  // the rest without pausing
  ASSERT_TRUE(s.WaitForText("Press any key to return to menu.")) << s.ScreenText();
  s.SendKeys({"x"});
  ASSERT_TRUE(s.WaitForText("Write Bulletin")) << s.ScreenText();
  s.SendKeys({"Escape", "Escape"});
  EXPECT_TRUE(s.WaitForExit()) << s.ScreenText();
  test::ExpectTerminalRestored(s);
}

}  // namespace
}  // namespace quirno
