/*
 * Checks the file name rule on its own, then drives File Info and Create New File as a user would,
 * through Dispatch on a whole program with a headless console and a test directory. A dialog test
 * first opens a form if it needs one, then queues its keys, then runs the command, since nothing
 * reads the keys until the command runs. The command either returns (true) or is left waiting for
 * a key that was not queued (false), and both outcomes are asserted. After that the test looks at
 * what is left: screen cells, the last message, the files on disk and the form held in memory.
 */
#include "core/file_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/quirno.h"
#include "domain/record_bytes.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::RunUntilIdle;

// --- the name check

TEST(FileName, OnlyListedCharactersPassAlone) {
  const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_^$~!#%&-{}[]@'`";
  for (int code = 0; code < 256; ++code) {
    // The count-and-character constructor makes a one-character string even for code 0, so the
    // zero byte is tested like the others.
    const std::string name(1, static_cast<char>(code));
    const bool listed = code != 0 && allowed.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(IsValidFileName(name), listed) << "code " << code;
    // Wherever it stands, one bad character spoils a name.
    if (!listed && code != ' ') {
      // Middle, front and end are tried. The blank is left out because at the ends it counts as
      // padding: "  NEWS  " is valid, while "MY NEWS" is not.
      EXPECT_FALSE(IsValidFileName("AB" + name + "C")) << "code " << code;
      EXPECT_FALSE(IsValidFileName(name + "NEWS")) << "code " << code;
      EXPECT_FALSE(IsValidFileName("NEWS" + name)) << "code " << code;
    }
  }
}

