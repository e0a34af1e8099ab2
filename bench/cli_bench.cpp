// The command line against the file work it cannot avoid: `quirno write` of
// many forms and `quirno import` of many display files, each in one call,
// next to the same durable work done bare (read, temporary file, fsync,
// rename, fsync of the directory) in C++ and in a short Python script; and
// `quirno export` of as many forms as .ANS and .PNG next to the bare durable
// writing of bytes exported beforehand; and `quirno import` of those .ANS
// files (each played on the screen grid and found to be its own layout)
// against their export, with the ratio of the two.
// Prints figures, asserts nothing.
//
// Then, on its own, `quirno import` of `big` (10,000) text files into an
// empty directory in one call against the Python script: the cost of
// creating many files in one directory.
//
//   cli_bench [path/to/quirno] [count] [rounds] [big]
// Without a path it takes $QUIRNO_BINARY, else the quirno next to the bench
// folder. The work happens in a fresh directory under $TMPDIR (or /tmp).
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/cli.h"
#include "domain/bulletin_import.h"
#include "domain/bulletin_writer.h"
#include "domain/export/export.h"
#include "domain/program_config.h"
#include "domain/screen_import.h"
#include "platform/file_system.h"

// Builds a temporary tree of forms, display files and exports, then times the quirno binary, a
// plain C++ loop and, where an interpreter starts, Python scripts over the same inputs. The main
// routine describes each contender as a table row with an untimed preparation and a timed job; the
// round loop runs the rows in table order and stores the times, and the printing code pairs rows
// by their group and label text. After that come an in-process comparison of encoder and reader,
// the import of many text files, and the goal measurements. All of it shares one root directory,
// which is removed last.
extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string DefaultBinary() {
  // The sources are tried in order: the environment variable, then the path of the running
  // executable, then a bare name. The bare name has no slash, so main leaves it as it is and
  // posix_spawnp looks it up in PATH.
  if (const char* b = std::getenv("QUIRNO_BINARY")) return b;
  char self[PATH_MAX] = {};
  // readlink writes no terminating null. The zeroed buffer and the byte held back supply it. Going
  // up two levels turns /x/bench/cli_bench into /x/quirno.
  if (readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
    return (stdfs::path(self).parent_path().parent_path() / "quirno").string();
  }
  return "quirno";
}

// Runs a program in `cwd` with its output thrown away; its exit status.
int Spawn(const std::string& cwd, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading /dev/null gives end of file at once, so a child that reads its input cannot hang
  // waiting for the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The directory changes in the child only. The bench keeps its own working directory, and the
  // output paths of the scripts and commands are relative to `cwd`.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  // The pointers borrow the strings in `args`, which outlive the call. The cast only satisfies the
  // C signature, and the list must end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // The value -1 stays if the program cannot be started, so callers that compare with 0 treat that
  // as a failure too.
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int w = 0;
    waitpid(pid, &w, 0);
    // A child ended by a signal has no exit status, so it gets 128 plus the signal number, as in a
    // shell: signal 9 gives 137.
    status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  }
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a later step reads it or starts a child that does. There is no fsync, as these are only
// inputs.
void WriteFile(const stdfs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, which the bare write and export jobs count
// as a failure.
std::string ReadFile(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The durable replacement of one file, bare: what WriteFile of the file layer must at least do.
bool DurableReplace(const std::string& dir, const std::string& name, const std::string& bytes) {
  // The temporary file lies in the target's own directory, because rename replaces a file
  // atomically only within one file system. For B00001.BBS it is .B00001.BBS.tmp, and O_EXCL makes
  // the open fail if that name already exists.
  const std::string temp = dir + "/." + name + ".tmp", target = dir + "/" + name;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A write that takes fewer bytes than asked counts as a failure; it is not continued.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The call stands before `&& ok` here and for close, so both run even after a failed write and
  // the descriptor is released. The rename has `ok` first, so an incomplete file never replaces
  // the target.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  // Syncing the file secures its contents, but the new name is an entry of the directory, which
  // needs its own fsync. The result of this step does not enter the return value.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return ok;
}

// Takes the output directory first and then form names without extension, and must run in the
// directory of the forms. It writes the first 2000 bytes of each form and renders no bulletin, so
// it stands for the file work plus the start of the interpreter.
const char* kWriteScript = R"(import os, sys
out = sys.argv[1]
for name in sys.argv[2:]:
    with open(name + '.FRM', 'rb') as f:
        form = f.read()
    data = form[:2000]
    tmp = os.path.join(out, '.' + name + '.tmp')
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, data)
    os.fsync(fd)
    os.close(fd)
    os.rename(tmp, os.path.join(out, name + '.BBS'))
    d = os.open(out, os.O_RDONLY)
    os.fsync(d)
    os.close(d)
)";

