// Saves that keep what the old file had (links, owner, mode, holes, tail),
// fail as results under a file-size limit, and survive being killed at any
// moment; and the start-up clean-up that removes only a dead process's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/own_temp_files.h"
#include "support/test_support.h"

namespace quirno {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 4188;

std::string Record(char fill) {
  std::string r(kRecord, fill);
  for (std::size_t i = 0; i < r.size(); i += 97) r[i] = static_cast<char>('0' + i % 10);
  return r;
}
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A root with BBS/ and CUR/ (the current directory), and a temporary
// directory of its own, so nothing outside the test is looked at.
struct Tree {
  test::TempDir dir;
  std::string root = dir.str();
  std::string cur = root + "/CUR";
  std::string bbs = root + "/BBS";
  std::string tmp = root + "/TMP";
  FileSystem files{cur, root};
  std::optional<std::string> oldTmpdir;
  Tree() {
    for (const std::string& d : {cur, bbs, tmp}) fs::create_directory(d);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    if (const char* t = std::getenv("TMPDIR")) oldTmpdir = t;
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  ~Tree() {
    if (oldTmpdir)
      ::setenv("TMPDIR", oldTmpdir->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  std::string Path(const std::string& name) const { return root + "/" + name; }
  // Quirno's own files (temporary, undo, samples) left anywhere in the tree.
  std::vector<std::string> OwnFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".quirno-", 0) == 0 || n.rfind("quirno-", 0) == 0) out.push_back(e.path().string());
    }
    return out;
  }
};

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

std::string ReadAt(const std::string& path, off_t at, std::size_t n) {
  std::string s(n, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t got = ::pread(fd, s.data(), n, at);
  ::close(fd);
  s.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return s;
}

// Runs `body` in a child process and brings back the text it returns; the
// child never comes back into the test runner.
struct Child {
  int status = 0;
  std::string text;
  bool Clean() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};
Child InChild(const std::function<std::string()>& body) {
  int p[2];
  if (::pipe(p) != 0) return {-1, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    const std::string s = body();
    std::size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = ::write(p[1], s.data() + done, s.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(p[1]);
  Child c;
  char buf[512];
  for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) c.text.append(buf, static_cast<std::size_t>(n));
  ::close(p[0]);
  ::waitpid(pid, &c.status, 0);
  return c;
}

std::string Outcome(const FsResult& r) { return r ? "ok" : r.error; }

// A process id that names no process: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// --- a file-size limit

struct LimitCase {
  const char* name;
  bool existing;
  bool hardLink;  // a second name forces the save in place
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, FailsAsAResultAndLeavesTheOldFileAndNoTemporaryFile) {
  const LimitCase& c = GetParam();
  Tree t;
  const std::string old = Record('o') + "tail";
  if (c.existing) t.dir.Write("CUR/NEWS.FRM", old);
  if (c.hardLink) fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/ALIAS.FRM");
  const std::string record = Record('n');
  const Child child = InChild([&] {
    // As the program will run: SIGXFSZ ignored, so the write fails with EFBIG.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return Outcome(t.files.WriteRecord("NEWS.FRM", Bytes(record)));
  });
  ASSERT_TRUE(child.Clean()) << "status " << child.status;
  EXPECT_EQ(child.text, "NEWS.FRM: file too large");
  if (c.existing) {
    EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), old);
  } else {
    EXPECT_FALSE(t.dir.Exists("CUR/NEWS.FRM"));
  }
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

const LimitCase kLimitCases[] = {
    {"ReplacedByRename", true, false},
    {"WrittenInPlace", true, true},
    {"NewFile", false, false},
};
INSTANTIATE_TEST_SUITE_P(Saves, FileSizeLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a sparse form file of 2 GB

class SparseForm : public ::testing::TestWithParam<bool> {};

TEST_P(SparseForm, SavingKeepsTheHolesAndTheTailWithLittleMemory) {
  const bool inPlace = GetParam();
  Tree t;
  const std::string path = t.cur + "/BIG.FRM";
  constexpr off_t kSize = off_t{2} << 30;
  const std::string middle = "middle of the tail", end = "end of the tail";
  {
    t.dir.Write("CUR/BIG.FRM", Record('o'));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), kSize / 2), static_cast<ssize_t>(middle.size()));
    ASSERT_EQ(::pwrite(fd, end.data(), end.size(), kSize - off_t(end.size())), static_cast<ssize_t>(end.size()));
    ::close(fd);
  }
  if (Stat(path).st_blocks * 512 > (off_t{16} << 20)) GTEST_SKIP() << "this file system does not keep holes";
  if (inPlace) fs::create_hard_link(path, t.cur + "/ALIAS.FRM");

  const std::string record = Record('n');
  const Child child = InChild([&] {
    // The high-water mark starts at what the child holds now, so the growth
    // is the save's own.
    if (const int fd = ::open("/proc/self/clear_refs", O_WRONLY); fd >= 0) {
      (void)!::write(fd, "5", 1);
      ::close(fd);
    }
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const FsResult r = t.files.WriteRecord("big.frm", Bytes(record));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    return Outcome(r) + " " + std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + std::to_string(ms);
  });
  ASSERT_TRUE(child.Clean()) << "status " << child.status;
  long growthKb = -1, ms = -1;
  char outcome[64] = {};
  ASSERT_EQ(std::sscanf(child.text.c_str(), "%63s %ld %ld", outcome, &growthKb, &ms), 3) << child.text;
  EXPECT_STREQ(outcome, "ok") << child.text;
  std::printf("2 GB sparse save %s: peak memory grew by %ld KB, %ld ms\n", inPlace ? "in place" : "by rename", growthKb,
              ms);
  EXPECT_LT(growthKb, 64 * 1024);

  const struct stat st = Stat(path);
  EXPECT_EQ(st.st_size, kSize);
  EXPECT_LT(st.st_blocks * 512, off_t{16} << 20);  // the holes stayed holes
  EXPECT_EQ(ReadAt(path, 0, kRecord), record);
  EXPECT_EQ(ReadAt(path, kRecord, 4), std::string(4, '\0'));
  EXPECT_EQ(ReadAt(path, kSize / 2 - 1, middle.size() + 2), '\0' + middle + '\0');
  EXPECT_EQ(ReadAt(path, kSize - off_t(end.size()) - 1, end.size() + 1), '\0' + end);
  EXPECT_EQ(st.st_nlink, inPlace ? 2u : 1u);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Saves, SparseForm, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InPlace" : "ByRename"; });