TEST(FileName, Cases) {
  const struct {
    // A std::string and not a char pointer, so that the last row can carry a zero byte: built with
    // length 5, it holds NEWS and the zero, where a plain literal would end after four characters
    // and pass.
    std::string name;
    bool valid;
  } kCases[] = {
      {"NEWS", true},
      {"news", true},
      {"NEWS_1", true},
      {"$$TEMP", true},
      {"  NEWS  ", true},
      {"12345678", true},
      {"{}[]@'`~", true},
      {"MY NEWS", false},
      {"NEWS.1", false},
      {"", false},
      {"        ", false},
      {"..", false},
      {"A/B", false},
      {"A\\B", false},
      {"C:NEWS", false},
      {"NEWS*", false},
      {"NE?S", false},
      {"\xE9T\xE9", false},
      {std::string("NEWS\0", 5), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << '"' << c.name << '"';
}

// --- the dialog on a whole program

class FileInfoTest : public ::testing::Test {
 protected:
  // The BBS directory must exist on disk because the dialog looks for the bulletin's directory.
  // Tests that want a missing one name another path or leave the path empty.
  void SetUp() override {
    StartUp(p());
    std::filesystem::create_directory(s.dir.path() / "BBS");
  }

  Program& p() { return s.p(); }
  HeadlessConsole& con() { return s.console; }

  // Writes `file` holding a form named `stored` (path BBS) and makes it the current form.
  BulletinForm Open(const std::string& file, const std::string& stored) {
    BulletinForm f = MakeNewForm(p().config);
    f.SetBulletinName(stored);
    f.SetBulletinPath("BBS");
    f.SetBulletinDescription("The old description");
    f.SetLineCount(1);
    f.SetBodyLine(1, "Body text");
    // This goes through the same file layer that a test can make fail, so failWrites has to be set
    // after Open.
    EXPECT_TRUE(s.fs.WriteRecord(file, f.Bytes()));
    p().current = f;
    p().formFile = file;  // as Open File leaves it
    // With current and onDisk equal there are no unsaved changes. A test that wants the save
    // question must alter current after this.
    p().onDisk = f;
    // The list is loaded after the write so that it can include the new file.
    LoadFileList(p());
    return f;
  }

  void Keys(std::initializer_list<KeyPress> ks) {
    for (const KeyPress& k : ks) con().Push(k);
  }
  void Type(const std::string& t) { con().Type(t); }

  // True means that the command ended, false that it still waits for a key with the dialog or a
  // message open.
  bool FileInfo() {
    return RunUntilIdle([&] { Dispatch(p(), 2, 3); });
  }
  bool CreateNew() {
    return RunUntilIdle([&] { Dispatch(p(), 1, 3); });
  }

  std::string Line(int i) { return s.p().messageLines[static_cast<std::size_t>(i)]; }
  std::vector<std::string> FormFiles() const {
    std::vector<std::string> out;
    for (const std::string& n : s.dir.Names()) {
      // The length is tested first because size() - 4 would wrap round for a shorter name such as
      // BBS, and substr would then throw. The match is on capital .FRM.
      if (n.size() > 4 && n.substr(n.size() - 4) == ".FRM") out.push_back(n);
    }
    return out;
  }
  // Gives the record as a string so that it can be compared directly with what dir.Read returns.
  std::string Bytes(const BulletinForm& f) const { return {f.Bytes().begin(), f.Bytes().end()}; }

  // The test framework builds a new fixture for each test, so console, directory and program start
  // fresh. Loops inside one test share them and have to reset what they count.
  test::Session s;
};

TEST_F(FileInfoTest, OpeningDrawsTheDialogAndEditsTheName) {
  Open("NEWS.FRM", "NEWS");
  // No key is queued, so the dialog is drawn and then waits on its first field.
  EXPECT_FALSE(FileInfo());
  const HeadlessConsole& c = con();
  EXPECT_EQ(c.Get(5, 3).ch, 218);
  EXPECT_EQ(c.Get(12, 77).ch, 217);
  EXPECT_EQ(c.Get(5, 3).attr, 0x34);
  // The box runs from row 5, column 3 to row 12, column 77. This cell lies one row below and two
  // columns right of its last corner.
  EXPECT_EQ(c.Get(13, 79).attr, 0x01);  // the shadow
  EXPECT_EQ(c.Get(9, 10).attr, 0x30);
  // The label takes 22 columns from column 4, so the field starts at column 26, and the
  // eight-character name fills it up to 30. Name, path and description stand on rows 6, 7 and 8,
  // which later tests use to tell where the cursor is.
  EXPECT_EQ(c.Text(6, 4, 30), "File/Bulletin Name  : NEWS    ");
  EXPECT_EQ(c.Text(7, 4, 25), "Bulletin Path       : BBS");
  EXPECT_EQ(c.Text(8, 4, 41), "Bulletin Description: The old description");
  EXPECT_EQ(c.Text(10, 26, 43), "ESC)ape to EXIT without making any changes.");
  EXPECT_EQ(c.Text(11, 26, 33), "F10 to EXIT and SAVE all changes.");
  EXPECT_EQ(c.Get(6, 4).attr, 0x30);
  EXPECT_EQ(c.Get(10, 26).attr, 0x34);
  EXPECT_EQ(c.Get(6, 26).attr, 0x40);  // black on red while edited
  EXPECT_EQ(c.Get(7, 26).attr, 0x30);
  EXPECT_TRUE(c.CursorVisible());
  EXPECT_EQ(c.CursorRow(), 6);
  EXPECT_EQ(c.CursorCol(), 26);
}

TEST_F(FileInfoTest, LettersAreUpperCasedAsTyped) {
  Type("news_1");
  EXPECT_FALSE(CreateNew());
  EXPECT_EQ(con().Text(6, 26, 8), "NEWS_1  ");
}

TEST_F(FileInfoTest, EscapeAfterChangingAllFieldsLeavesFormAndScreenAsBefore) {
  const BulletinForm before = Open("NEWS.FRM", "NEWS");
  // Taken before the command runs, so it is the screen that Escape has to bring back cell for
  // cell.
  const auto screen = con().Cells();
  Type("ABC");
  Keys({keys::Ext(Scan::Down)});
  Type("XYZ");
  Keys({keys::Ext(Scan::Down)});
  Type("Changed");
  Keys({keys::kEscape});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(Bytes(p().current), Bytes(before));
  EXPECT_EQ(test::GridDiff(screen, con().Cells()), "");
  EXPECT_EQ(FormFiles(), std::vector<std::string>{"NEWS.FRM"});
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(before));
}

struct NameCase {
  const char* typed;
  bool accepted;
};

// The test framework finds this by argument lookup, so it must stay in the namespace of NameCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class NameOnEnter : public FileInfoTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameOnEnter, InvalidNameKeepsTheCursorOnTheName) {
  Type(GetParam().typed);
  Keys({keys::kEnter, keys::Char(' ')});  // the blank closes a message, if one comes
  EXPECT_FALSE(CreateNew());
  // With no message to close, the queued blank goes into the path field, so just the row is
  // checked here and not the field's text.
  if (GetParam().accepted) {
    EXPECT_EQ(Line(2), "");
    EXPECT_EQ(con().CursorRow(), 7);
  } else {
    EXPECT_EQ(Line(1), "-: WARNING :-");
    EXPECT_EQ(Line(2), "The file name that you have selected is");
    EXPECT_EQ(Line(3), "not a valid name.  Please correct it.");
    EXPECT_EQ(con().CursorRow(), 6);
    EXPECT_EQ(con().Get(6, 26).attr, 0x40);
  }
  EXPECT_EQ(con().bells, 0);  // the name messages come without a beep
}

