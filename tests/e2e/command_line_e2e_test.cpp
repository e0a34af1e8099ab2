// The real binary from a shell's point of view: help, version and usage
// errors, exit statuses and messages, the import/write round trip, exports
// and show into a pipe, and the install step with its manual page.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/export.h"
#include "domain/export/terminal_text.h"
#include "support/test_support.h"

extern char** environ;

namespace quirno {
namespace {

namespace stdfs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs a program (found on PATH unless the name holds a slash) in `cwd`, with
// no input, and collects what it wrote.
Result Exec(const std::string& cwd, const std::vector<std::string>& args) {
  test::TempDir capture;
  const std::string outPath = capture.str() + "/out", errPath = capture.str() + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  Result r;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = capture.Read("out");
  r.err = capture.Read("err");
  return r;
}

std::string Binary() {
  const char* b = std::getenv("QUIRNO_BINARY");
  return b ? b : "";
}

Result Quirno(const std::string& cwd, std::vector<std::string> args) {
  args.insert(args.begin(), Binary());
  return Exec(cwd, args);
}

std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// "quirno 1.2.3" and a line end.
bool IsVersionLine(const std::string& s) {
  if (!s.starts_with("quirno ") || !s.ends_with("\n")) return false;
  const std::string v = s.substr(7, s.size() - 8);
  int dots = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '.') {
      if (i == 0 || v[i - 1] == '.') return false;
      ++dots;
    } else if (v[i] < '0' || v[i] > '9') {
      return false;
    }
  }
  return dots == 2 && !v.ends_with(".");
}

// Writing into a directory no one may write into fails, for root with EPERM.
bool IsDenied(const std::string& err, const std::string& prefix) {
  return err == prefix + "permission denied\n" || err == prefix + "operation not permitted\n";
}

std::string Welcome(const std::string& path) {
  std::string form = test::Fixture("welcome.frm");
  form.replace(BulletinForm::kBulletinPath, BulletinForm::kPathWidth, std::string(path).append(50 - path.size(), ' '));
  return form;
}

class CommandLineE2e : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Binary().empty()) << "QUIRNO_BINARY is not set"; }
  test::TempDir dir;
};

TEST_F(CommandLineE2e, HelpAndVersionGoToStandardOutput) {
  Result r = Quirno(dir.str(), {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Usage: quirno [OPTIONS] [SUBCOMMAND]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  write "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  import "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  export "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  show "), std::string::npos) << r.out;
  for (const char* sub : {"write", "export", "show", "import"}) {
    r = Quirno(dir.str(), {sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(std::string("Usage: quirno ") + sub + " [OPTIONS]"), std::string::npos) << r.out;
  }
  r = Quirno(dir.str(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(IsVersionLine(r.out)) << r.out;
  EXPECT_TRUE(dir.Names().empty());
}

// Not the whole help on every mistyped option: the one line, and where to read more.
TEST_F(CommandLineE2e, AnUnknownOptionIsOneLineAndWhereTheHelpIs) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"write", "--bogus", "NEWS"}, {"import", "-x", "a.txt"}}) {
    const Result r = Quirno(dir.str(), args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(FirstLine(r.err).starts_with("quirno: The following argument was not expected: ")) << r.err;
    EXPECT_EQ(r.err.substr(FirstLine(r.err).size()), "\nRun 'quirno --help' for more.\n") << r.err;
  }
}