// --- killed while saving

struct KillCase {
  const char* name;
  int signal;     // SIGKILL, or SIGTERM caught as the program's signal path does
  bool hardLink;  // the save then goes in place
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class KilledMidSave : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledMidSave, TheFileHoldsTheOldOrTheNewRecordNeverAMix) {
  const KillCase& c = GetParam();
  Tree t;
  const std::string tail(10000, 't');
  const std::string a = Record('a') + tail, b = Record('b') + tail;
  t.dir.Write("CUR/NEWS.FRM", a);
  if (c.hardLink) fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/ALIAS.FRM");
  const std::string ra = Record('a'), rb = Record('b');

  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayUs(0, 15000);
  constexpr int kKills = 30;
  int putBack = 0, leftovers = 0, mixes = 0;
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (c.signal == SIGTERM) {
        struct sigaction sa {};
        sa.sa_handler = [](int) {
          own_temp_files::RemoveAll();
          ::_exit(3);
        };
        ::sigaction(SIGTERM, &sa, nullptr);
      }
      for (bool which = false;; which = !which) (void)t.files.WriteRecord("NEWS.FRM", Bytes(which ? rb : ra));
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    {
      // Replacing by rename, or the signal path that puts back at once: no
      // moment ever shows a mix. SIGKILL can stop a write in place part-way.
      const std::string now = t.dir.Read("CUR/NEWS.FRM");
      if (c.signal == SIGKILL && c.hardLink) {
        mixes += now != a && now != b;
      } else {
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": a mix before any clean-up";
      }
    }
    if (c.signal == SIGTERM) {
      EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{}) << "round " << round;
    }
    const StaleFiles stale = t.files.RemoveStaleTempFiles();
    EXPECT_EQ(stale.problems, std::vector<std::string>{});
    putBack += stale.restored;
    leftovers += stale.removed + stale.restored;
    const std::string now = t.dir.Read("CUR/NEWS.FRM");
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": a mix after the clean-up";
    ASSERT_EQ(t.OwnFiles(), std::vector<std::string>{}) << "round " << round;
    if (c.hardLink) {
      ASSERT_EQ(t.dir.Read("CUR/ALIAS.FRM"), now);
    }
  }
  std::printf("%s: %d kills; %d left files for the start-up clean-up, %d of which put a record back, %d after a mix\n",
              c.name, kKills, leftovers, putBack, mixes);
  if (c.hardLink) {
    EXPECT_EQ(Stat(t.cur + "/NEWS.FRM").st_nlink, 2u);
  }
}

