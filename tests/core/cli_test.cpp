// The subcommands in-process: what each writes or prints, each problem on one
// line of standard error, the exit status, and files left whole when a write fails.
#include "core/cli.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/export.h"
#include "domain/export/terminal_text.h"
#include "domain/form_files.h"
#include "domain/program_config.h"
#include "platform/file_system.h"
#include "platform/headless_console.h"
#include "support/test_support.h"
#include "toolkit/misc.h"

namespace quirno {
namespace {

namespace stdfs = std::filesystem;

// What one run of the command line left behind. The two streams are kept apart so that a test can
// demand the exact text of standard error while standard output stays empty, or the reverse.
struct Outcome {
  int status;
  std::string out, err;
};

// The day handed to the command line in place of the real date. Expected exports are computed with
// the same constant, so their bytes can be compared with what a command wrote whatever day the
// tests run.
constexpr std::string_view kToday = "20250102";

// Runs a command as main would: the program's name goes first, so argc is one more than the size
// of args. The argv pointers borrow from the strings in args, which must outlive the call; that
// holds because RunCommandLine has returned before the streams are read. The file system is the
// caller's, so state it keeps carries over between runs that share it.
Outcome Quirno(FileSystem& fs, const std::vector<std::string>& args, const CommandLineSurroundings& around) {
  std::vector<const char*> argv{"quirno"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), fs, out, err, around);
  return {status, out.str(), err.str()};
}

// The form as its file holds it. The length is passed explicitly because a record may contain zero
// bytes, at which a plain C string would end.
std::string Bytes(const BulletinForm& f) { return {reinterpret_cast<const char*>(f.Bytes().data()), f.Bytes().size()}; }

// The reverse of Bytes. Input longer than a record is cut at kSize, and shorter input leaves the
// tail of a freshly made form in place. A wrong file size therefore doesn't show in the result; a
// test that cares compares the size of the file itself.
BulletinForm FormOf(const std::string& bytes) {
  BulletinForm f;
  std::copy_n(bytes.begin(), std::min(bytes.size(), BulletinForm::kSize), f.Bytes().begin());
  return f;
}

BulletinForm Designed(std::string_view name, std::string_view path) {
  BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
  f.SetHeaderText("News of the week");
  f.SetLineCount(2);
  f.SetBodyLine(1, "New files: @TFILE@");
  f.SetBodyLine(2, "  Have fun");
  f.SetScreenFlags(5);
  f.SetBulletinName(name);
  f.SetBulletinPath(path);
  return f;
}

// Gives each test a temporary directory of its own, with a subdirectory Out already made. Most
// forms store the path as OUT, so an ordinary write in these tests also depends on the directory
// being found in another case.
class CommandLine : public testing::Test {
 protected:
  CommandLine() : fs(dir.str(), dir.str()) { stdfs::create_directory(dir.path() / "Out"); }
  void Form(const std::string& file, const BulletinForm& f) { dir.Write(file, Bytes(f)); }
  // Runs a command on the fixture's file system, with the hooks a test has set on it. By default
  // the output is no terminal and offers no colours. Tests that need a run starting afresh, such
  // as those on leftovers or directory reads, make their own FileSystem and call Quirno directly.
  Outcome Run(const std::vector<std::string>& args,
              const CommandLineSurroundings& around = {false, "", std::string(kToday)}) {
    return Quirno(fs, args, around);
  }
  // A Quirno.Cfg whose sample values are not the built-in ones.
  ProgramConfig Configured() {
    // The configuration is both written to Quirno.Cfg and returned, so a test computes its
    // expected output from the very values the command will read.
    ProgramConfig config = ProgramConfig::Defaults();
    config.SetSample("SYSOP", "Mira Quell");
    config.SetSample("BBS", "Harbour Lights");
    dir.Write("Quirno.Cfg", std::string(reinterpret_cast<const char*>(config.Bytes().data()), config.Bytes().size()));
    return config;
  }

  // Must stay declared before fs: members are constructed in this order, and the constructor
  // builds fs from the directory's path.
  test::TempDir dir;
  FileSystem fs;
};

// In a directory Quirno may not create files in, a form is written in place
// and its old bytes go to the temporary directory: when that is missing, the
// message names it, not the form.
TEST_F(CommandLine, AMissingTemporaryDirectoryIsNamed) {
  Form("R.FRM", Designed("R", "OUT"));
  dir.Write("new.txt", "Hello\n");
  // The form itself stays writable by everyone while the directory loses its write permission on
  // the next lines. That combination forces a save in place: the old file may be changed, but no
  // new one can be created beside it.
  stdfs::permissions(dir.path() / "R.FRM", stdfs::perms::all);
  stdfs::permissions(dir.path(), stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::group_read |
                                     stdfs::perms::group_exec | stdfs::perms::others_read | stdfs::perms::others_exec);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // The change of user and of TMPDIR happens in a child, so the test process keeps its rights and
  // its environment. In the child the group is given up before the user, since a process that is
  // no longer root may not change its group.
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    // Root may write anywhere: the child becomes nobody, whom the directory refuses.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    ::setenv("TMPDIR", "/nonexistent", 1);
    // Made only after the user and TMPDIR have changed, so that nothing from the parent's
    // surroundings is carried into this run.
    FileSystem here(dir.str(), dir.str());
    const Outcome o = Quirno(here, {"import", "--force", "--name", "R", "new.txt"}, {false, "", std::string(kToday)});
    const std::string said = std::to_string(o.status) + " " + o.err;
    // The child reports through the pipe, as its memory is lost to the parent. _exit skips
    // destructors and exit handlers, so the child doesn't remove the temporary directory the
    // parent still uses. Code 3 marks a short write to the pipe, and 2 above a failed change of
    // user.
    _exit(write(pipefd[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3);
  }
  // The parent must give up its copy of the writing end, or the read loop below would never see
  // the end of the data and would wait forever.
  close(pipefd[1]);
  std::string said;
  char buf[512];
  // Reads to the end before waitpid. Waiting first could hang if the child had more to say than
  // the pipe holds.
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  close(pipefd[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Gives the owner write permission back before the fixture goes, as files can't be removed from
  // a directory that refuses writing.
  stdfs::permissions(dir.path(), stdfs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The leading 1 is the exit status the child put in front of the message, so a single string
  // checks both.
  EXPECT_EQ(said, "1 quirno: R.FRM: its old contents cannot be kept in /nonexistent: no such file or directory\n");
  EXPECT_EQ(FormOf(dir.Read("R.FRM")), Designed("R", "OUT"));
}

TEST_F(CommandLine, WriteDoesEveryFormItCanAndNamesEachProblem) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));  // the path is found in any case
  Form("nodir.frm", Designed("NODIR", "MISSING"));
  // The path field is filled with zero bytes directly, going round the setter. BLANKPTH below gets
  // an empty path through the setter instead, and the two must lead to the same message.
  Form("NOPATH.FRM", [] {
    BulletinForm f = Designed("NOPATH", "");
    std::fill_n(f.Bytes().begin() + BulletinForm::kBulletinPath, 50, 0);
    return f;
  }());
  Form("BLANKNAM.FRM", Designed("", "OUT"));
  Form("BLANKPTH.FRM", Designed("BLANKPTH", ""));
  // The same pair for the name: eight zero bytes written into the field here, an empty name
  // through the setter in BLANKNAM.
  BulletinForm unnamed = Designed("", "OUT");
  std::fill_n(unnamed.Bytes().begin() + BulletinForm::kBulletinName, 8, 0);
  Form("NONAME.FRM", unnamed);

  // The good form stands second, after one that fails, so its bulletin proves that a failure
  // doesn't end the batch. The messages follow the order of the arguments and spell the names as
  // typed: nodir.frm on disk is reported as NODIR.FRM, while NOPATH.frm keeps its typed extension.
  const Outcome o =
      Run({"write", "NODIR", "good", "GONE", "NOPATH.frm", "BLANKPTH", "NONAME", "BLANKNAM", "../GOOD", "C:GOOD"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "quirno: NODIR.FRM: Directory MISSING does not exist! Please select: EDIT - FILE INFO and change "
            "the BULLETIN PATH.\n"
            "quirno: GONE.FRM: no such file or directory\n"
            "quirno: NOPATH.frm has no bulletin path: set it in File Info\n"
            "quirno: BLANKPTH.FRM has no bulletin path: set it in File Info\n"
            "quirno: NONAME.FRM: the form has no bulletin name; give it one with EDIT - FILE INFO\n"
            "quirno: BLANKNAM.FRM: the form has no bulletin name; give it one with EDIT - FILE INFO\n"
            "quirno: ../GOOD.FRM: not the name of a form file in the current directory\n"
            "quirno: C:GOOD.FRM: not the name of a form file in the current directory\n");
  EXPECT_EQ(dir.Read("Out/GOOD.BBS"), BulletinText(Designed("GOOD", "OUT")));
  // The writes added nothing beside the forms. The listing is in byte order, which puts capitals
  // before small letters, and so nodir.frm comes last.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BLANKNAM.FRM", "BLANKPTH.FRM", "GOOD.FRM", "NONAME.FRM",
                                                   "NOPATH.FRM", "Out", "nodir.frm"}));

