// Fuzz harness: the whole program on the headless console, in a scratch directory.
//
// Input: [4188 bytes: NAME.FRM][690 bytes: Quirno.Cfg][terminal bytes]; a
// short input is padded with zero bytes. The terminal bytes become keys and
// mouse changes as the terminal console makes them; a byte 0xFF (which no
// UTF-8 terminal sends) is a pause: the escape timeout passes and one wait
// for input times out. The program runs until it quits or waits after the
// last event.
//
// Invariants: nothing outside the scratch directory changed (nothing above the
// drive's root, nothing else in $TMPDIR, no new name in the process's current
// directory); every form file the program wrote holds a whole record with
// LineCount 0-50, the configuration a whole record; no temporary file is left.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "core/program.h"
#include "core/quirno.h"
#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "fuzz/harnesses.h"
#include "platform/file_system.h"
#include "platform/headless_console.h"
#include "platform/input_parser.h"

namespace quirno::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEvents = 2000;  // keeps one run to milliseconds
constexpr char kPause = '\xff';
constexpr const char* kFormName = "NAME.FRM";
constexpr const char* kConfigName = "Quirno.Cfg";
// The current directory sits this deep below the root, so that no relative
// path a record can hold (50 characters: at most 17 times "..") climbs out of
// the scratch directory.
constexpr int kDepth = 20;
constexpr timespec kOldTime{946684800, 0};  // 2000-01-01: any write moves the time on

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// $TMPDIR for the whole process: a private directory, made and set once
// (setting the environment for every run would pile up its strings) and
// removed at exit. Each run's scratch directory is made inside it, so anything
// else found there afterwards was left by the program.
class TempRoot {
 public:
  static const fs::path& Path() {
    static const TempRoot root;
    return root.path_;
  }
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

 private:
  TempRoot() {
    const char* env = std::getenv("TMPDIR");
    std::string templ = (env != nullptr && *env != 0 ? std::string(env) : std::string("/tmp")) + "/quirno-fuzz-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = templ;
    ::setenv("TMPDIR", templ.c_str(), 1);
  }
  fs::path path_;
};