const KillCase kKillCases[] = {
    {"SigkillByRename", SIGKILL, false},
    {"SigkillInPlace", SIGKILL, true},
    {"SigtermByRename", SIGTERM, false},
    {"SigtermInPlace", SIGTERM, true},
};
INSTANTIATE_TEST_SUITE_P(Saves, KilledMidSave, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A save stopped while the file is being overwritten: a caught signal's path
// puts the old bytes back before the process ends, and after SIGKILL the
// start-up clean-up does. The test hook stands in for a write cut short: in
// place it writes the first part of the new bytes, then it raises the signal.
struct SignalCase {
  const char* name;
  int signal;
  bool inPlace, wholeFile;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalMidWrite : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalMidWrite, LeavesTheOldFileAndNoFileOfOurs) {
  const SignalCase& c = GetParam();
  Tree t;
  const std::string old = Record('o') + std::string(3000, 't');
  t.dir.Write("CUR/NEWS.FRM", old);
  if (c.inPlace) fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/ALIAS.FRM");
  const std::string record = Record('n');
  const Child child = InChild([&] {
    struct sigaction sa {};
    sa.sa_handler = [](int) {
      own_temp_files::RemoveAll();
      ::_exit(0);
    };
    ::sigaction(SIGTERM, &sa, nullptr);
    t.files.failWrites = [&c, &record](const std::string& host) {
      if (c.inPlace) {
        // A whole file is cut to its new length only after it is written.
        const std::string part = c.wholeFile ? std::string("shor") : record.substr(0, 1500);
        const int fd = ::open(host.c_str(), O_WRONLY);
        (void)!::pwrite(fd, part.data(), part.size(), 0);
        ::close(fd);
      }
      ::raise(c.signal);
      return false;
    };
    (void)(c.wholeFile ? t.files.WriteFile("NEWS.FRM", "short") : t.files.WriteRecord("NEWS.FRM", Bytes(record)));
    return std::string("the signal never came");
  });
  EXPECT_EQ(child.text, "");
  if (c.signal == SIGKILL) {
    EXPECT_EQ(t.OwnFiles().size(), 1u);
    const StaleFiles stale = t.files.RemoveStaleTempFiles();
    EXPECT_EQ(stale.restored, c.inPlace ? 1 : 0);
    EXPECT_EQ(stale.removed, c.inPlace ? 0 : 1);
    EXPECT_EQ(stale.problems, std::vector<std::string>{});
  }
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), old);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