  // One form named twice, with and without its extension, is no error: the second write simply
  // replaces the bulletin the first one made.
  const Outcome again = Run({"write", "GOOD.FRM", "GOOD"});
  EXPECT_EQ(again.status, kExitOk);
  EXPECT_EQ(again.err, "");
}

TEST_F(CommandLine, NoStoredNameWritesOutsideItsDirectory) {
  stdfs::create_directories(dir.path() / "Out" / "Deep");
  // Steps to a parent, a drive letter, both kinds of separator and a wildcard. Any of them, used
  // as a plain part of a path, could lead away from the stored directory. The directory is two
  // levels deep, so ../EVIL would land in Out.
  for (const char* name : {"../EVIL", "..", "C:EVIL", "A\\B", "A/B", "*"}) {
    Form("EVIL.FRM", Designed(name, "OUT\\DEEP"));
    const Outcome o = Run({"write", "EVIL"});
    EXPECT_EQ(o.status, kExitFileFailed) << name;
    EXPECT_TRUE(o.err.starts_with("quirno: EVIL.FRM: the bulletin could not be written: ")) << o.err;
    EXPECT_NE(o.err.find("invalid file name"), std::string::npos) << o.err;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"EVIL.FRM", "Out"}));
  EXPECT_TRUE(stdfs::is_empty(dir.path() / "Out" / "Deep"));
}

TEST_F(CommandLine, AWriteThatFailsHalfWayLeavesTheOldFilesWhole) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));
  dir.Write("Out/GOOD.BBS", "the old bulletin");
  dir.Write("Out/old.ans", "the old picture");
  // The hook stays set for the rest of the test and makes writes through fs fail as if the disk
  // were full. dir.Write doesn't go through fs, so the files that are set up further down are
  // still written.
  fs.failWrites = [](const std::string&) { return true; };
  Outcome o = Run({"write", "GOOD"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err, "quirno: GOOD.FRM: the bulletin could not be written: GOOD.BBS: no space left on device\n");
  EXPECT_EQ(dir.Read("Out/GOOD.BBS"), "the old bulletin");
  o = Run({"export", "--format", "ans", "--output", "Out/old.ans", "GOOD"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err, "quirno: GOOD.FRM: the bulletin could not be exported: Out/old.ans: no space left on device\n");
  EXPECT_EQ(dir.Read("Out/old.ans"), "the old picture");

  dir.Write("news.txt", "Hello\n");
  Form("NEWS.FRM", Designed("NEWS", "OUT"));
  // NEWS.FRM exists by now, so --force is needed to get as far as the write; without it the
  // command would stop at the refusal to overwrite.
  o = Run({"import", "news.txt", "--force"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err, "quirno: NEWS.FRM: no space left on device\n");
  EXPECT_EQ(dir.Read("NEWS.FRM"), Bytes(Designed("NEWS", "OUT")));
  // No temporary file is left beside either.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"GOOD.FRM", "NEWS.FRM", "Out", "news.txt"}));
  // Names lists the top directory only, so Out is read separately. It is sorted first because a
  // directory iterator promises no order.
  std::vector<std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir.path() / "Out")) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, (std::vector<std::string>{"GOOD.BBS", "old.ans"}));
}

// The command line tests directories exactly as Write Bulletin does.
TEST_F(CommandLine, TheDirectoryTestIsTheProgramsTest) {
  stdfs::create_directories(dir.path() / "Bbs" / "Sub");
  dir.Write("plain.txt", "x");
  HeadlessConsole console;
  Toolkit tk(console);
  // Roots, drives with and without a slash, other cases, trailing separators, a plain file, a
  // missing name, wildcards and dots. The test fixes no answer for a path: it demands only that
  // both functions agree, so a change to either one must be made to both.
  for (const char* path :
       {"",   "\\",    "/",         "C:\\", "c:/", "D:\\", "BBS", "bbs\\sub", "\\BBS\\SUB", "C:\\bbs",     "BBS\\",
        "C:", "C:BBS", "plain.txt", "gone", "B?S", "B*",   "X*",  ".",        "..",         "BBS\\..\\OUT"}) {
    EXPECT_EQ(BulletinDirectoryExists(fs, path), DirectoryExists(tk, fs, path) != 0) << path;
  }
}