// Writes into the current directory, so the caller chooses the target through `cwd`. Each output
// is exactly 4188 bytes: a text of 50 bytes gets 4138 spaces, a longer one is cut. The name is the
// upper-cased stem, so B00001.BBS becomes B00001.FRM.
const char* kImportScript = R"(import os, sys
for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        data = f.read()
    name = os.path.splitext(os.path.basename(path))[0].upper()
    form = data[:4188].ljust(4188, b' ')
    tmp = '.' + name + '.tmp'
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, form)
    os.fsync(fd)
    os.close(fd)
    os.rename(tmp, name + '.FRM')
    d = os.open('.', os.O_RDONLY)
    os.fsync(d)
    os.close(d)
)";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The times of one contender, one entry per round, in the order they were run.
struct Figure {
  std::vector<double> ms;
  double Median() const {
    // Sorts a copy, so the samples keep their order. With an even number of samples the upper of
    // the two middle ones is taken: of four, s[2], the third smallest.
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  double Best() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

// The time per file is the median divided by `count`, so `count` must be at least 1. Both callers
// see to that: one clamps it, the other runs only when `big` is above 0.
void Print(const char* what, const Figure& f, int count) {
  std::printf("  %-34s median %8.1f ms  best %8.1f ms  (%.3f ms per file)\n", what, f.Median(), f.Best(),
              f.Median() / count);
}

void ClearFiles(const stdfs::path& dir, const std::string& extension) {
  for (const auto& e : stdfs::directory_iterator(dir)) {
    // The extension includes its dot and is compared with case, so ".FRM" leaves .TXT files and
    // temporary files ending in .tmp alone. Subdirectories are not entered.
    if (e.path().extension() == extension) stdfs::remove(e.path());
  }
}

std::string FormBytes(const quirno::BulletinForm& f) {
  return {reinterpret_cast<const char*>(f.Bytes().data()), f.Bytes().size()};
}

// The goals of the command line, each beside its limit, measured in this run:
// one command in a directory of 10,000 forms against an empty one; the syncs
// of a batch of 100 files; show --baud against the time its .ANS stream needs.
void Goals(const std::string& binary, const stdfs::path& root) {
  std::printf("Goals:\n");
  const stdfs::path empty = root / "goal-empty", full = root / "goal-10000";
  stdfs::create_directories(empty);
  stdfs::create_directories(full);
  quirno::BulletinForm form = quirno::MakeNewForm(quirno::ProgramConfig::Defaults());
  form.SetBulletinName("NEWS");
  form.SetBulletinPath(".");
  WriteFile(full / "FORM.DAT", FormBytes(form));
  for (int i = 0; i < 10000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.FRM", i);
    std::error_code ec;
    // Hard links give the directory 10,000 more entries while the form's data is written once. The
    // error code overload keeps a failed link from throwing.
    stdfs::create_hard_link(full / "FORM.DAT", full / name, ec);
  }
  WriteFile(root / "one.txt", "Hello there\nA second line\n");
  // Each of the 21 rounds imports under the same name into the same directories, so from the
  // second round on a form is already there and --force is needed to replace it.
  const std::vector<std::string> importOne{binary, "import", "--force", "--name", "ONE", (root / "one.txt").string()};
  Figure inEmpty, inFull;
  // An odd number of rounds makes the median a real middle sample, the eleventh of 21. The two
  // directories alternate within each round, so a slow drift of the machine touches both alike.
  for (int r = 0; r < 21; ++r) {
    for (auto [dir, f] : {std::pair{empty, &inEmpty}, std::pair{full, &inFull}}) {
      const auto t = Clock::now();
      Spawn(dir.string(), importOne);
      f->ms.push_back(Ms(Clock::now() - t));
    }
  }
  std::printf("  %-44s %6.1f ms against %.1f ms empty: %.2fx (limit: 1.5x)\n", "import --force one file, 10,000 forms",
              inFull.Median(), inEmpty.Median(), inFull.Median() / inEmpty.Median());

  // In-process, the syncs counted as the file layer reports them.
  const stdfs::path batch = root / "goal-batch";
  stdfs::create_directories(batch);
  std::vector<std::string> args{"quirno", "import"};
  for (int i = 0; i < 100; ++i) {
    const std::string name = "T" + std::to_string(i) + ".txt";
    WriteFile(batch / name, "Line " + std::to_string(i) + "\n");
    args.push_back(name);
  }
  // The pointers are taken only once `args` is complete. A later push_back could move the strings
  // and leave pointers to short ones dangling.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  quirno::FileSystem fs(batch.string());
  int syncs = 0;
  fs.recordSteps = [&](quirno::FileSystem::Step step, const std::string&) {
    // The comparison adds 1 for a file sync or a directory sync and 0 for other steps. One sync
    // for each of the 100 files and one for their shared directory make the limit of 101.
    syncs += step == quirno::FileSystem::Step::kSync || step == quirno::FileSystem::Step::kSyncDirectory;
  };
  std::ostringstream out, err;
  quirno::RunCommandLine(static_cast<int>(argv.size()), argv.data(), fs, out, err);
  std::printf("  %-44s %6d fsyncs (limit: 101)\n", "import of 100 files into one directory", syncs);

  // A colourful bulletin, its length fitted to each speed so each run takes a few seconds.
  const stdfs::path shows = root / "goal-show";
  stdfs::create_directories(shows);
  for (const auto& [baud, lines] : {std::pair{300, 2}, std::pair{2400, 12}, std::pair{33600, 50}}) {
    quirno::BulletinForm f = quirno::MakeNewForm(quirno::ProgramConfig::Defaults());
    f.SetBulletinName("SHOW");
    f.SetLineCount(static_cast<std::int16_t>(lines));
    for (int l = 1; l <= lines; ++l) {
      char code[8];
      std::snprintf(code, sizeof code, "@%X%X@", l % 8, (l * 5) % 16);
      f.SetBodyLine(l, std::string(code) + "Line " + std::to_string(l) + " @0E@in colour @1F@and more @4A@words");
    }
    WriteFile(shows / "SHOW.FRM", FormBytes(f));
    const std::string ans =
        quirno::ExportBulletin(quirno::ExportFormat::kAnsiArt, f, quirno::ProgramConfig::Defaults(), "20250102").bytes;
    // Only the bytes before the first 0x1A count as the stream to be paced; what the export puts
    // after it is left out.
    const double stream = static_cast<double>(ans.find('\x1a'));
    // A byte on a serial line takes ten bits, a start bit, eight data bits and a stop bit. 1200
    // bytes at 2400 baud are therefore due in 1200 * 10 * 1000 / 2400 = 5000 ms.
    const double due = stream * 10 * 1000 / baud;
    // The start and end of the process, the same without --baud, are left out.
    auto t = Clock::now();
    Spawn(shows.string(), {binary, "show", "SHOW"});
    const double bare = Ms(Clock::now() - t);
    t = Clock::now();
    Spawn(shows.string(), {binary, "show", "--baud", std::to_string(baud), "SHOW"});
    const double took = Ms(Clock::now() - t) - bare;
    char what[64];
    std::snprintf(what, sizeof what, "show --baud %d, %.0f bytes of .ANS", baud, stream);
    std::printf("  %-44s %6.0f ms against %.0f ms: %+.1f%% (limit: 3%%)\n", what, took, due, (took / due - 1) * 100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : DefaultBinary();
  // The runs start in the work directory, so a relative path would miss.
  if (binary.find('/') != std::string::npos) binary = stdfs::absolute(binary).string();
  // atoi gives 0 for text that is no number, and the clamp turns that into 1, as `count` and the
  // samples of each round are divided by later. `big` may stay 0, which skips its section.
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const int big = argc > 4 ? std::max(0, std::atoi(argv[4])) : 10000;
  // The system's own interpreter: a version manager's shim in PATH would add its start-up to every run.
  const std::string py = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  // Starts the interpreter once on an empty program. Any result but 0, including the -1 of a
  // failed start, leaves the Python rows out.
  const bool python = Spawn("/", {py, "-c", "pass"}) == 0;

  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps runs at the same time in separate trees. An empty TMPDIR counts as unset.
  stdfs::path root = stdfs::path(tmp && *tmp ? tmp : "/tmp") / ("quirno-cli-bench-" + std::to_string(::getpid()));
  stdfs::create_directories(root / "forms" / "OUT");
  stdfs::create_directories(root / "imports");
  stdfs::create_directories(root / "bare");
  const stdfs::path forms = root / "forms", out = forms / "OUT", imports = root / "imports";

  // Forms of every size, with their display files for the import.
  std::mt19937 rng(17);
  // These lists run in parallel: index i is the same bulletin in all of them. The bare jobs take
  // names[i] together with the bytes at i, so an entry added to one list needs its partner in the
  // others.
  std::vector<std::string> names, bbsFiles, bbsBytes, ansBytes, pngBytes, ansFiles;
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "B%05d", i);
    quirno::BulletinForm f = quirno::MakeNewForm(quirno::ProgramConfig::Defaults());
    f.SetBulletinName(name);
    // OUT is the directory where the bare jobs write and which the clearing steps empty, so the
    // forms must carry the same path.
    f.SetBulletinPath("OUT");
    f.SetScreenFlags(static_cast<std::int16_t>(i % 8));
    // Gives 0 to 50 lines, empty bulletins included. The generator has a fixed seed and a
    // standardised sequence, so each run of the bench works on the same lengths.
    const int lines = static_cast<int>(rng() % 51);
    f.SetLineCount(static_cast<std::int16_t>(lines));
    for (int l = 1; l <= lines; ++l) f.SetBodyLine(l, "Line " + std::to_string(l) + " of bulletin " + name);
    WriteFile(forms / (std::string(name) + ".FRM"),
              std::string(reinterpret_cast<const char*>(f.Bytes().data()), f.Bytes().size()));
    bbsBytes.push_back(quirno::BulletinText(f));
    const quirno::ProgramConfig config = quirno::ProgramConfig::Defaults();
    ansBytes.push_back(quirno::ExportBulletin(quirno::ExportFormat::kAnsiArt, f, config, "20250102").bytes);
    pngBytes.push_back(quirno::ExportBulletin(quirno::ExportFormat::kPicture, f, config, "20250102").bytes);
    WriteFile(imports / (std::string(name) + ".BBS"), bbsBytes.back());
    WriteFile(imports / (std::string(name) + ".ANS"), ansBytes.back());
    ansFiles.push_back((imports / (std::string(name) + ".ANS")).string());
    names.push_back(name);
    bbsFiles.push_back((imports / (std::string(name) + ".BBS")).string());
  }
  WriteFile(root / "write.py", kWriteScript);
  WriteFile(root / "import.py", kImportScript);

  std::printf("%d files, %d rounds, the variants taking turns within each round, in %s\n", count, rounds, root.c_str());
  std::vector<std::string> writeArgs{binary, "write"};
  writeArgs.insert(writeArgs.end(), names.begin(), names.end());
  std::vector<std::string> pyWrite{py, (root / "write.py").string(), "OUT"};
  pyWrite.insert(pyWrite.end(), names.begin(), names.end());
  // With --force the one argument list serves both the fresh rows and those whose forms are
  // already there.
  std::vector<std::string> importArgs{binary, "import", "--force"};
  importArgs.insert(importArgs.end(), bbsFiles.begin(), bbsFiles.end());
  std::vector<std::string> pyImport{py, (root / "import.py").string()};
  pyImport.insert(pyImport.end(), bbsFiles.begin(), bbsFiles.end());
  std::vector<std::string> exportAns{binary, "export", "--format", "ans"},
      exportPng{binary, "export", "--format", "png"};
  exportAns.insert(exportAns.end(), names.begin(), names.end());
  exportPng.insert(exportPng.end(), names.begin(), names.end());
  std::vector<std::string> importAns{binary, "import", "--force"};
  importAns.insert(importAns.end(), ansFiles.begin(), ansFiles.end());
  const stdfs::path bare = root / "bare";

  const auto bareWrite = [&] {
    bool ok = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The bytes to be written are ready in memory. The form is read only so that the cost of
      // reading is in the figure, and is checked just for not being empty.
      const std::string form = ReadFile(forms / (names[i] + ".FRM"));
      // `ok` stands last, so one failure does not skip the durable work of the remaining files and
      // the round still covers all that can be done.
      ok = !form.empty() && DurableReplace(out.string(), names[i] + ".BBS", bbsBytes[i]) && ok;
    }
    return ok;
  };
  const auto bareImport = [&] {
    bool ok = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::string content = ReadFile(bbsFiles[i]);
      // Resizing cuts a longer display file and pads a shorter one with spaces, so each file
      // written has the full size of a form.
      content.resize(quirno::BulletinForm::kSize, ' ');
      ok = DurableReplace(bare.string(), names[i] + ".FRM", content) && ok;
    }
    return ok;
  };
  const auto bareExport = [&](const std::vector<std::string>& bytes, const std::string& extension) {
    bool ok = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string form = ReadFile(forms / (names[i] + ".FRM"));
      ok = !form.empty() && DurableReplace(out.string(), names[i] + extension, bytes[i]) && ok;
    }
    return ok;
  };
  const auto clearOut = [&] { ClearFiles(out, ".BBS"); };
  const auto clearExports = [&] {
    ClearFiles(out, ".ANS");
    ClearFiles(out, ".PNG");
  };
  const auto clearForms = [&] { ClearFiles(bare, ".FRM"); };
  const auto nothing = [] {};

  // One row of the comparison. `before` runs outside the clock and `work` returns false on
  // failure. The strings are also keys: rows with the same group are compared, and labels starting
  // with "quirno" or "the same" choose the two sides. The functions hold references to locals of
  // main, so rows must not outlive them.
  struct Variant {
    std::string group, label;
    std::function<void()> before;
    std::function<bool()> work;
    Figure figure{};
  };
  const std::string w = "write " + std::to_string(count) + " forms";
  const std::string im = "import " + std::to_string(count) + " display files";
  const std::string ex = "export " + std::to_string(count) + " forms";
  std::vector<Variant> variants = {
      {w + " (fresh display files)", "quirno write", clearOut, [&] { return Spawn(forms.string(), writeArgs) == 0; }},
      {w + " (fresh display files)", "bare durable work (C++)", clearOut, bareWrite},
      {w + " (display files already there)", "quirno write", nothing,
       [&] { return Spawn(forms.string(), writeArgs) == 0; }},
      {w + " (display files already there)", "bare durable work (C++)", nothing, bareWrite},
      {im + " (fresh forms)", "quirno import", clearForms, [&] { return Spawn(bare.string(), importArgs) == 0; }},
      {im + " (fresh forms)", "bare durable work (C++)", clearForms, bareImport},
      {im + " (forms already there, --force)", "quirno import", nothing,
       [&] { return Spawn(bare.string(), importArgs) == 0; }},
      {im + " (forms already there, --force)", "bare durable work (C++)", nothing, bareImport},
      {ex + " as .ANS (fresh files)", "quirno export --format ans", clearExports,
       [&] { return Spawn(forms.string(), exportAns) == 0; }},
      {ex + " as .ANS (fresh files)", "bare durable work (C++)", clearExports,
       [&] { return bareExport(ansBytes, ".ANS"); }},
      {"import the " + std::to_string(count) + " .ANS files (fresh forms)", "quirno import", clearForms,
       [&] { return Spawn(bare.string(), importAns) == 0; }},
      {ex + " as .PNG (fresh files)", "quirno export --format png", clearExports,
       [&] { return Spawn(forms.string(), exportPng) == 0; }},
      {ex + " as .PNG (fresh files)", "bare durable work (C++)", clearExports,
       [&] { return bareExport(pngBytes, ".PNG"); }},
  };
  // The positions count the rows already inserted, so the order of the four insertions matters.
  // Index 2 follows the first two write rows; this moves the next pair to 3 and 4, so its script
  // goes to 5, and likewise 8 and 11. begin() is asked for anew each time, as an insertion may
  // move the vector.
  if (python) {
    variants.insert(variants.begin() + 2, {w + " (fresh display files)", "the same as a python3 script", clearOut,
                                           [&] { return Spawn(forms.string(), pyWrite) == 0; }});
    variants.insert(variants.begin() + 5, {w + " (display files already there)", "the same as a python3 script",
                                           nothing, [&] { return Spawn(forms.string(), pyWrite) == 0; }});
    variants.insert(variants.begin() + 8, {im + " (fresh forms)", "the same as a python3 script", clearForms,
                                           [&] { return Spawn(bare.string(), pyImport) == 0; }});
    variants.insert(variants.begin() + 11, {im + " (forms already there, --force)", "the same as a python3 script",
                                            nothing, [&] { return Spawn(bare.string(), pyImport) == 0; }});
  }
  // Each "already there" variant follows its fresh one, so its files exist.
  for (int r = 0; r < rounds; ++r) {
    for (Variant& v : variants) {
      // Clearing old files happens before the clock starts, so deletion is not charged to the
      // contender.
      v.before();
      const auto t = Clock::now();
      if (!v.work()) std::printf("  (%s: a run failed)\n", v.label.c_str());
      // A failed run still adds its time, so each row ends with one sample per round and the
      // message is the only sign of it.
      v.figure.ms.push_back(Ms(Clock::now() - t));
    }
  }
  std::string group;
  std::vector<double> ratios;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const Variant& v = variants[i];
    // The heading is printed when the group differs from the row before, and the same expression
    // remembers it. This needs rows of one group to stand together in the table.
    if (v.group != group) std::printf("%s:\n", (group = v.group).c_str());
    Print(v.label.c_str(), v.figure, count);
  }
  std::printf("quirno / python3 script (medians):");
  // A ratio appears only for a group that has a script row: with Python that is the two write
  // groups and the two display file imports. The export groups and the .ANS import add nothing to
  // this line.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].label.starts_with("quirno")) {
      for (const Variant& o : variants) {
        if (o.group == variants[i].group && o.label.starts_with("the same")) {
          std::printf(" %.2f", variants[i].figure.Median() / o.figure.Median());
        }
      }
    }
  }
  std::printf("%s\n", python ? "" : " (python3 not found)");
  // Finds the first row with exactly this label whose group begins with the given text, or gives
  // 0. The label alone is not enough, as "quirno import" occurs in three groups; the prefix
  // "import the " picks the one for .ANS files.
  const auto median = [&](std::string_view label, std::string_view groupStart) {
    for (const Variant& v : variants) {
      if (v.label == label && v.group.starts_with(groupStart)) return v.figure.Median();
    }
    return 0.0;
  };
  // The same in the process, without the file work: the encoder against the reader (which exports
  // each form it finds again, to compare).
  {
    const quirno::ProgramConfig config = quirno::ProgramConfig::Defaults();
    std::vector<quirno::BulletinForm> made;
    // The forms are rebuilt from the display texts before any clock starts, so this reading is in
    // neither figure.
    for (const std::string& bytes : bbsBytes) made.push_back(*quirno::FormFromDisplayFile(bytes));
    // The start value is larger than any real time, so the first round replaces it and later
    // rounds can only lower it.
    double encodeMs = 1e300, readMs = 1e300;
    // Collects a number from each result and is printed at the end, so the compiler cannot drop
    // the calls being timed as unused.
    std::size_t sink = 0;
    for (int r = 0; r < rounds; ++r) {
      auto t = Clock::now();
      for (const quirno::BulletinForm& f : made) {
        sink += quirno::ExportBulletin(quirno::ExportFormat::kAnsiArt, f, config, "20250102").bytes.size();
      }
      encodeMs = std::min(encodeMs, Ms(Clock::now() - t));
      t = Clock::now();
      for (const std::string& a : ansBytes) {
        sink += quirno::ImportScreen(a, quirno::ImportDialect::kAnsi, config).form.LineCount();
      }
      readMs = std::min(readMs, Ms(Clock::now() - t));
    }
    // The ratio is reading over encoding: 12 ms against 8 ms prints 1.50.
    std::printf("in the process, best of %d: export %d forms as .ANS %.1f ms, import them %.1f ms, ratio %.2f (%zu)\n",
                rounds, count, encodeMs, readMs, readMs / encodeMs, sink % 10);
  }
  const double exportMs = median("quirno export --format ans", ex + " as .ANS");
  if (exportMs > 0) {
    std::printf("quirno import of the .ANS files / quirno export of them (medians): %.2f\n",
                median("quirno import", "import the ") / exportMs);
  }

  if (big > 0) {
    const stdfs::path texts = root / "texts", fresh = root / "fresh";
    stdfs::create_directories(texts);
    stdfs::create_directories(fresh);
    std::vector<std::string> bigImport{binary, "import"}, bigPython{py, (root / "import.py").string()};
    for (int i = 0; i < big; ++i) {
      char name[16];
      // The stem is already upper case, which the script's upper() leaves unchanged. T00000.TXT
      // thus becomes T00000.FRM, which the clearing step before each run finds by its extension.
      std::snprintf(name, sizeof name, "T%05d.TXT", i);
      WriteFile(texts / name, "Line one of text " + std::to_string(i) + "\nand a second line\n");
      bigImport.push_back((texts / name).string());
      bigPython.push_back((texts / name).string());
    }
    Figure quirno, script;
    for (int r = 0; r < rounds; ++r) {
      for (Figure* f : {&quirno, &script}) {
        // This import runs without --force, so the forms of the run before must be gone first.
        ClearFiles(fresh, ".FRM");
        const auto t = Clock::now();
        // The pointer tells which contender is running as well as where its time goes.
        const bool ok = Spawn(fresh.string(), f == &quirno ? bigImport : bigPython) == 0;
        f->ms.push_back(Ms(Clock::now() - t));
        if (!ok) std::printf("  (a run failed)\n");
        // Works because quirno stands first in the list: without an interpreter the round ends
        // after its run, and `script` stays empty and is not printed.
        if (!python) break;
      }
    }
    std::printf("import %d text files into an empty directory, one call:\n", big);
    Print("quirno import", quirno, big);
    if (python) {
      Print("the same as a python3 script", script, big);
      std::printf("quirno / python3 script (medians): %.2f (limit: 0.6x on a disk, 1.2x on tmpfs)\n",
                  quirno.Median() / script.Median());
    }
  }
  // Must come before the tree is removed, since the goals build their own directories under the
  // same root.
  Goals(binary, root);
  std::error_code ec;
  // With an error code given, a file that cannot be deleted does not throw after the figures have
  // been printed.
  stdfs::remove_all(root, ec);
  return 0;
}