const SignalCase kSignalCases[] = {
    {"SigtermRecordInPlace", SIGTERM, true, false},   {"SigtermWholeFileInPlace", SIGTERM, true, true},
    {"SigtermRecordByRename", SIGTERM, false, false}, {"SigkillRecordInPlace", SIGKILL, true, false},
    {"SigkillWholeFileInPlace", SIGKILL, true, true}, {"SigkillRecordByRename", SIGKILL, false, false},
};
INSTANTIATE_TEST_SUITE_P(Saves, SignalMidWrite, ::testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a stale undo file never undoes a later save

// Where the save in place that leaves its undo file is stopped dead.
enum class StopAt { kUndoSynced, kNewBytesWritten };

// Runs WriteRecord in a child that is killed at `stop`, as SIGKILL would.
void KilledSaveInPlace(Tree& t, const std::string& record, StopAt stop) {
  const Child child = InChild([&] {
    t.files.recordSteps = [&](FileSystem::Step step, const std::string& path) {
      const bool undo = path.ends_with(".undo") || step == FileSystem::Step::kSyncDirectory;
      if (stop == StopAt::kUndoSynced ? step == FileSystem::Step::kSyncDirectory
                                      : (step == FileSystem::Step::kWrite && !undo))
        ::raise(SIGKILL);
    };
    (void)t.files.WriteRecord("NEWS.FRM", Bytes(record));
    return std::string("not stopped");
  });
  EXPECT_TRUE(WIFSIGNALED(child.status)) << child.text;
}

struct LaterSaveCase {
  const char* name;
  StopAt stop;
  bool laterFromElsewhere;  // the later save runs in another directory and never sees the undo file
  bool laterSameBytes;      // the later save writes what the killed one was writing
};
void PrintTo(const LaterSaveCase& c, std::ostream* os) { *os << c.name; }

class StaleUndo : public ::testing::TestWithParam<LaterSaveCase> {};

TEST_P(StaleUndo, ALaterSaveStaysAndNoUndoFileIsLeft) {
  const LaterSaveCase& c = GetParam();
  Tree t;
  const std::string first = Record('1') + "tail", second = Record('2'), third = c.laterSameBytes ? second : Record('3');
  t.dir.Write("CUR/NEWS.FRM", first);
  fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/LINK.FRM");  // the save goes in place
  KilledSaveInPlace(t, second, c.stop);
  ASSERT_EQ(t.OwnFiles().size(), 1u);

  // The next run saves the file again; the one after that starts up.
  FileSystem later(c.laterFromElsewhere ? t.bbs : t.cur, t.root);
  ASSERT_TRUE(later.WriteRecord(c.laterFromElsewhere ? "\\CUR\\NEWS.FRM" : "NEWS.FRM", Bytes(third)));
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), third + "tail");
  FileSystem next(t.cur, t.root);
  const StaleFiles stale = next.RemoveStaleTempFiles();
  EXPECT_EQ(stale.problems, std::vector<std::string>{});
  EXPECT_EQ(stale.restored, 0);
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), third + "tail");
  EXPECT_EQ(t.dir.Read("CUR/LINK.FRM"), third + "tail");
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

// A later save from another directory that writes the very bytes of the
// killed one cannot be told from that save: the start puts the old record back.
const LaterSaveCase kLaterSaveCases[] = {
    {"KilledBeforeTheWriteSavedAgainHere", StopAt::kUndoSynced, false, false},
    {"KilledAfterTheWriteSavedAgainHere", StopAt::kNewBytesWritten, false, false},
    {"KilledAfterTheWriteSavedTheSameBytesAgainHere", StopAt::kNewBytesWritten, false, true},
    {"KilledBeforeTheWriteSavedAgainElsewhere", StopAt::kUndoSynced, true, false},
    {"KilledAfterTheWriteSavedAgainElsewhere", StopAt::kNewBytesWritten, true, false},
};
INSTANTIATE_TEST_SUITE_P(Saves, StaleUndo, ::testing::ValuesIn(kLaterSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that finds the file as a killed save left it puts the old record back
// before it takes its own undo copy, so a kill of the second save too leaves
// the record from before both.
TEST(StaleUndo, ASaveKilledAfterAKilledSaveStillLeadsBackToTheFirstRecord) {
  Tree t;
  const std::string first = Record('1'), mixed = Record('2').substr(0, 2000) + first.substr(2000);
  t.dir.Write("CUR/NEWS.FRM", first);
  fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/LINK.FRM");
  KilledSaveInPlace(t, Record('2'), StopAt::kUndoSynced);
  t.dir.Write("CUR/NEWS.FRM", mixed);  // as a write cut short leaves it
  KilledSaveInPlace(t, Record('3'), StopAt::kNewBytesWritten);
  EXPECT_EQ(t.OwnFiles().size(), 1u);  // the second save's only
  FileSystem third(t.cur, t.root);
  EXPECT_EQ(third.RemoveStaleTempFiles().problems, std::vector<std::string>{});
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), first);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

// Another program that made the file longer than both the old and the new
// bytes after the kill wrote it: the undo file never cuts it back.
TEST(StaleUndo, AFileLongerThanItsOldAndNewBytesIsLeftAsItIs) {
  Tree t;
  t.dir.Write("CUR/NEWS.FRM", Record('1'));
  fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/LINK.FRM");
  KilledSaveInPlace(t, Record('2'), StopAt::kNewBytesWritten);
  ASSERT_EQ(t.OwnFiles().size(), 1u);
  std::ofstream(t.cur + "/NEWS.FRM", std::ios::binary | std::ios::app) << "appended by another program";
  const std::string grown = t.dir.Read("CUR/NEWS.FRM");
  ASSERT_EQ(grown, Record('2') + "appended by another program");
  FileSystem next(t.cur, t.root);
  const StaleFiles stale = next.RemoveStaleTempFiles();
  EXPECT_EQ(stale.restored, 0);
  EXPECT_EQ(stale.problems, std::vector<std::string>{});
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), grown);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