TEST_F(CommandLine, ImportOfAWrittenBulletinGivesItsFormBackAndWritesTheSameBytes) {
  const BulletinForm original = Designed("WEEKLY", "OUT");
  Form("WEEKLY.FRM", original);
  ASSERT_EQ(Run({"write", "WEEKLY"}).status, kExitOk);
  const std::string written = dir.Read("Out/WEEKLY.BBS");
  stdfs::remove(dir.path() / "WEEKLY.FRM");
  stdfs::remove(dir.path() / "Out" / "WEEKLY.BBS");
  // The bulletin comes back under a small-letter name. The import must still make WEEKLY of it,
  // and the later write must find this file rather than create WEEKLY.BBS next to it.
  dir.Write("Out/weekly.bbs", written);

  Outcome o = Run({"import", "Out/weekly.bbs"});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_EQ(o.err, "");
  const BulletinForm imported = FormOf(dir.Read("WEEKLY.FRM"));
  EXPECT_EQ(dir.Read("WEEKLY.FRM").size(), BulletinForm::kSize);
  // Only the style is compared as a whole, since the two forms differ elsewhere: the original
  // stores the path OUT, while the imported one takes Out from the command line.
  EXPECT_TRUE(std::equal(imported.Style().begin(), imported.Style().end(), original.Style().begin()));
  EXPECT_EQ(imported.BulletinName(), "WEEKLY  ");
  // Text fields come back padded with spaces to their full width: 3 characters and 47 spaces for
  // the 50 of the path, as WEEKLY and 2 spaces make the 8 of the name.
  EXPECT_EQ(imported.BulletinPath(), "Out" + std::string(47, ' '));
  EXPECT_EQ(imported.BulletinDescription(), std::string(50, ' '));

  o = Run({"write", "WEEKLY"});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(dir.Read("Out/weekly.bbs"), written);  // the existing file, in its own spelling
}

TEST_F(CommandLine, ImportOfTextTakesTheDefaultStyleAndCountsWhatDidNotFit) {
  // Two style values are moved off the defaults, so the comparison of styles below fails if the
  // import ignores Quirno.Cfg.
  ProgramConfig config = ProgramConfig::Defaults();
  config.SetStyleInt(BulletinForm::kBoxType, 3);
  config.SetStyleInt(BulletinForm::kBodyTextColor, 14);
  dir.Write("Quirno.Cfg", std::string(reinterpret_cast<const char*>(config.Bytes().data()), config.Bytes().size()));
  stdfs::create_directory(dir.path() / "notes");
  // Sized to overrun both limits. 120 characters are 42 more than the 78 a body line holds, and 70
  // lines are 20 more than the 50 of a form. What fits is still imported, and the status kExitLost
  // tells of the rest.
  std::string text = std::string(120, '=') + "\n";
  for (int i = 2; i <= 70; ++i) text += "line " + std::to_string(i) + "\n";
  dir.Write("notes/My News.txt", text);

  const Outcome o = Run({"import", "notes/My News.txt"});
  EXPECT_EQ(o.status, kExitLost);
  EXPECT_EQ(o.err,
            "quirno: notes/My News.txt: 20 lines after line 50 left out\n"
            "quirno: notes/My News.txt: 42 characters beyond column 78 left out, in 1 line\n");
  const BulletinForm f = FormOf(dir.Read("MYNEWS.FRM"));
  EXPECT_TRUE(std::equal(f.Style().begin(), f.Style().end(), config.Style().begin()));
  EXPECT_EQ(f.LineCount(), 50);
  EXPECT_EQ(f.BodyLine(1), std::string(78, '='));
  EXPECT_EQ(record::TrimRight(f.BodyLine(50)), "line 50");
  // The name comes from the file's: the space is dropped, the letters are made capitals, and
  // MYNEWS is padded from 6 to 8 characters.
  EXPECT_EQ(f.BulletinName(), "MYNEWS  ");
  EXPECT_EQ(record::TrimRight(f.BulletinPath()), "notes");
}