INSTANTIATE_TEST_SUITE_P(Names, NameOnEnter,
                         ::testing::Values(NameCase{"MY NEWS", false}, NameCase{"NEWS.1", false},
                                           NameCase{"NEWS_1", true}, NameCase{"$$TEMP", true}),
                         [](const auto& info) { return test::CaseName(info.param.typed); });

TEST_F(FileInfoTest, MessageShowsOverTheDialogUntilAKey) {
  Type("NEWS.1");
  // No closing key follows, so the message is still on the screen when the run stops.
  Keys({keys::kEnter});
  EXPECT_FALSE(CreateNew());
  bool found = false;
  for (int r = 1; r <= 25; ++r)
    found = found || con().RowText(r).find("not a valid name.  Please correct it.") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(FileInfoTest, UpOnInvalidNameMovesToTheDescription) {
  Type("MY NEWS");
  // Up warns about the name but still leaves it, wrapping from the first field to the last, while
  // Enter holds the cursor there.
  Keys({keys::Ext(Scan::Up), keys::Char(' ')});
  EXPECT_FALSE(CreateNew());
  EXPECT_EQ(Line(2), "The file name that you have selected is");
  EXPECT_EQ(con().CursorRow(), 8);
}

TEST_F(FileInfoTest, F10WithInvalidNameWritesNothingAndKeepsTheValues) {
  Type("MY NEWS");
  Keys({keys::Ext(Scan::Up), keys::Char(' ')});  // on to the description
  Type("About");
  // F10 has to test the name again, because Up let the bad one through. Its message is worded
  // differently from the one on Enter.
  Keys({keys::Ext(Scan::F10), keys::Char(' ')});
  EXPECT_TRUE(CreateNew());
  EXPECT_EQ(Line(2), "The file name that you have");
  EXPECT_EQ(Line(3), "selected is not a valid name.");
  EXPECT_TRUE(FormFiles().empty());
  // The command ends without writing, yet the edits stay in memory: seven typed characters padded
  // to eight, and the description in capitals.
  EXPECT_EQ(p().current.BulletinName(), "MY NEWS ");
  EXPECT_EQ(p().current.BulletinDescription().substr(0, 6), "ABOUT ");
  EXPECT_EQ(p().selection, 0);
}

TEST_F(FileInfoTest, F10InCreateNewFileWritesTheFormAndAsksNothing) {
  // The open form has no unsaved changes, so no save question uses up the first key.
  Open("OLD.FRM", "OLD");
  Type("NEWS");
  Keys({keys::Ext(Scan::Down)});
  Type("BBS");
  Keys({keys::Ext(Scan::F10)});
  EXPECT_TRUE(CreateNew());  // returns without waiting for an answer
  EXPECT_EQ(FormFiles(), (std::vector<std::string>{"NEWS.FRM", "OLD.FRM"}));
  const std::string written = s.dir.Read("NEWS.FRM");
  EXPECT_EQ(written.size(), BulletinForm::kSize);
  EXPECT_EQ(written, Bytes(p().current));
  const BulletinForm fresh = MakeNewForm(p().config);
  // The style part must match a newly made form, and the line count below must be 0 where the open
  // form had 1: nothing is carried over from OLD.FRM.
  EXPECT_EQ(written.substr(0, BulletinForm::kStyleSize), Bytes(fresh).substr(0, BulletinForm::kStyleSize));
  EXPECT_EQ(p().current.BulletinName(), "NEWS    ");
  EXPECT_EQ(p().current.LineCount(), 0);
  EXPECT_EQ(EntryName(p(), p().selection), "NEWS.FRM");
  EXPECT_EQ(con().bells, 0);
}

// Escape, or F10 with no name given, cancels Create New File: the open
// bulletin stays as it was, unsaved changes and all, and nothing is said.
TEST_F(FileInfoTest, CreateNewFileCancelledKeepsTheOpenBulletin) {
  const struct {
    const char* name;
    std::string typed;
    KeyPress last;
  } kCases[] = {
      {"Escape at once", "", keys::kEscape},
      {"Escape after typing a name", "NEWS", keys::kEscape},
      {"F10 with no name", "", keys::Ext(Scan::F10)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    BulletinForm old = Open("OLD.FRM", "OLD");
    p().onDisk = old;
    // Only the copy in memory changes, so current and onDisk differ and the command has to ask
    // before it opens the dialog.
    old.SetBodyLine(1, "Changed, not saved");
    p().current = old;
    const std::int16_t selection = p().selection;
    // Zero is the value found where no form was written or opened, so an unchanged selection
    // proves something only if it starts above zero.
    ASSERT_GT(selection, 0);
    // The cases share one fixture, so the bell count and the message of the case before would
    // otherwise show up in this one.
    con().bells = 0;
    p().messageLines = {};
    Keys({keys::Char('n')});  // to "Save changes to OLD.FRM first?"
    Type(c.typed);
    Keys({c.last});
    EXPECT_TRUE(CreateNew());
    EXPECT_EQ(p().current, old);
    EXPECT_EQ(p().formFile, "OLD.FRM");
    EXPECT_EQ(p().selection, selection);
    EXPECT_EQ(FormFiles(), std::vector<std::string>{"OLD.FRM"});
    EXPECT_EQ(con().bells, 0);
    EXPECT_EQ(Line(2), "Save changes to OLD.FRM first? (Y/N)");  // and no warning after it
  }
}

// With unsaved changes Create New File asks first: Y saves them, N lets them
// go once the new form is written, Escape cancels the command.
TEST_F(FileInfoTest, CreateNewFileAsksBeforeReplacingUnsavedChanges) {
  const struct {
    const char* name;
    KeyPress answer;
    bool created, saved;
  } kAnswers[] = {
      {"Y", keys::Char('y'), true, true}, {"N", keys::Char('n'), true, false}, {"Escape", keys::kEscape, false, false}};
  for (const auto& a : kAnswers) {
    SCOPED_TRACE(a.name);
    const BulletinForm disk = Open("OLD.FRM", "OLD");
    p().current.SetBodyLine(1, "Changed, not saved");
    const BulletinForm changed = p().current;
    Keys({a.answer});
    // Escape ends the command at the question, before there is a dialog to type into, so no
    // further keys are queued for it.
    if (a.created) {
      Type("NEWS");
      Keys({keys::Ext(Scan::Down)});
      Type("BBS");
      Keys({keys::Ext(Scan::F10)});
    }
    EXPECT_TRUE(CreateNew());
    EXPECT_EQ(Line(2), "Save changes to OLD.FRM first? (Y/N)");
    // Y writes the changed form to OLD.FRM before the new one takes its place. After N or Escape
    // the file still holds the version without the change.
    EXPECT_EQ(s.dir.Read("OLD.FRM"), Bytes(a.saved ? changed : disk));
    EXPECT_EQ(s.dir.Exists("NEWS.FRM"), a.created);
    EXPECT_EQ(p().current == changed, !a.created);
    // If NEWS.FRM stayed, the next case would type the name of an existing file and meet the
    // overwrite question. Removing a file that is not there is no error.
    std::filesystem::remove(s.dir.path() / "NEWS.FRM");
  }
}

TEST_F(FileInfoTest, RenameAnsweredNoRemovesTheOldFile) {
  Open("OLD.FRM", "OLD");
  Type("NEW");
  Keys({keys::Ext(Scan::F10), keys::Char('n')});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(Line(2), "You have changed the name of this file!");
  EXPECT_EQ(Line(3), "Would you like to keep a copy of the");
  EXPECT_EQ(Line(4), "old file under the old name?");
  // The new file is written before the question is asked, so answering N deletes the old file when
  // its contents are already stored under the new name.
  EXPECT_EQ(FormFiles(), std::vector<std::string>{"NEW.FRM"});
  EXPECT_EQ(s.dir.Read("NEW.FRM"), Bytes(p().current));
  EXPECT_EQ(EntryName(p(), p().selection), "NEW.FRM");

  // The next Open File lists only the new name.
  EXPECT_FALSE(RunUntilIdle([&] { Dispatch(p(), 1, 2); }));
  EXPECT_EQ(con().Text(6, 11, 15), "NEW.FRM        ");
  // The second row of the list is blank, so OLD.FRM has gone from the list as well as from the
  // disk.
  EXPECT_EQ(con().Text(7, 11, 15), std::string(15, ' '));
}

TEST_F(FileInfoTest, RenameAnsweredYesKeepsTheOldFile) {
  const BulletinForm old = Open("OLD.FRM", "OLD");
  Type("NEW");
  Keys({keys::Ext(Scan::F10), keys::Char('Y')});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(FormFiles(), (std::vector<std::string>{"NEW.FRM", "OLD.FRM"}));
  EXPECT_EQ(s.dir.Read("OLD.FRM"), Bytes(old));
  EXPECT_EQ(EntryName(p(), p().selection), "NEW.FRM");
}

TEST_F(FileInfoTest, SameNameInOtherCaseIsNoRename) {
  Open("news.FRM", "news");
  Type("NEWS");
  Keys({keys::kEnter, keys::Ext(Scan::F10)});
  EXPECT_TRUE(FileInfo());  // neither the overwrite nor the rename question
  // Names are compared without regard to case, and the form goes back to the file it came from:
  // news.FRM keeps its spelling while the name stored inside becomes NEWS.
  EXPECT_EQ(FormFiles(), std::vector<std::string>{"news.FRM"});
  EXPECT_EQ(s.dir.Read("news.FRM"), Bytes(p().current));
  EXPECT_EQ(p().current.BulletinName(), "NEWS    ");
}

TEST_F(FileInfoTest, OverwriteAnsweredYesDeletesTheOtherFileAtOnce) {
  const BulletinForm old = Open("OLD.FRM", "OLD");
  // The contents are filler, since it is the file's presence that raises the question.
  s.dir.Write("OTHER.FRM", std::string(BulletinForm::kSize, 'x'));
  Type("OTHER");
  // Enter raises the question, y deletes OTHER.FRM there and then, and Escape drops the edits.
  // Escape restores the form but does not bring the deleted file back.
  Keys({keys::kEnter, keys::Char('y'), keys::kEscape});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(Line(2), "The file name that you have selected already");
  EXPECT_EQ(Line(3), "exists.  Would you like to overwrite the file?");
  EXPECT_EQ(FormFiles(), std::vector<std::string>{"OLD.FRM"});
  EXPECT_EQ(Bytes(p().current), Bytes(old));
}

TEST_F(FileInfoTest, OverwriteAnsweredNoStaysOnTheName) {
  Open("OLD.FRM", "OLD");
  s.dir.Write("OTHER.FRM", std::string(BulletinForm::kSize, 'x'));
  Type("OTHER");
  Keys({keys::kEnter, keys::Char('n')});
  EXPECT_FALSE(FileInfo());
  EXPECT_EQ(con().CursorRow(), 6);
  EXPECT_EQ(FormFiles(), (std::vector<std::string>{"OLD.FRM", "OTHER.FRM"}));
}

struct PathCase {
  const char* typed;
  // The key that leaves the field, because Enter checks the directory and Down does not.
  KeyPress exit;
  bool accepted;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class PathField : public FileInfoTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathField, IsCheckedOnEnter) {
  Open("NEWS.FRM", "NEWS");
  // Alt+D empties the field, which holds BBS from Open. Without it the empty case would still test
  // BBS.
  Keys({keys::Ext(Scan::Down), keys::Alt('D')});
  Type(GetParam().typed);
  // The blank closes the warning if there is one. Otherwise it goes into the description, where
  // the cursor then stands.
  Keys({GetParam().exit, keys::Char(' ')});
  EXPECT_FALSE(FileInfo());
  if (GetParam().accepted) {
    EXPECT_EQ(Line(2), "");
    EXPECT_EQ(con().CursorRow(), 8);
    EXPECT_EQ(con().bells, 0);
  } else {
    EXPECT_EQ(Line(2), "The directory you have selected does NOT EXIST or");
    EXPECT_EQ(Line(3), "your directory name ends in a \\.  Try using a");
    EXPECT_EQ(Line(4), "different directory or change the directory name.");
    EXPECT_EQ(con().CursorRow(), 7);
    EXPECT_EQ(con().bells, 1);
  }
}

// Small letters find the directory too, a trailing backslash or an empty path is refused, and
// NOSUCH is refused on Enter but passes on Down, which leaves it to the check on F10.
INSTANTIATE_TEST_SUITE_P(Paths, PathField,
                         ::testing::Values(PathCase{"BBS", keys::kEnter, true}, PathCase{"bbs", keys::kEnter, true},
                                           PathCase{"BBS\\", keys::kEnter, false}, PathCase{"", keys::kEnter, false},
                                           PathCase{"NOSUCH", keys::kEnter, false},
                                           PathCase{"NOSUCH", keys::Ext(Scan::Down), true}),
                         [](const auto& info) {
                           // NOSUCH appears twice, so the key is needed to keep the names apart.
                           // Extended keys such as Down have an ascii of 0.
                           return test::CaseName(info.param.typed) + (info.param.exit.ascii == 0 ? "_Down" : "_Enter");
                         });

TEST_F(FileInfoTest, F10WithMissingDirectoryWritesNothing) {
  Type("NEWS");
  Keys({keys::Ext(Scan::F10), keys::Char(' ')});
  EXPECT_TRUE(CreateNew());
  EXPECT_EQ(Line(2), "The directory that you have selected");
  EXPECT_EQ(Line(3), "does NOT EXIST or is invalid.");
  // A single bell shows that no offer to make the directory came first, for the offer rings as
  // well. With the path left empty, just the warning appears.
  EXPECT_EQ(con().bells, 1);
  EXPECT_TRUE(FormFiles().empty());
  EXPECT_EQ(p().current.BulletinName(), "NEWS    ");
}

// F10 with a directory that is not there offers to make it, parents and all.
TEST_F(FileInfoTest, F10OffersToCreateAMissingDirectory) {
  const struct {
    const char* name;
    std::string path;
    KeyPress answer;
    bool made;
  } kCases[] = {
      {"Y makes it", "BBS\\NEW\\DISP", keys::Char('y'), true},
      {"N writes nothing", "BBS\\NEW\\DISP", keys::Char('n'), false},
      {"Escape writes nothing", "BBS\\NEW\\DISP", keys::kEscape, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Opening again for each case rewrites OLD.FRM and resets the form in memory, undoing what the
    // case before left there.
    const BulletinForm old = Open("OLD.FRM", "OLD");
    Keys({keys::Ext(Scan::Down), keys::Alt('D')});
    Type(c.path);
    Keys({keys::Ext(Scan::F10), c.answer});
    // A refusal is followed by a warning, which needs a key of its own to close.
    if (!c.made) Keys({keys::kEnter});
    // The count runs on through the cases, so the rise is checked: one bell for the question, and
    // a second for the warning when the directory is not made.
    const int bells = con().bells;
    EXPECT_TRUE(FileInfo());
    if (c.made) {
      EXPECT_EQ(Line(2), "Directory " + c.path + " does not exist. Create it? (Y/N)");
      EXPECT_EQ(con().bells, bells + 1);
    } else {
      // Not made: the beep and the message that the directory is not there.
      EXPECT_EQ(Line(2), "The directory that you have selected");
      EXPECT_EQ(Line(3), "does NOT EXIST or is invalid.");
      EXPECT_EQ(con().bells, bells + 2);
    }
    EXPECT_EQ(std::filesystem::is_directory(s.dir.path() / "BBS" / "NEW" / "DISP"), c.made);
    EXPECT_EQ(s.dir.Read("OLD.FRM"), Bytes(c.made ? p().current : old));
    EXPECT_EQ(record::TrimRight(p().current.BulletinPath()), c.path);  // the edit stays in memory
    // NEW is removed with DISP inside it, so the next case again finds both levels missing.
    std::filesystem::remove_all(s.dir.path() / "BBS" / "NEW");
  }
}

TEST_F(FileInfoTest, ADirectoryThatCannotBeMadeIsReported) {
  const BulletinForm old = Open("OLD.FRM", "OLD");
  Keys({keys::Ext(Scan::Down), keys::Alt('D')});
  Type("OLD.FRM\\SUB");  // a file stands where the directory would go
  Keys({keys::Ext(Scan::F10), keys::Char('y'), keys::kEnter});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(Line(2), "The directory could not be created:");
  // Only the file's name is looked for, not the whole text of the line.
  EXPECT_NE(Line(3).find("OLD.FRM"), std::string::npos) << Line(3);
  EXPECT_EQ(s.dir.Read("OLD.FRM"), Bytes(old));
}

TEST_F(FileInfoTest, LeadingBlanksNeverReachTheFileName) {
  Open("OLD.FRM", "OLD");
  Keys({keys::Alt('D')});
  Type("NEWS");
  // Alt+R pushes the text to the right of the field, so NEWS in eight columns has four blanks
  // before it. They must be gone from both the file name and the stored name. The final Y keeps
  // OLD.FRM.
  Keys({keys::Alt('R'), keys::kEnter, keys::Ext(Scan::F10), keys::Char('Y')});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(FormFiles(), (std::vector<std::string>{"NEWS.FRM", "OLD.FRM"}));
  EXPECT_EQ(p().current.BulletinName(), "NEWS    ");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(p().current));
}

TEST_F(FileInfoTest, FailedDeleteIsReportedAndTheRestStays) {
  // The form's stored name is not the name of its file, so there is no STALE.FRM.
  Open("OLD.FRM", "STALE");
  // Emptying the field first keeps the last letters of STALE from standing behind the shorter NEW.
  Keys({keys::Alt('D')});
  Type("NEW");
  // N asks for the old file to be deleted, and the name to delete is taken from the form, not from
  // the file that was opened. The blank then closes the warning.
  Keys({keys::Ext(Scan::F10), keys::Char('N'), keys::Char(' ')});
  EXPECT_TRUE(FileInfo());
  EXPECT_EQ(Line(1), "-: WARNING :-");
  EXPECT_EQ(Line(2), "A file could not be deleted:");
  EXPECT_NE(Line(3).find("STALE.FRM"), std::string::npos) << Line(3);
  EXPECT_EQ(con().bells, 1);
  // The failed delete undoes nothing: NEW.FRM was already written, and OLD.FRM was never the
  // target.
  EXPECT_EQ(FormFiles(), (std::vector<std::string>{"NEW.FRM", "OLD.FRM"}));
  EXPECT_EQ(p().current.BulletinName(), "NEW     ");
}

TEST_F(FileInfoTest, FailedWriteIsReportedAndKeepsEditsAndOldFile) {
  const BulletinForm old = Open("OLD.FRM", "OLD");
  // Set after Open, which needs its own write to succeed. From here on the hook makes writes fail
  // whatever the file name.
  s.fs.failWrites = [](const std::string&) { return true; };
  Type("NEW");
  Keys({keys::Ext(Scan::F10), keys::Char(' ')});
  EXPECT_TRUE(FileInfo());  // no rename question after a failed write
  EXPECT_EQ(Line(2), "The bulletin could not be saved:");
  EXPECT_NE(Line(3).find("NEW.FRM"), std::string::npos) << Line(3);
  EXPECT_EQ(FormFiles(), std::vector<std::string>{"OLD.FRM"});
  // The old file is left alone because the rename question, which could delete it, comes only
  // after a write that worked. The new name stays in memory.
  EXPECT_EQ(s.dir.Read("OLD.FRM"), Bytes(old));
  EXPECT_EQ(p().current.BulletinName(), "NEW     ");
}

}  // namespace
}  // namespace quirno