// --- the order of the durable steps

TEST(DurableSteps, DataIsSyncedBeforeItTakesTheNameAndTheDirectoryAfter) {
  Tree t;
  t.dir.Write("CUR/NEWS.FRM", Record('o'));
  t.dir.Write("CUR/HARD.FRM", Record('o'));
  fs::create_hard_link(t.cur + "/HARD.FRM", t.cur + "/LINK.FRM");
  std::vector<std::string> steps;
  t.files.recordSteps = [&](FileSystem::Step step, const std::string& path) {
    static const char* const kNames[] = {"write", "sync", "rename", "sync-dir", "remove"};
    std::string what = fs::path(path).filename().string();
    if (what.ends_with(".tmp")) what = "temporary";
    if (what.ends_with(".undo")) what = "undo";
    steps.push_back(std::string(kNames[static_cast<int>(step)]) + " " + what);
  };
  const std::string record = Record('n');
  ASSERT_TRUE(t.files.WriteRecord("NEWS.FRM", Bytes(record)));
  EXPECT_EQ(steps, (std::vector<std::string>{"write temporary", "sync temporary", "rename NEWS.FRM", "sync-dir CUR"}));
  steps.clear();
  ASSERT_TRUE(t.files.WriteFile("HARD.FRM", "short"));
  EXPECT_EQ(steps, (std::vector<std::string>{"write undo", "sync undo",  // the old and new bytes
                                             "write undo", "sync undo",  // then the header
                                             "sync-dir CUR",             // the undo file can be found
                                             "write HARD.FRM", "sync HARD.FRM", "remove undo"}));
}

// --- readers never see a save in place half-done