// A clipboard write (OSC 52), a screen clear, BEL, BS and FF in a text: none
// of them reaches the display file or the exports, and standard error says so.
TEST_F(CommandLine, ImportKeepsTerminalControlsOutOfEveryBulletin) {
  // The literal is split after each hexadecimal escape followed by D, E or F, as those letters
  // would be read as further digits. Counted as text, it holds three sequences (the OSC 52 write
  // and the two that begin with ESC and a bracket) and three controls (BEL, BS, FF). The BEL that
  // ends the clipboard write belongs to its sequence and isn't counted again.
  dir.Write("ctl.txt",
            "A\x1b]52;c;SGFja2Vk\aB\x1b[2J\x1b[?1049hC\x07"
            "D\x08"
            "E\x0c"
            "F\n");
  // --from text is needed here: left to judge by the content, the import reads this file as a
  // screen, as the end of the test shows.
  Outcome o = Run({"import", "--from", "text", "ctl.txt"});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_EQ(o.err, "quirno: ctl.txt: dropped 3 escape sequences and 3 control characters\n");
  EXPECT_EQ(record::TrimRight(FormOf(dir.Read("CTL.FRM")).BodyLine(1)), "ABCDEF");
  o = Run({"write", "CTL"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  // Only the formats made of plain codes are tried. The .ANS art draws its colours with escape
  // sequences, so a search for ESC would find them there rightly.
  for (const char* format : {"pcb", "pip", "msg"}) {
    o = Run({"export", "--format", format, "CTL"});
    ASSERT_EQ(o.status, kExitOk) << o.err;
  }
  for (const char* file : {"CTL.BBS", "CTL.PCB", "CTL.PIP", "CTL.MSG"}) {
    const std::string bytes = dir.Read(file);
    EXPECT_NE(bytes.find("ABCDEF"), std::string::npos) << file;
    EXPECT_EQ(bytes.find_first_of("\x1b\a\b\f"), std::string::npos) << file;
  }

  dir.Write("one.txt", "a\x1b[m\n");
  EXPECT_EQ(Run({"import", "--from", "text", "one.txt"}).err, "quirno: one.txt: dropped 1 escape sequence\n");
  // A carriage return with no line feed after it ends no line here: it counts as a control
  // character and is dropped.
  dir.Write("two.txt", "a\rb\n");
  EXPECT_EQ(Run({"import", "two.txt"}).err, "quirno: two.txt: dropped 1 control character\n");

  // Read as the screen it draws, the same text leaves no control in the form either:
  // each clear screen opens a page with @CLS@, the backspace lets E overwrite D.
  o = Run({"import", "--force", "ctl.txt"});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  const BulletinForm drawn = FormOf(dir.Read("CTL.FRM"));
  // Traced through the text: A and B stand on the first page; the screen clear opens a second with
  // C, D and the E drawn over D; the form feed opens a third with F. One body line for each page
  // makes 3.
  ASSERT_EQ(drawn.LineCount(), 3);
  EXPECT_EQ(record::TrimRight(drawn.BodyLine(1)), "AB");
  EXPECT_EQ(record::TrimRight(drawn.BodyLine(2)), "@CLS@CE");
  EXPECT_EQ(record::TrimRight(drawn.BodyLine(3)), "@CLS@F");
}

// A screen by its content, or read as --from says; what did not fit is named
// row by row and makes the status 3, a code with no Wildcat! meaning is named too.
TEST_F(CommandLine, ImportReadsScreensAndNamesWhatDidNotFit) {
  dir.Write("menu.txt", std::string(80, 'x') + "\r\n\x1b[1;33mHi");
  Outcome o = Run({"import", "menu.txt"});
  EXPECT_EQ(o.status, kExitLost);
  EXPECT_EQ(o.err, "quirno: menu.txt: row 1: 2 columns beyond the 78 a body line holds left out\n");
  EXPECT_EQ(record::TrimRight(FormOf(dir.Read("MENU.FRM")).BodyLine(2)), "@0E@Hi");

  dir.Write("hi.txt", "@X1EHi@X07 @OPTEXT@\r\n");
  o = Run({"import", "--from", "pcb", "hi.txt"});
  // A code kept as text is named but nothing is lost, so the status stays kExitOk and not
  // kExitLost.
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_EQ(o.err, "quirno: hi.txt: PCBoard's @OPTEXT@ has no Wildcat! code (kept as text)\n");
  EXPECT_EQ(record::TrimRight(FormOf(dir.Read("HI.FRM")).BodyLine(1)), "@1E@Hi@07@ @OPTEXT@");
}

// A byte 26 ends a DOS text: the import stops there and says what was not read.
TEST_F(CommandLine, ImportOfTextStopsAtAnEndMarkAndSaysSo) {
  dir.Write("ctl.txt",
            "Hello\x1a"
            "World!");
  Outcome o = Run({"import", "ctl.txt"});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_EQ(o.err, "quirno: ctl.txt: the text ends at byte 26 on line 1; 6 bytes after it were not read\n");
  EXPECT_EQ(record::TrimRight(FormOf(dir.Read("CTL.FRM")).BodyLine(1)), "Hello");
  // Nothing follows the mark, so there is no text to report as unread. In late.txt a single byte
  // follows, which also checks the wording for one.
  dir.Write("end.txt", "one\ntwo\n\x1a");  // the end mark DOS puts at the very end is no news
  EXPECT_EQ(Run({"import", "end.txt"}).err, "");
  dir.Write("late.txt", "one\ntwo\x1a!");
  EXPECT_EQ(Run({"import", "late.txt"}).err,
            "quirno: late.txt: the text ends at byte 26 on line 2; 1 byte after it was not read\n");
}

// A form made elsewhere with code 26 as its box and fills: every file is whole,
// the footer and the pause kept, and each command names what it wrote instead.
TEST_F(CommandLine, ACodeATerminalActsOnInAFormIsWrittenAsItsLookAlikeAndNamed) {
  BulletinForm f = Designed("SUB", "OUT");
  f.SetBoxType(26);
  f.SetHeaderFillChar(26);
  // 256 + 26 = 282. A fill character is written as one byte, so a test of the whole number alone
  // would let this 26 through. The notice still gives the stored 282, so that the user can
  // recognise the setting.
  f.SetFooterFillChar(282);  // its low byte is 26
  f.SetScreenFlags(3);
  Form("SUB.FRM", f);
  Configured();
  const std::string notices =
      "quirno: SUB.FRM: Box Type 26 is a code callers' terminals act on: written as 62\n"
      "quirno: SUB.FRM: Header Fill Character 26 is a code callers' terminals act on: written as 62\n"
      "quirno: SUB.FRM: Footer Fill Character 282 is a code callers' terminals act on: written as 62\n";
  Outcome o = Run({"write", "SUB"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(o.err, notices);
  const std::string bbs = dir.Read("Out/SUB.BBS");
  EXPECT_EQ(bbs.find('\x1a'), std::string::npos);
  EXPECT_NE(bbs.find("@PAUSE@\r\n"), std::string::npos);
  EXPECT_NE(bbs.find("@07@\r\n"), std::string::npos);  // the footer line

  // With no colours there are no escape sequences between the characters, so whole stretches of
  // text can be searched for. 62 is the > sign, and a row of 79 of them shows that the replacement
  // is drawn too.
  o = Run({"show", "--color=never", "SUB"});
  EXPECT_EQ(o.err, notices);
  EXPECT_NE(o.out.find(std::string(79, '>')), std::string::npos);
  EXPECT_NE(o.out.find("New files:"), std::string::npos);
  EXPECT_NE(o.out.find(" The Kelvane BBS "), std::string::npos) << o.out;

  o = Run({"export", "--format", "pcb", "SUB"});
  // The notices of the format, under the name of the exported file, come before those of the form,
  // under the name of the form file.
  EXPECT_EQ(o.err, "quirno: SUB.PCB: PCBoard has no @TFILE@ (left out)\n" + notices);
  EXPECT_GT(dir.Read("Out/SUB.PCB").size(), 300u);
  EXPECT_NE(dir.Read("Out/SUB.PCB").find("@MORE@"), std::string::npos);
}

TEST_F(CommandLine, ImportNeverOverwritesAFormWithoutForce) {
  dir.Write("news.txt", "Fresh news\n");
  // The form lies on disk in small letters, while the import derives NEWS.FRM. The existing file
  // must be recognised in its other spelling, and with --force it is overwritten under its own
  // name, so that no second form appears beside it.
  Form("news.frm", Designed("NEWS", "OUT"));
  Outcome o = Run({"import", "news.txt"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err, "quirno: NEWS.FRM: already exists (--force overwrites it)\n");
  EXPECT_EQ(dir.Read("news.frm"), Bytes(Designed("NEWS", "OUT")));

  o = Run({"import", "--force", "news.txt"});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(record::TrimRight(FormOf(dir.Read("news.frm")).BodyLine(1)), "Fresh news");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Out", "news.frm", "news.txt"}));
}

TEST_F(CommandLine, ImportNamesEachFileThatCannotBeAFormAndDoesTheOthers) {
  // The length is given because the bytes include zeros, at which the string would otherwise end.
  // The literal is split because the E of ELF would be taken for another hexadecimal digit.
  dir.Write("prog.bin", std::string("\x7F"
                                    "ELF\0\0\0\1",
                                    8));
  dir.Write("ok.txt", "fine\n");
  dir.Write("controls.txt", "\x01\x02\x03\x04\x05x");
  // 51 characters are one more than a bulletin path holds. The directory really exists, so the
  // length is the sole reason for the refusal.
  const std::string longDir(51, 'd');
  stdfs::create_directory(dir.path() / longDir);
  dir.Write(longDir + "/deep.txt", "x\n");
  dir.Write("\xE6\x97\xA5.txt", "x\n");

  // The file that can be imported stands in the middle, so the test shows both that the earlier
  // failures don't stop the batch and that the later files are still tried.
  const Outcome o = Run(
      {"import", "prog.bin", "gone.txt", "ok.txt", "controls.txt", longDir + "/deep.txt", "\xE6\x97\xA5.txt", "Out"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err,
            "quirno: prog.bin: a binary file (it holds zero bytes), not text\n"
            "quirno: gone.txt: no such file or directory\n"
            "quirno: controls.txt: a binary file (mostly control characters), not text\n"
            "quirno: " +
                longDir +
                "/deep.txt: its directory is longer than the 50 characters a bulletin path holds\n"
                "quirno: \xE6\x97\xA5.txt: no bulletin name can be made of this file name; give one with --name\n"
                "quirno: Out: is a directory\n");
  EXPECT_TRUE(dir.Exists("OK.FRM"));
  for (const char* none : {"PROG.FRM", "GONE.FRM", "CONTROLS.FRM", "DEEP.FRM", "OUT.FRM"})
    EXPECT_FALSE(dir.Exists(none)) << none;
}

// Adds a line whose values come from the configuration. With Quirno.Cfg changed by Configured,
// output made from the built-in sample values would differ from the expected one.
BulletinForm WithSamples(std::string_view name, std::string_view path) {
  BulletinForm f = Designed(name, path);
  f.SetLineCount(3);
  f.SetBodyLine(3, "@9E@From @SYSOP@ of @BBS@, @VER@ and @NODE@");
  return f;
}

// Each format gives ExportBulletin's bytes, with Quirno.Cfg's sample values
// and the day's date, wherever it goes.
TEST_F(CommandLine, ExportWritesEveryFormatAsTheEditMenuDoes) {
  const ProgramConfig config = Configured();
  const BulletinForm form = WithSamples("GOOD", "OUT");
  Form("good.frm", form);
  struct Case {
    const char* name;
    ExportFormat format;
  };
  // The mixed spelling of the names is deliberate: --format takes them in either case.
  const Case cases[] = {{"ans", ExportFormat::kAnsiArt},   {"PCB", ExportFormat::kPcBoard},
                        {"pip", ExportFormat::kPipeCodes}, {"Msg", ExportFormat::kSynchronet},
                        {"htm", ExportFormat::kWebPage},   {"png", ExportFormat::kPicture}};
  for (const Case& c : cases) {
    // The expected bytes come from the same function the program exports with, so this test checks
    // the command's choice of format, configuration, date and destination, not the formats
    // themselves.
    const Exported expected = ExportBulletin(c.format, form, config, kToday);
    ASSERT_TRUE(expected.ok()) << c.name;
    // Named as the format's file, wherever the bytes go.
    std::string notes;
    for (const std::string& line : ExportNotices("GOOD" + std::string(ExportExtension(c.format)), c.format, expected)) {
      notes += "quirno: " + line + "\n";
    }
    // The argument is ignored on purpose: the notices name the format's file, GOOD with its
    // extension, however the form was typed on the command line.
    auto note = [&](const std::string&) { return notes; };
    const std::string file = "Out/GOOD" + std::string(ExportExtension(c.format));

    Outcome o = Run({"export", "--format", c.name, "good.frm"});
    EXPECT_EQ(o.status, kExitOk) << c.name;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, note("good.frm"));
    EXPECT_EQ(dir.Read(file), expected.bytes) << c.name;

    // With - the bytes go to standard output and the notices still to standard error, so a pipe
    // receives the exported file and nothing else.
    o = Run({"export", "--output", "-", "--format", c.name, "GOOD"});
    EXPECT_EQ(o.status, kExitOk) << c.name;
    EXPECT_EQ(o.out, expected.bytes) << c.name;
    EXPECT_EQ(o.err, note("GOOD.FRM"));

    // A host path; the form's own directory plays no part.
    o = Run({"export", "--format", c.name, "--output", "Out/COPY", "GOOD"});
    EXPECT_EQ(o.status, kExitOk) << c.name;
    EXPECT_EQ(dir.Read("Out/COPY"), expected.bytes) << c.name;
  }
  // Makes sure that at least the PCBoard case has something to report; if nothing were left out
  // there, the comparison of notices would prove less.
  EXPECT_FALSE(ExportBulletin(ExportFormat::kPcBoard, form, config, kToday).leftOut.empty());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Out", "Quirno.Cfg", "good.frm"}));
}

TEST_F(CommandLine, ExportDoesEveryFormItCanAndNamesEachProblem) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));
  Form("NODIR.FRM", Designed("NODIR", "MISSING"));
  const Outcome o = Run({"export", "--format", "htm", "NODIR", "GONE", "GOOD"});
  EXPECT_EQ(o.status, kExitFileFailed);
  EXPECT_EQ(o.err,
            "quirno: NODIR.FRM: Directory MISSING does not exist! Please select: EDIT - FILE INFO and change "
            "the BULLETIN PATH.\n"
            "quirno: GONE.FRM: no such file or directory\n");
  // GOOD was named last, after two failures, and is exported all the same.
  EXPECT_TRUE(dir.Exists("Out/GOOD.HTM"));
  // To a named file, a form needs no bulletin directory.
  EXPECT_EQ(Run({"export", "--format", "htm", "--output", "nodir.htm", "NODIR"}).status, kExitOk);
  EXPECT_TRUE(dir.Exists("nodir.htm"));
}

// --output is a path typed at the shell: taken as it is, no name matched in
// another case, a device written directly, and a message names it as typed.
TEST_F(CommandLine, ExportOutputIsAHostPathTakenAsTyped) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));
  // Stored bulletin names match files in any case, but a typed path must not. index.html therefore
  // becomes a new file, and the one in capitals keeps its contents.
  dir.Write("INDEX.HTML", "another page");
  stdfs::create_directory(dir.path() / "Sub");
  EXPECT_EQ(Run({"export", "--format", "htm", "--output", "index.html", "GOOD"}).status, kExitOk);
  EXPECT_EQ(dir.Read("INDEX.HTML"), "another page");
  EXPECT_NE(dir.Read("index.html").find("<html"), std::string::npos);
  struct Case {
    const char* output;
    int status;
    const char* err;
  };
  // Sub exists, so the failure of sub/a.txt shows that directories aren't matched in another case
  // either. Linux answers writes to /dev/full with a full disk and accepts those to /dev/null,
  // which works only if a device is opened itself and not replaced by a renamed temporary file.
  const Case cases[] = {
      {"sub/a.txt", kExitFileFailed,
       "quirno: GOOD.FRM: the bulletin could not be exported: sub/a.txt: no such file or directory\n"},
      {"nonexist/x.htm", kExitFileFailed,
       "quirno: GOOD.FRM: the bulletin could not be exported: nonexist/x.htm: no such file or directory\n"},
      {"/dev/full", kExitFileFailed,
       "quirno: GOOD.FRM: the bulletin could not be exported: /dev/full: no space left on device\n"},
      {"/dev/null", kExitOk, ""},
      {"Sub", kExitFileFailed, "quirno: GOOD.FRM: the bulletin could not be exported: Sub: is a directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run({"export", "--format", "htm", "--output", c.output, "GOOD"});
    EXPECT_EQ(o.status, c.status) << c.output;
    EXPECT_EQ(o.err, c.err) << c.output;
  }
  EXPECT_TRUE(stdfs::is_empty(dir.path() / "Sub"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"GOOD.FRM", "INDEX.HTML", "Out", "Sub", "index.html"}));
}