TEST_F(CommandLineE2e, AMissingFileIsNamedWithItsReason) {
  Result r = Quirno(dir.str(), {"write", "NOPE"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quirno: NOPE.FRM: no such file or directory\n");
  r = Quirno(dir.str(), {"import", "nope.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quirno: nope.txt: no such file or directory\n");
  EXPECT_TRUE(dir.Names().empty());
}

// A directory no one may write into: read-only by its mode, and for root
// (who ignores modes) immutable as well, where the file system allows that.
class UnwritableDir {
 public:
  UnwritableDir() {
    ::chmod(dir_.str().c_str(), 0555);
    if (!Writable()) return;
    immutable_ = Exec(dir_.str(), {"chattr", "+i", dir_.str()}).status == 0;
  }
  ~UnwritableDir() {
    if (immutable_) Exec("/", {"chattr", "-i", dir_.str()});
    ::chmod(dir_.str().c_str(), 0755);
  }
  bool Writable() const {
    const std::string probe = dir_.str() + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  std::string str() const { return dir_.str(); }

 private:
  test::TempDir dir_;
  bool immutable_ = false;
};

TEST_F(CommandLineE2e, AnUnwritableDirectoryIsNamedWithItsReasonAndNothingIsLeft) {
  UnwritableDir locked;
  if (locked.Writable()) GTEST_SKIP() << "no way to make a directory unwritable here";
  dir.Write("WELCOME.FRM", Welcome(locked.str()));
  dir.Write("OTHER.FRM", Welcome(dir.str()));
  Result r = Quirno(dir.str(), {"write", "WELCOME", "OTHER"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(IsDenied(r.err, "quirno: WELCOME.FRM: the bulletin could not be written: WELCOME.BBS: ")) << r.err;
  EXPECT_TRUE(stdfs::is_empty(locked.str()));
  EXPECT_EQ(dir.Read("WELCOME.BBS"), test::Fixture("welcome.bbs"));  // OTHER names the same bulletin

  dir.Write("news.txt", "Hello\n");
  r = Quirno(locked.str(), {"import", dir.str() + "/news.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(IsDenied(r.err, "quirno: NEWS.FRM: ")) << r.err;
  EXPECT_TRUE(stdfs::is_empty(locked.str()));
}

// Past the file-size limit a write fails as a file too large, as on a full
// disk, instead of the signal ending the program with its temporary file left.
TEST_F(CommandLineE2e, AFileSizeLimitIsAnOrdinaryFailure) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += std::string(78, static_cast<char>('A' + i % 26)) + "\n";
  dir.Write("big.txt", text);
  ASSERT_EQ(Quirno(dir.str(), {"import", "big.txt"}).status, 0);
  dir.Write("BIG.BBS", "the old bulletin");
  const Result r = Exec(dir.str(), {"sh", "-c", "ulimit -f 2 && exec \"$0\" write BIG", Binary()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quirno: BIG.FRM: the bulletin could not be written: BIG.BBS: file too large\n");
  EXPECT_EQ(dir.Read("BIG.BBS"), "the old bulletin");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.BBS", "BIG.FRM", "big.txt"}));
}

TEST_F(CommandLineE2e, ImportOfADisplayFileThenWriteGivesTheSameBytes) {
  stdfs::create_directory(dir.path() / "bbs");
  dir.Write("bbs/WELCOME.BBS", test::Fixture("welcome.bbs"));
  Result r = Quirno(dir.str(), {"import", "bbs/WELCOME.BBS"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  stdfs::remove(dir.path() / "bbs" / "WELCOME.BBS");
  r = Quirno(dir.str(), {"write", "welcome"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("bbs/WELCOME.BBS"), test::Fixture("welcome.bbs"));
}

BulletinForm FormOf(const std::string& bytes) {
  BulletinForm f;
  std::copy_n(bytes.begin(), std::min(bytes.size(), BulletinForm::kSize), f.Bytes().begin());
  return f;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// The SAUCE record's date of an .ANS, "" when the file has no room for one.
std::string SauceDate(const std::string& ans) { return ans.size() < 128 ? "" : ans.substr(ans.size() - 128 + 82, 8); }

TEST_F(CommandLineE2e, ExportGivesTheExportersBytesIntoTheDirectoryAndToStandardOutput) {
  stdfs::create_directory(dir.path() / "bbs");
  dir.Write("WELCOME.FRM", Welcome("BBS"));
  const BulletinForm form = FormOf(Welcome("BBS"));
  for (const char* name : {"ans", "pcb", "pip", "msg", "htm", "png"}) {
    const ExportFormat format = *ExportFormatNamed(name);
    const std::string before = Today();
    const Result toDir = Quirno(dir.str(), {"export", "--format", name, "WELCOME"});
    const Result toOut = Quirno(dir.str(), {"export", "--format", name, "--output", "-", "WELCOME.FRM"});
    const std::string after = Today();
    EXPECT_EQ(toDir.status, 0) << name << ": " << toDir.err;
    EXPECT_EQ(toDir.out, "");
    EXPECT_EQ(toOut.status, 0) << name << ": " << toOut.err;
    EXPECT_EQ(toDir.err, toOut.err);

    std::string written = dir.Read("bbs/WELCOME" + std::string(ExportExtension(format)));
    std::string printed = toOut.out;
    // Only the SAUCE record's date is today's; the rest is the exporter's, byte for byte.
    std::string date = "20000101";
    if (format == ExportFormat::kAnsiArt) {
      date = SauceDate(written);
      EXPECT_TRUE(date == before || date == after) << date;
      EXPECT_TRUE(SauceDate(printed) == before || SauceDate(printed) == after) << SauceDate(printed);
      printed.replace(printed.size() - 128 + 82, 8, date);
    }
    const Exported expected = ExportBulletin(format, form, ProgramConfig::Defaults(), date);
    EXPECT_EQ(written, expected.bytes) << name;
    EXPECT_EQ(printed, expected.bytes) << name;
  }
}

TEST_F(CommandLineE2e, ShowIntoAPipeHasNoEscapeUnlessColourIsAsked) {
  dir.Write("WELCOME.FRM", Welcome(""));
  const CallersView view = ComputeCallersView(BulletinText(FormOf(Welcome(""))), ProgramConfig::Defaults());
  Result r = Quirno(dir.str(), {"show", "welcome"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out, TerminalText(view, TerminalColors::kNone));
  r = Quirno(dir.str(), {"show", "--color=auto", "welcome"});
  EXPECT_EQ(r.out, TerminalText(view, TerminalColors::kNone));
  r = Exec(dir.str(), {"env", "COLORTERM=", Binary(), "show", "--color=always", "welcome"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, TerminalText(view, TerminalColors::kSixteen));
  r = Exec(dir.str(), {"env", "COLORTERM=24bit", Binary(), "show", "--color", "always", "welcome"});
  EXPECT_EQ(r.out, TerminalText(view, TerminalColors::kTrueColor));
  EXPECT_NE(r.out.find('\x1b'), std::string::npos);
}

TEST_F(CommandLineE2e, ExportAndShowReportUsageErrorsAndMissingForms) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"export", "--format", "gif", "NEWS"},
       2,
       "quirno: --format: ans, pcb, pip, msg, avt, asc, htm, png or all, not gif"},
      {{"export", "--format", "ans", "--output", "-", "NEWS", "WELCOME"},
       2,
       "quirno: --output names the file of one NAME only"},
      {{"show", "--color=rainbow", "NEWS"}, 2, "quirno: --color: auto, always or never, not rainbow"},
      {{"export", "--format", "png", "--output", "-", "NEWS"}, 1, "quirno: NEWS.FRM: no such file or directory"},
      {{"export", "--format", "pcb", "news", "news.frm"}, 1, "quirno: news.FRM: no such file or directory"},
      {{"show", "NEWS"}, 1, "quirno: NEWS.FRM: no such file or directory"},
  };
  for (const Case& c : cases) {
    const Result r = Quirno(dir.str(), c.args);
    EXPECT_EQ(r.status, c.status) << c.firstLine;
    EXPECT_EQ(r.out, "") << c.firstLine;
    EXPECT_EQ(FirstLine(r.err), c.firstLine);
  }
  EXPECT_TRUE(dir.Names().empty());
}

// The source tree's manual page, beside the tests' folder.
stdfs::path ManPage() { return stdfs::path(__FILE__).parent_path().parent_path().parent_path() / "doc" / "quirno.1"; }

bool HaveProgram(const std::string& name) { return Exec("/", {"sh", "-c", "command -v " + name}).status == 0; }

TEST(InstallE2e, TheManualPageRendersWithEverySection) {
  ASSERT_TRUE(HaveProgram("groff")) << "groff is not installed (scripts/deps.sh test installs groff-base)";
  const Result r = Exec("/", {"groff", "-man", "-Tutf8", "-ww", "-P-cbu", ManPage().string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");  // no warning of any kind
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "ENVIRONMENT", "EXIT STATUS"}) {
    EXPECT_NE(r.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  }
  for (const char* key : {"Ctrl+Y", "Alt+D", "Ctrl+N", "F10", "PgDn", "Escape"}) {
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
  }
  ASSERT_TRUE(HaveProgram("man")) << "man is not installed (scripts/deps.sh test installs man-db)";
  const Result m = Exec("/", {"env", "MANPAGER=cat", "MANWIDTH=80", "man", "-l", ManPage().string()});
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_NE(m.out.find("quirno - design bulletins"), std::string::npos) << m.out.substr(0, 400);
}

TEST(InstallE2e, CmakeInstallPutsTheBinaryAndTheManualPageInTheUsualPlaces) {
  ASSERT_FALSE(Binary().empty()) << "QUIRNO_BINARY is not set";
  const stdfs::path build = stdfs::path(Binary()).parent_path();
  if (!stdfs::exists(build / "cmake_install.cmake")) GTEST_SKIP() << "the binary is not in a CMake build tree";
  test::TempDir prefix;
  const Result r = Exec("/", {"cmake", "--install", build.string(), "--prefix", prefix.str()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const stdfs::path bin = prefix.path() / "bin" / "quirno", man = prefix.path() / "share" / "man" / "man1" / "quirno.1";
  ASSERT_TRUE(stdfs::exists(bin)) << r.out;
  EXPECT_NE(stdfs::status(bin).permissions() & stdfs::perms::owner_exec, stdfs::perms::none);
  ASSERT_TRUE(stdfs::exists(man)) << r.out;
  std::ifstream source(ManPage(), std::ios::binary);
  EXPECT_EQ(prefix.Read("share/man/man1/quirno.1"), std::string(std::istreambuf_iterator<char>(source), {}));
  const Result v = Exec("/", {bin.string(), "--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_TRUE(v.out.starts_with("quirno ")) << v.out;
}

}  // namespace
}  // namespace quirno