TEST(SaveInPlaceLock, TheWriteHoldsTheFileAndAFormReadWaitsForIt) {
  Tree t;
  const std::string old = Record('o'), record = Record('n');
  t.dir.Write("CUR/NEWS.FRM", old);
  fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/LINK.FRM");
  const std::string path = t.cur + "/NEWS.FRM";
  bool heldWhileWritten = false;
  t.files.recordSteps = [&](FileSystem::Step step, const std::string& host) {
    if (step != FileSystem::Step::kWrite || host != path) return;
    const int fd = ::open(path.c_str(), O_RDONLY);
    heldWhileWritten = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
  };
  ASSERT_TRUE(t.files.WriteRecord("NEWS.FRM", Bytes(record)));
  EXPECT_TRUE(heldWhileWritten);

  // A writer that holds the lock across a mix: the read sees only what it leaves.
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_EQ(::pwrite(fd, old.data(), 100, 0), 100);
  std::string seen(kRecord, '\0');
  std::thread reader([&] {
    (void)FileSystem(t.cur, t.root).ReadRecord("NEWS.FRM", {reinterpret_cast<std::uint8_t*>(seen.data()), seen.size()});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::pwrite(fd, old.data(), old.size(), 0), static_cast<ssize_t>(old.size()));
  ::flock(fd, LOCK_UN);
  ::close(fd);
  reader.join();
  EXPECT_EQ(seen, old);
}

// --- the start-up clean-up takes only what is ours and dead

TEST(StaleTempFiles, OnlyADeadProcesssOwnFilesAreRemoved) {
  Tree t;
  const std::string dead = std::to_string(DeadPid()), live = std::to_string(::getpid());
  const std::vector<std::string> removed = {
      "CUR/.quirno-" + dead + "-0123abcd.tmp",
      "CUR/.quirno-" + dead + "-0123abcd.undo",  // no header: its save never touched a file
      "TMP/.quirno-" + dead + "-89abcdef.undo", "TMP/quirno-" + dead + "-Ab3xYz",
      "TMP/.quirno-" + dead + "-0123abcd.tmp",  // a bulletin's directory may be the temporary one
  };
  std::vector<std::string> kept = {
      "CUR/.quirno-" + live + "-0123abcd.tmp",  // a running process's
      "CUR/.quirno-" + live + "-0123abcd.undo",
      "TMP/quirno-" + live + "-Ab3xYz",
      "CUR/.quirno-1234abcd.tmp",  // no process id: nobody can tell whose
      "CUR/.quirno-" + dead + "-0123abcd.bak",
      "CUR/.quirno-" + dead + "-0123ABCD.tmp",
      "CUR/quirno-" + dead + "-Ab3xYz",  // a sample's name outside the temporary directory is not ours
      "CUR/quirno-notes.txt",
      "TMP/quirno-" + dead + "-Ab3xYz.txt",
      "BBS/.quirno-" + dead + "-0123abcd.tmp",  // only the current and the temporary directory are looked at
  };
  for (const auto& n : removed) t.dir.Write(n, "x");
  for (const auto& n : kept) t.dir.Write(n, "x");
  fs::create_symlink("NEWS.FRM", t.Path("CUR/.quirno-" + dead + "-00000001.tmp"));
  kept.push_back("CUR/.quirno-" + dead + "-00000001.tmp");
  if (::geteuid() == 0) {
    const std::string foreign = "CUR/.quirno-" + dead + "-00000002.tmp";
    t.dir.Write(foreign, "x");
    ASSERT_EQ(::chown(t.Path(foreign).c_str(), 65534, 65534), 0);
    kept.push_back(foreign);
  }

  const StaleFiles stale = t.files.RemoveStaleTempFiles();
  EXPECT_EQ(stale.removed, static_cast<int>(removed.size()));
  EXPECT_EQ(stale.restored, 0);
  EXPECT_EQ(stale.problems, std::vector<std::string>{});
  for (const auto& n : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(t.Path(n)))) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(t.Path(n)))) << n;
}