// A process id that names no process.
pid_t DeadPid() {
  // The child ends at once and is then waited for. The wait matters: until a child is collected,
  // its number still belongs to a process that can be found.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Runs the command line in a child set up by `prepare`; the wait status.
int InChild(const std::function<void(FileSystem&)>& prepare, const std::string& cwd,
            const std::vector<std::string>& args) {
  // Returns the raw status of waitpid, to be taken apart with WIFSIGNALED and the like. The
  // command's own exit status is thrown away and the child ends with 0, so a caller learns only
  // whether a signal ended it. The hooks are set on a FileSystem made in the child.
  const pid_t pid = ::fork();
  if (pid == 0) {
    FileSystem fs(cwd, cwd);
    prepare(fs);
    Quirno(fs, args, {false, "", std::string(kToday)});
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// The paths of files with quirno- in their names, at every depth below root. They come in no fixed
// order, so the tests expect one at most. Quirno.Cfg has no hyphen after the name and isn't
// counted.
std::vector<std::string> OwnFiles(const stdfs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    if (e.path().filename().string().find("quirno-") != std::string::npos) out.push_back(e.path().string());
  }
  return out;
}

// A command that writes first removes what dead runs left here and where it writes.
TEST_F(CommandLine, WritingCommandsSettleTheDeadRunsFiles) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));
  dir.Write("news.txt", "Hello\n");
  stdfs::create_directory(dir.path() / "Elsewhere");
  // The names differ only in the process id: one belongs to a process that has ended, the other to
  // this test, which is running. That alone must decide which file is removed.
  const std::string dead = std::to_string(DeadPid()), live = std::to_string(::getpid());
  const std::string deadName = ".quirno-" + dead + "-0123abcd.tmp", liveName = ".quirno-" + live + "-0123abcd.tmp";
  struct Case {
    std::vector<std::string> args;
    const char* writesInto;
  };
  const Case cases[] = {{{"write", "GOOD"}, "Out"},
                        {{"export", "--format", "ans", "GOOD"}, "Out"},
                        {{"export", "--format", "ans", "--output", "Elsewhere/x.ans", "GOOD"}, "Elsewhere"},
                        {{"import", "--force", "news.txt"}, "."}};
  for (const Case& c : cases) {
    const stdfs::path into = dir.path() / c.writesInto;
    // A dead run's file is put both in the current directory and where the command writes. For the
    // import these are the same place, and the second write just replaces the first.
    dir.Write(deadName, "x");
    dir.Write(std::string(c.writesInto) + "/" + deadName, "x");
    dir.Write(std::string(c.writesInto) + "/" + liveName, "ours, running");
    FileSystem run(dir.str(), dir.str());  // a run of its own: each settles once
    const Outcome o = Quirno(run, c.args, {false, "", std::string(kToday)});
    EXPECT_EQ(o.status, kExitOk) << c.args[0] << o.err;
    // Only the file of the running process is left. The path is normalised because the import case
    // joins the directory with a dot, which the directory listing doesn't contain.
    EXPECT_EQ(OwnFiles(dir.path()), std::vector<std::string>{(into / liveName).lexically_normal().string()})
        << c.writesInto;
    // Removed so that the next case again starts with no file but its own.
    stdfs::remove(into / liveName);
  }
}