// A fresh directory tree for one run inside the process's $TMPDIR: top/c is
// the drive's root, the current directory is deep inside it.
class Scratch {
 public:
  Scratch() {
    std::string templ = (TempRoot::Path() / "run-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    top = templ;
    root = top / "c";
    current = root;
    for (int i = 0; i < kDepth; ++i) current /= "d";
    fs::create_directories(current);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(top, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  fs::path top, root, current;
};

// A file as it was before the run, to tell whether the program wrote it.
struct Before {
  std::string bytes;
  ino_t ino = 0;
};

Before Plant(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const timespec times[2] = {kOldTime, kOldTime};
  ::utimensat(AT_FDCWD, p.c_str(), times, 0);
  struct stat st {};
  ::stat(p.c_str(), &st);
  return {std::string(bytes), st.st_ino};
}

bool Written(const fs::path& p, const Before* before, const std::string& bytes) {
  if (before == nullptr) return true;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return true;
  return st.st_ino != before->ino || st.st_mtim.tv_sec != kOldTime.tv_sec || bytes != before->bytes;
}

// Keys and mouse changes as the terminal console queues them, at most kMaxEvents.
void Script(HeadlessConsole& console, std::string_view bytes) {
  MouseState mouse = console.Mouse();
  std::size_t events = 0;
  for (std::size_t start = 0; events < kMaxEvents;) {
    const std::size_t pause = bytes.find(kPause, start);
    const std::string_view burst = bytes.substr(start, pause == std::string_view::npos ? pause : pause - start);
    for (const input::Event& e : input::Parse(burst, true).events) {
      if (events >= kMaxEvents) return;
      // A key (not a wheel notch) or a paste ends a drag, as the console ends it.
      if (const auto* k = std::get_if<KeyPress>(&e.what)) {
        console.Push(*k);
        if (!(k->ascii == 0 && (IsKey(k->scan, Scan::WheelUp) || IsKey(k->scan, Scan::WheelDown)))) mouse.buttons = 0;
        ++events;
      } else if (const auto* p = std::get_if<PastedText>(&e.what)) {
        console.PushPaste(p->cp437, p->dropped);
        mouse.buttons = 0;
        ++events;
      } else if (const auto* r = std::get_if<input::MouseReport>(&e.what)) {
        if (input::PressesHeldButton(mouse, *r)) {  // the lost release first
          mouse.buttons = 0;
          console.Push(mouse);
          ++events;
          if (events >= kMaxEvents) return;
        }
        if (const MouseState m = input::ApplyMouse(mouse, *r); m != mouse) {
          mouse = m;
          console.Push(m);
          ++events;
        }
      }
    }
    if (pause == std::string_view::npos || events >= kMaxEvents) return;
    console.Push(Idle{});
    ++events;
    start = pause + 1;
  }
}

void CheckFiles(const Scratch& s, const Before& form, const Before& config) {
  auto only = [](const fs::path& dir, const std::string& name, const char* what) {
    const std::set<std::string> names = Names(dir);
    if (names == std::set<std::string>{name}) return;
    std::string list;
    for (const auto& n : names) {
      if (n != name) list += " " + n;
    }
    throw Violation(std::string(what) + list);
  };
  only(TempRoot::Path(), s.top.filename().string(), "left in $TMPDIR:");
  only(s.top, "c", "written above the drive's root:");
  for (const auto& e : fs::recursive_directory_iterator(s.root)) {
    const std::string name = e.path().filename().string();
    const std::string where = e.path().string().substr(s.root.string().size());
    if (name.rfind(".quirno-", 0) == 0) throw Violation("temporary file left: " + where);
    if (!e.is_regular_file()) continue;
    const bool isForm = Lower(e.path().extension().string()) == ".frm";
    const bool isConfig = Lower(name) == Lower(kConfigName) && e.path().parent_path() == s.current;
    if (!isForm && !isConfig) continue;
    const std::string bytes = ReadAll(e.path());
    const bool planted = e.path().parent_path() == s.current && (isForm ? name == kFormName : name == kConfigName);
    if (!Written(e.path(), planted ? (isForm ? &form : &config) : nullptr, bytes)) continue;
    const std::size_t want = isForm ? BulletinForm::kSize : ProgramConfig::kSize;
    if (bytes.size() != want) {
      throw Violation(where + " written with " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(want));
    }
    if (isForm) {
      BulletinForm f;
      std::memcpy(f.Bytes().data(), bytes.data(), BulletinForm::kSize);
      if (f.LineCount() < 0 || f.LineCount() > BulletinForm::kMaxLines) {
        throw Violation(where + " written with LineCount " + std::to_string(f.LineCount()));
      }
    }
  }
}

}  // namespace

int FuzzProgram(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t records = BulletinForm::kSize + ProgramConfig::kSize;
  if (input.size() < records) input.resize(records, '\0');
  const std::string_view all(input);

  const fs::path cwd = fs::current_path();
  const std::set<std::string> cwdBefore = Names(cwd);
  {
    Scratch s;
    const Before form = Plant(s.current / kFormName, all.substr(0, BulletinForm::kSize));
    const Before config = Plant(s.current / kConfigName, all.substr(BulletinForm::kSize, ProgramConfig::kSize));

    HeadlessConsole console;
    Script(console, all.substr(records));
    FileSystem files(s.current.string(), s.root.string());
    auto program = std::make_unique<Program>(console, files);
    try {
      RunQuirno(*program);
    } catch (const ScriptExhausted&) {
      // waiting for input after the last event: the run is over
    }
    CheckFiles(s, form, config);
  }
  if (Names(cwd) != cwdBefore) throw Violation("the process's current directory changed");
  return 0;
}

}  // namespace quirno::fuzz