// A save settles the directory it writes into, as the start-up does the
// current one, and the places undo files are kept.
TEST(StaleTempFiles, ASaveFirstRemovesTheDeadRunsFilesWhereItWrites) {
  Tree t;
  const std::string dead = std::to_string(DeadPid()), live = std::to_string(::getpid());
  const std::vector<std::string> removed = {"BBS/.quirno-" + dead + "-0123abcd.tmp",
                                            "CUR/.quirno-" + dead + "-0123abcd.tmp",
                                            "TMP/.quirno-" + dead + "-0123abcd.undo"};
  const std::vector<std::string> kept = {"BBS/.quirno-" + live + "-0123abcd.tmp",
                                         "BBS/quirno-" + dead + "-Ab3xYz"};  // not a sample's place
  for (const auto& n : removed) t.dir.Write(n, "x");
  for (const auto& n : kept) t.dir.Write(n, "x");
  ASSERT_TRUE(t.files.WriteFile("\\BBS\\NEWS.BBS", "bulletin"));
  for (const auto& n : removed) EXPECT_FALSE(t.dir.Exists(n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(t.dir.Exists(n)) << n;
  EXPECT_EQ(t.files.TakeSettled().removed, 3);
}

TEST(StaleTempFiles, SamplesCarryTheProcessIdAndTheSignalPathRemovesThem) {
  Tree t;
  std::string host;
  ASSERT_TRUE(t.files.WriteTemporary("sample", host));
  EXPECT_EQ(fs::path(host).filename().string().rfind("quirno-" + std::to_string(::getpid()) + "-", 0), 0u) << host;
  EXPECT_EQ(t.files.RemoveStaleTempFiles().removed, 0);  // ours, and we are running
  EXPECT_TRUE(fs::exists(host));
  const Child child = InChild([&] {
    own_temp_files::RemoveAll();
    return std::string(fs::exists(host) ? "left" : "removed");
  });
  EXPECT_EQ(child.text, "removed");
  EXPECT_FALSE(fs::exists(host));
  EXPECT_FALSE(t.files.DeleteHost(host));  // already gone
}

// --- what a save keeps

struct KeepCase {
  const char* name;
  bool wholeFile;  // WriteFile (a display file) rather than WriteRecord
  bool root;       // needs root to set up
  // Makes the file (or link) CUR/NEWS.FRM; returns the host path that gets the bytes.
  std::function<std::string(Tree&, const std::string& old)> setUp;
  std::function<void(Tree&, const std::string& written)> check;
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class SaveKeeps : public ::testing::TestWithParam<KeepCase> {};

TEST_P(SaveKeeps, WhatTheOldFileHad) {
  const KeepCase& c = GetParam();
  if (c.root && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  Tree t;
  const std::string tail(5000, 't');
  const std::string old = Record('o') + tail;
  const std::string written = c.setUp(t, old);
  const bool existed = ::access(written.c_str(), F_OK) == 0;
  const struct stat before = existed ? Stat(written) : (struct stat){};
  const std::string record = Record('n'), text = "@CLS@\r\nbulletin\r\n";
  const FsResult r = c.wholeFile ? t.files.WriteFile("news.frm", text) : t.files.WriteRecord("news.frm", Bytes(record));
  ASSERT_TRUE(r) << r.error;
  std::string expected = c.wholeFile ? text : record + (existed ? tail : "");
  EXPECT_EQ(t.dir.Read(written.substr(t.root.size() + 1)), expected);
  if (existed) {
    const struct stat after = Stat(written);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
  }
  if (c.check) c.check(t, expected);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

std::string Plain(Tree& t, const std::string& old, mode_t mode) {
  t.dir.Write("CUR/NEWS.FRM", old);
  ::chmod((t.cur + "/NEWS.FRM").c_str(), mode);
  return t.cur + "/NEWS.FRM";
}

const KeepCase kKeepCases[] = {
    {"ModeBits", false, false, [](Tree& t, const std::string& old) { return Plain(t, old, 0604); }, nullptr},
    {"HardLink", false, false,
     [](Tree& t, const std::string& old) {
       Plain(t, old, 0640);
       fs::create_hard_link(t.cur + "/NEWS.FRM", t.bbs + "/NEWS.FRM");
       return t.cur + "/NEWS.FRM";
     },
     [](Tree& t, const std::string& written) { EXPECT_EQ(t.dir.Read("BBS/NEWS.FRM"), written); }},
    {"HardLinkedDisplayFileIsCutToTheNewLength", true, false,
     [](Tree& t, const std::string& old) {
       Plain(t, old, 0644);
       fs::create_hard_link(t.cur + "/NEWS.FRM", t.bbs + "/NEWS.BBS");
       return t.cur + "/NEWS.FRM";
     },
     [](Tree& t, const std::string& written) { EXPECT_EQ(t.dir.Read("BBS/NEWS.BBS"), written); }},
    {"ForeignOwner", false, true,
     [](Tree& t, const std::string& old) {
       const std::string p = Plain(t, old, 0664);
       EXPECT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       return p;
     },
     nullptr},
    {"SymbolicLink", false, false,
     [](Tree& t, const std::string& old) {
       t.dir.Write("BBS/real.frm", old);
       fs::create_symlink("../BBS/real.frm", t.cur + "/NEWS.FRM");
       return t.bbs + "/real.frm";
     },
     [](Tree& t, const std::string&) { EXPECT_TRUE(fs::is_symlink(t.cur + "/NEWS.FRM")); }},
    {"DanglingLinkCreatesItsTarget", false, false,
     [](Tree& t, const std::string&) {
       fs::create_symlink("../BBS/made.frm", t.cur + "/NEWS.FRM");
       return t.bbs + "/made.frm";
     },
     [](Tree& t, const std::string&) { EXPECT_TRUE(fs::is_symlink(t.cur + "/NEWS.FRM")); }},
    {"ExtendedAttribute", false, false,
     [](Tree& t, const std::string& old) {
       const std::string p = Plain(t, old, 0644);
       if (::setxattr(p.c_str(), "user.quirno", "kept", 4, 0) != 0) ADD_FAILURE() << "no user attributes here";
       return p;
     },
     [](Tree& t, const std::string&) {
       char v[8] = {};
       EXPECT_EQ(::getxattr((t.cur + "/NEWS.FRM").c_str(), "user.quirno", v, sizeof v), 4);
       EXPECT_STREQ(v, "kept");
     }},
};
INSTANTIATE_TEST_SUITE_P(Saves, SaveKeeps, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A writable file in a directory we may not write in is saved in place; a new
// file there still cannot be made. Root ignores directory permissions, so as
// root the save runs in a child that has become another user.
TEST(SaveInReadOnlyDirectory, WritesTheRecordInPlace) {
  Tree t;
  const std::string old = Record('o') + "tail", record = Record('n');
  const std::string file = t.cur + "/NEWS.FRM";
  t.dir.Write("CUR/NEWS.FRM", old);
  const bool root = ::geteuid() == 0;
  auto save = [&] {
    return Outcome(t.files.WriteRecord("NEWS.FRM", Bytes(record))) + "|" +
           Outcome(t.files.WriteRecord("FRESH.FRM", Bytes(record)));
  };
  std::string outcome;
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(t.tmp.c_str(), 65534, 65534), 0);
    const Child child = InChild([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("could not become another user");
      return save();
    });
    outcome = child.text;
  } else {
    fs::permissions(t.cur, fs::perms::owner_read | fs::perms::owner_exec);
    outcome = save();
    fs::permissions(t.cur, fs::perms::owner_all);
  }
  EXPECT_EQ(outcome, "ok|FRESH.FRM: permission denied");
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), record + "tail");
  if (root) {
    EXPECT_EQ(Stat(file).st_uid, 65534u);
  }
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

// A write in place that stops half-way puts the old bytes back at once.
class FullDiskInPlace : public ::testing::TestWithParam<bool> {};

TEST_P(FullDiskInPlace, PutsTheOldContentsBack) {
  const bool wholeFile = GetParam();
  Tree t;
  const std::string old = Record('o') + std::string(3000, 't');
  t.dir.Write("CUR/NEWS.FRM", old);
  fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/ALIAS.FRM");
  t.files.failWrites = [](const std::string&) { return true; };
  const std::string record = Record('n');
  const FsResult r =
      wholeFile ? t.files.WriteFile("NEWS.FRM", "short") : t.files.WriteRecord("NEWS.FRM", Bytes(record));
  EXPECT_EQ(r.error, "NEWS.FRM: no space left on device");
  EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), old);
  EXPECT_EQ(Stat(t.cur + "/NEWS.FRM").st_nlink, 2u);
  EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDiskInPlace, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WholeFile" : "Record"; });

// A sync that fails is a save that failed, in place (the old bytes put back
// at once) or by rename (the old file never replaced), and says so.
TEST(FailedSync, IsReportedAndTheOldFileStays) {
  for (const bool inPlace : {true, false}) {
    Tree t;
    const std::string old = Record('o') + "tail";
    t.dir.Write("CUR/NEWS.FRM", old);
    if (inPlace) fs::create_hard_link(t.cur + "/NEWS.FRM", t.cur + "/ALIAS.FRM");
    std::vector<std::string> failed;
    t.files.failSyncs = [&](const std::string& host) {
      // The file itself in place; the new file beside it by rename.
      const bool fail = inPlace ? host.ends_with("/NEWS.FRM") : host.ends_with(".tmp");
      if (fail) failed.push_back(host);
      return fail;
    };
    const FsResult r = t.files.WriteRecord("NEWS.FRM", Bytes(Record('n')));
    EXPECT_EQ(failed.size(), 1u) << inPlace;
    EXPECT_EQ(r.error, "NEWS.FRM: input/output error") << inPlace;
    EXPECT_EQ(t.dir.Read("CUR/NEWS.FRM"), old) << inPlace;
    EXPECT_EQ(t.OwnFiles(), std::vector<std::string>{}) << inPlace;
  }
}

}  // namespace
}  // namespace quirno