// A batch syncs each new file and then, once, each directory it renamed into:
// N+1 syncs for N files in one directory, every rename before its directory's sync.
TEST_F(CommandLine, ABatchSyncsEachFileAndEachDirectoryOnce) {
  std::vector<std::string> texts{"import", "--force"}, forms{"write"};
  for (int i = 0; i < 100; ++i) {
    const std::string name = "T" + std::to_string(i);
    dir.Write(name + ".txt", "Line of " + name + "\n");
    texts.push_back(name + ".txt");
    forms.push_back(name);
  }
  struct Case {
    std::vector<std::string> args;
    int files, directories;
  };
  // The order matters: the first case makes the forms, the second overwrites them and the third
  // needs them. Imported from texts in the current directory, the forms have their bulletins
  // written here as well, which makes it one directory again. The last case gives three files for
  // each format.
  const Case cases[] = {
      {texts, 100, 1},  // fresh forms
      {texts, 100, 1},  // over the forms just made
      {forms, 100, 1},  // their bulletins, all into this directory
      {{"export", "--format", "all", "T1", "T2", "T3"}, 3 * static_cast<int>(ExportFormats().size()), 1}};
  for (const Case& c : cases) {
    int files = 0, directories = 0;
    bool renamedAfterSync = false;
    // The hook holds references to the counters of this pass. It is set anew for each case and
    // cleared after the loop, so that it is never called once they are gone.
    fs.recordSteps = [&](FileSystem::Step step, const std::string&) {
      if (step == FileSystem::Step::kSync) ++files;
      if (step == FileSystem::Step::kSyncDirectory) ++directories;
      // A rename seen after the first directory sync would not be covered by it. The flag is
      // enough because each case writes into a single directory.
      if (step == FileSystem::Step::kRename && directories > 0) renamedAfterSync = true;
    };
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, kExitOk) << c.args[0] << o.err;
    EXPECT_EQ(files, c.files) << c.args[0];
    EXPECT_EQ(directories, c.directories) << c.args[0];
    EXPECT_FALSE(renamedAfterSync) << c.args[0];
  }
  fs.recordSteps = nullptr;
}

// Each directory a command looks into is read once, whatever it holds: the
// settle of leftovers, the name lookups and the listing share the read.
TEST_F(CommandLine, ACommandReadsEachDirectoryItLooksIntoOnce) {
  for (int i = 0; i < 40; ++i) Form("F" + std::to_string(i) + ".FRM", Designed("F" + std::to_string(i), "OUT"));
  dir.Write("news.txt", "Hello\n");
  dir.Write("more.txt", "More\n");
  // A temporary directory of the test's own. The system's one is shared with other programs, and
  // the old value is copied to a string because setting the variable can make the pointer from
  // getenv invalid.
  const std::string tmp = dir.str() + "/tmp";
  stdfs::create_directory(tmp);
  const char* was = std::getenv("TMPDIR");
  const std::string before = was ? was : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  struct Case {
    std::vector<std::string> args;
    int directories;
  };
  // Two reads are the current directory and $TMPDIR; write and export add Out for a third, however
  // many forms are named. The first case creates the forms, so the second needs --force and the
  // third is refused. That is why only a usage error is ruled out below.
  const Case cases[] = {{{"import", "news.txt", "more.txt"}, 2},  // here and $TMPDIR
                        {{"import", "--force", "news.txt", "more.txt"}, 2},
                        {{"import", "news.txt"}, 2},       // refused: already there
                        {{"write", "F1", "F2", "F3"}, 3},  // and Out
                        {{"export", "--format", "all", "F1", "F2"}, 3}};
  for (const Case& c : cases) {
    // A new FileSystem for each case, so that its count of reads starts at nothing and no listing
    // remembered from an earlier command hides one.
    FileSystem run(dir.str(), dir.str());
    const Outcome o = Quirno(run, c.args, {false, "", std::string(kToday)});
    EXPECT_NE(o.status, kExitUsage) << c.args[0] << o.err;
    EXPECT_EQ(run.DirectoryReads(), c.directories) << c.args[0] << " " << c.args[1];
  }
  // An unset variable and an empty one are different things, so the one that wasn't set before is
  // removed rather than set to an empty text.
  if (was) {
    ::setenv("TMPDIR", before.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// A form another program holds locked is waited for two seconds, then left
// with a message that says so; the others are done and the exit status says
// one failed. Neither the held form nor its bulletin is written through the lock.
TEST_F(CommandLine, AFormHeldByAnotherProgramIsLeftAfterTwoSeconds) {
  Form("HELD.FRM", Designed("HELD", "OUT"));
  Form("FREE.FRM", Designed("FREE", "OUT"));
  dir.Write("new.txt", "A new body\n");
  const std::string held = Bytes(Designed("HELD", "OUT"));
  struct Case {
    std::vector<std::string> args;
    const char* locked;
    std::string message;
  };
  // The first two cases hold the form, once against reading and once against writing. The third
  // holds the old bulletin in Out while its form can be read. HELD comes first in one write and
  // last in the other, so FREE is done on either side of the wait.
  const Case cases[] = {
      {{"write", "HELD", "FREE"}, "HELD.FRM", "quirno: HELD.FRM is being written by another program: not read\n"},
      {{"import", "--force", "--name", "HELD", "new.txt"},
       "HELD.FRM",
       "quirno: HELD.FRM is being written by another program: not written\n"},
      {{"write", "FREE", "HELD"}, "Out/HELD.BBS", "is being written by another program: not written\n"}};
  dir.Write("Out/HELD.BBS", "the old bulletin");
  stdfs::create_hard_link(dir.path() / "HELD.FRM", dir.path() / "LINK.FRM");  // a save in place
  for (const Case& c : cases) {
    const std::string before = dir.Read(c.locked);
    // flock belongs to the opened file, not to the process. A lock taken through this descriptor
    // therefore also stops the command, which runs in the same process but opens the file for
    // itself.
    const int fd = ::open((dir.str() + "/" + c.locked).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Removed before each run, so that finding it afterwards proves this run wrote it and not the
    // one before.
    stdfs::remove(dir.path() / "Out/FREE.BBS");
    const Outcome o = Run(c.args);
    ::close(fd);
    EXPECT_EQ(o.status, kExitFileFailed) << c.locked;
    EXPECT_TRUE(o.err.ends_with(c.message)) << o.err;
    EXPECT_EQ(dir.Read(c.locked), before) << c.locked;
    if (c.args[0] == "write") {
      EXPECT_EQ(dir.Read("Out/FREE.BBS"), BulletinText(Designed("FREE", "OUT")));
    }
  }
  // By rename as well as in place.
  stdfs::remove(dir.path() / "LINK.FRM");
  // With the link gone the form has a single name again, and the save goes by rename. A rename
  // needs no write access to the old file, so the lock has to be tested for separately on this
  // way.
  const int fd = ::open((dir.str() + "/HELD.FRM").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const Outcome o = Run({"import", "--force", "--name", "HELD", "new.txt"});
  ::close(fd);
  EXPECT_EQ(o.err, "quirno: HELD.FRM is being written by another program: not written\n");
  EXPECT_EQ(dir.Read("HELD.FRM"), held);
  EXPECT_EQ(OwnFiles(dir.path()), std::vector<std::string>{});
}

// The recipe of a killed import of a hard-linked form: a later import is
// what stays, whatever starts next.
TEST_F(CommandLine, AKilledImportInPlaceNeverUndoesALaterImport) {
  // The files are named by the first letter of their text: F.txt, S.txt and T.txt. The first makes
  // the form, the second is the import that gets killed, and the third is the one that must last.
  for (const char* text : {"FIRST\n", "SECOND\n", "THIRD\n"}) dir.Write(std::string(text, 1) + ".txt", text);
  ASSERT_EQ(Run({"import", "--name", "T", "F.txt"}).status, kExitOk);
  stdfs::create_hard_link(dir.path() / "T.FRM", dir.path() / "LINK.FRM");
  // SIGKILL can't be caught, so the child has no chance to tidy up: its files stay behind, as
  // after a power cut. It strikes at the first sync of a directory.
  const int status = InChild(
      [](FileSystem& fs) {
        fs.recordSteps = [](FileSystem::Step step, const std::string&) {
          if (step == FileSystem::Step::kSyncDirectory) ::raise(SIGKILL);  // the undo file is safe
        };
      },
      dir.str(), {"import", "--force", "--name", "T", "S.txt"});
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Stands for the next start of the program. It has to deal with what the dead import left before
  // it saves the third text; an undo applied later would bring back an older form.
  FileSystem next(dir.str(), dir.str());
  ASSERT_EQ(Quirno(next, {"import", "--force", "--name", "T", "T.txt"}, {false, "", std::string(kToday)}).status,
            kExitOk);
  // One more start, which must find nothing left to restore. The form and its hard link still
  // agree, so the save in place has kept them one file.
  FileSystem screen(dir.str(), dir.str());
  EXPECT_EQ(screen.RemoveStaleTempFiles().restored, 0);
  EXPECT_EQ(FormOf(dir.Read("T.FRM")).BodyLine(1).substr(0, 5), "THIRD");
  EXPECT_EQ(dir.Read("LINK.FRM"), dir.Read("T.FRM"));
  EXPECT_EQ(OwnFiles(dir.path()), std::vector<std::string>{});
}

// A signal that ends a command removes its temporary files; the old file stays.
TEST_F(CommandLine, ASignalMidSaveLeavesTheOldFileAndNoTemporaryFile) {
  Form("GOOD.FRM", Designed("GOOD", "OUT"));
  dir.Write("Out/GOOD.BBS", "the old bulletin");
  // The hook serves as a point in the middle of a save: it raises the signal before the new
  // bulletin is complete, and false means that it would not make the write fail itself.
  const int status = InChild(
      [](FileSystem& fs) {
        fs.failWrites = [](const std::string&) {
          ::raise(SIGTERM);
          return false;
        };
      },
      dir.str(), {"write", "GOOD"});
  // The child must still be seen to die of SIGTERM. Removing the temporary files may not turn the
  // signal into an ordinary exit, or a calling shell would not learn of it.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(dir.Read("Out/GOOD.BBS"), "the old bulletin");
  EXPECT_EQ(OwnFiles(dir.path()), std::vector<std::string>{});
}

// Show prints the caller's view with Quirno.Cfg's sample values; colours by
// --color and the terminal, the exact palette where COLORTERM offers it.
TEST_F(CommandLine, ShowPrintsTheCallersViewInTheColoursAsked) {
  const ProgramConfig config = Configured();
  const BulletinForm form = WithSamples("GOOD", "OUT");
  Form("GOOD.FRM", form);
  // The view is computed from the bulletin's text, as a caller's board would receive it, and then
  // turned into terminal text for each expected kind of colour.
  const CallersView view = ComputeCallersView(BulletinText(form), config);
  struct Case {
    const char* color;  // nullptr: no --color
    bool terminal;
    const char* colorTerm;
    TerminalColors expected;
  };
  // Without an option the choice is that of auto: colours only on a terminal. always and never
  // overrule the terminal, but the depth still follows COLORTERM, where truecolor and 24bit count
  // and another word such as yes gives sixteen colours.
  const Case cases[] = {
      {nullptr, false, "truecolor", TerminalColors::kNone},    {nullptr, true, "", TerminalColors::kSixteen},
      {"auto", true, "truecolor", TerminalColors::kTrueColor}, {"auto", true, "24bit", TerminalColors::kTrueColor},
      {"auto", true, "yes", TerminalColors::kSixteen},         {"auto", false, "", TerminalColors::kNone},
      {"always", false, "", TerminalColors::kSixteen},         {"always", false, "24bit", TerminalColors::kTrueColor},
      {"never", true, "truecolor", TerminalColors::kNone},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"show", "good"};
    // The option goes between show and the name; with a null pointer it is left out altogether,
    // which is a case of its own.
    if (c.color) args.insert(args.begin() + 1, std::string("--color=") + c.color);
    const Outcome o = Run(args, {c.terminal, c.colorTerm, std::string(kToday)});
    const std::string what =
        std::string(c.color ? c.color : "-") + (c.terminal ? " terminal " : " pipe ") + c.colorTerm;
    EXPECT_EQ(o.status, kExitOk) << what;
    EXPECT_EQ(o.err, "") << what;
    EXPECT_EQ(o.out, TerminalText(view, c.expected)) << what;
  }
  // Proves that the expected text contains the values of Quirno.Cfg, without which the comparisons
  // above could agree on the built-in ones.
  EXPECT_NE(TerminalText(view, TerminalColors::kNone).find("From Mira Quell of Harbour Lights,"), std::string::npos);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"GOOD.FRM", "Out", "Quirno.Cfg"}));

  const Outcome gone = Run({"show", "GONE"});
  EXPECT_EQ(gone.status, kExitFileFailed);
  EXPECT_EQ(gone.out, "");
  EXPECT_EQ(gone.err, "quirno: GONE.FRM: no such file or directory\n");
}

// Names, paths and the parser's messages come from outside: no control
// character (C0, DEL, C1 raw or in UTF-8) reaches the terminal through them,
// and a form's code page 437 comes out as UTF-8.
TEST_F(CommandLine, MessagesNeverSendAControlToTheTerminal) {
  // The unknown word is quoted in the parser's message. ESC and BEL are each replaced by a
  // question mark, and the harmless characters between them stay readable.
  Outcome o = Run({"\x1b]52;c;SGk=\a"});
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_EQ(o.err, "quirno: The following argument was not expected: ?]52;c;SGk=?\nRun 'quirno --help' for more.\n");

  // Literals are split where a digit after \x9b would be read as part of the escape. The two bytes
  // of a C1 control in UTF-8 become one question mark, as they are one character, while the
  // e-acute of the last name is kept.
  o = Run({"write",
           "a\x9b"
           "2J",
           "b\xc2\x9b"
           "2J",
           "c\xc2\x85", "d\x1b[2J\x7f", "caf\xc3\xa9"});
  EXPECT_EQ(o.err,
            "quirno: a?2J.FRM: no such file or directory\n"
            "quirno: b?2J.FRM: no such file or directory\n"
            "quirno: c?.FRM: no such file or directory\n"
            "quirno: d?[2J?.FRM: not the name of a form file in the current directory\n"
            "quirno: caf\xc3\xa9.FRM: no such file or directory\n");

  o = Run({"export", "--format", "\x1b[31mred", "A"});
  EXPECT_EQ(
      o.err,
      "quirno: --format: ans, pcb, pip, msg, avt, asc, htm, png or all, not ?[31mred\nRun 'quirno --help' for more.\n");
  o = Run({"import", "a.txt", "--name",
           "\x9b"
           "X"});
  EXPECT_EQ(
      o.err,
      "quirno: --name ?X: a bulletin name is 1 to 8 of A-Z 0-9 _^$~!#%&-{}[]@'`\nRun 'quirno --help' for more.\n");

  // A stored path in code page 437: \x82 is e-acute and \x9b the cent sign there, ESC no character at all.
  Form("ODD.FRM", Designed("ODD", "CAF\x82\x9b\x1b[2J"));
  // The byte \x9b is treated by where it comes from: on the command line it is a control and
  // becomes a question mark, in a form it is the cent sign and comes out as the two bytes c2 a2.
  o = Run({"write", "ODD"});
  EXPECT_EQ(o.err,
            "quirno: ODD.FRM: Directory CAF\xc3\xa9\xc2\xa2?[2J does not exist! Please select: EDIT - FILE INFO "
            "and change the BULLETIN PATH.\n");
}

TEST_F(CommandLine, UsageErrorsWriteNothing) {
  dir.Write("a.txt", "a\n");
  dir.Write("b.txt", "b\n");
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  };
  // Only the first line of the message varies and is given here; the hint at --help is added in
  // the comparison. Forms such as A and B don't exist, so the status also shows that the arguments
  // are judged before a form is looked for.
  const Case cases[] = {
      {{"import", "a.txt", "b.txt", "--name", "BOTH"}, "quirno: --name names the form of one FILE only"},
      {{"import", "a.txt", "--name", "A.B"},
       "quirno: --name A.B: a bulletin name is 1 to 8 of A-Z 0-9 _^$~!#%&-{}[]@'`"},
      {{"import", "a.txt", "--name", "NINECHARS"},
       "quirno: --name NINECHARS: a bulletin name is 1 to 8 of A-Z 0-9 _^$~!#%&-{}[]@'`"},
      {{"import", "--bogus", "a.txt"}, "quirno: The following argument was not expected: --bogus"},
      {{"write"}, "quirno: NAME is required"},
      {{"import"}, "quirno: FILE is required"},
      {{"import", "--from", "gif", "a.txt"}, "quirno: --from: ans, pcb, pip, msg, avt, asc, bbs or text, not gif"},
      {{"frobnicate"}, "quirno: The following argument was not expected: frobnicate"},
      {{"export", "--format", "gif", "A"}, "quirno: --format: ans, pcb, pip, msg, avt, asc, htm, png or all, not gif"},
      {{"export", "--format", ".ans", "A"},
       "quirno: --format: ans, pcb, pip, msg, avt, asc, htm, png or all, not .ans"},
      {{"export", "A"}, "quirno: --format is required"},
      {{"export", "--format", "ans"}, "quirno: NAME is required"},
      {{"export", "--format", "ans", "--output", "-", "A", "B"}, "quirno: --output names the file of one NAME only"},
      {{"export", "--format", "png", "--output", "x.png", "A", "B"},
       "quirno: --output names the file of one NAME only"},
      {{"export", "--format", "png", "--output", "", "A"},
       "quirno: --output needs a file name, or - for standard output"},
      {{"show", "--color=sometimes", "A"}, "quirno: --color: auto, always or never, not sometimes"},
      // The speeds View Bulletin steps through, as typed.
      {{"show", "--baud", "1200x", "A"}, "quirno: --baud: 300, 1200, 2400, 9600, 14400, 28800 or 33600, not 1200x"},
      {{"show", "--baud", "1000000", "A"}, "quirno: --baud: 300, 1200, 2400, 9600, 14400, 28800 or 33600, not 1000000"},
      {{"show", "--baud", "1", "A"}, "quirno: --baud: 300, 1200, 2400, 9600, 14400, 28800 or 33600, not 1"},
      {{"show", "--baud", "0", "A"}, "quirno: --baud: 300, 1200, 2400, 9600, 14400, 28800 or 33600, not 0"},
      {{"show", "A", "B"}, "quirno: The following argument was not expected: B"},
      {{"show"}, "quirno: NAME is required"},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.status, kExitUsage) << c.firstLine;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.firstLine + "\nRun 'quirno --help' for more.\n");
  }
  // Neither a form nor an output file such as x.png was made by the commands above.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Out", "a.txt", "b.txt"}));

  // A name within the rules is put in order rather than refused: the spaces round it go, the
  // letters become capitals, and the field is padded to 8 characters.
  const Outcome named = Run({"import", "a.txt", "--name", " weekly "});
  EXPECT_EQ(named.status, kExitOk) << named.err;
  EXPECT_EQ(FormOf(dir.Read("WEEKLY.FRM")).BulletinName(), "WEEKLY  ");
}

}  // namespace
}  // namespace quirno
