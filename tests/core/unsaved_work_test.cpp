// No work lost to one key: the question before quitting, the copy a hang-up
// keeps in NAME.SAV wherever the program stands, and its offer at the next start.
#include "core/unsaved_work.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/messages.h"
#include "core/quirno.h"
#include "domain/record_bytes.h"
#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::Bytes;
using test::RunUntilIdle;

class UnsavedWorkTest : public ::testing::Test {
 protected:
  // NEWS.FRM on the disk, open, and the form in memory changed since (unless `changed` is false).
  void OpenNews(bool changed = true) {
    disk = MakeNewForm(p().config);
    disk.SetBulletinName("NEWS");
    disk.SetBulletinPath("BBS");
    disk.SetLineCount(0);
    s.dir.Write("NEWS.FRM", Bytes(disk));
    p().current = disk;
    p().formFile = "NEWS.FRM";
    p().onDisk = disk;
    LoadFileList(p());  // as Open File leaves it: NEWS.FRM listed and selected
    if (changed) p().current.SetBulletinDescription("Changed in memory");
  }
  void Keys(std::initializer_list<KeyPress> ks) {
    for (const KeyPress& k : ks) s.console.Push(k);
  }
  // The whole program until it quits (true) or waits for more input (false).
  bool Run() {
    return RunUntilIdle([&] { RunQuirno(p()); });
  }
  // The whole program until the scripted hang-up.
  void RunUntilHangUp() {
    s.console.Push(HangUp{});
    EXPECT_THROW(RunQuirno(p()), EndedByHangUp);
  }
  BulletinForm Kept(const std::string& name) const {
    BulletinForm f;
    const std::string bytes = s.dir.Read(name);
    EXPECT_EQ(bytes.size(), BulletinForm::kSize);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), f.Bytes().size())),
              f.Bytes().begin());
    return f;
  }
  Program& p() { return s.p(); }
  std::string Line(int i) { return p().messageLines[static_cast<std::size_t>(i)]; }

  test::Session s;
  BulletinForm disk;
};

// --- quitting

struct Road {
  const char* name;
  std::vector<KeyPress> keys;
  std::vector<MouseState> mouse;
};
const Road kRoads[] = {
    {"File > Quit", {keys::Char('q')}, {}},
    {"Escape on the bar", {keys::kEscape, keys::kEscape}, {}},
    {"F10 on the File title", {keys::kEscape, keys::Ext(Scan::F10)}, {}},
    {"right button on the bar", {keys::kEscape}, {{2, 12, 40}, {0, 12, 40}}},
};

TEST_F(UnsavedWorkTest, EveryRoadOutAsksWhenTheFormHasChanges) {
  const struct {
    const char* name;
    KeyPress answer;
    bool quits, saved;
  } kAnswers[] = {
      {"Y saves and quits", keys::Char('y'), true, true},
      {"N quits without saving", keys::Char('N'), true, false},
      {"Escape stays", keys::kEscape, false, false},
  };
  for (const Road& road : kRoads) {
    for (const auto& a : kAnswers) {
      SCOPED_TRACE(std::string(road.name) + ": " + a.name);
      s.program = std::make_unique<Program>(s.console, s.fs);
      s.console = HeadlessConsole();
      OpenNews();
      const BulletinForm changed = p().current;
      for (const KeyPress& k : road.keys) s.console.Push(k);
      for (const MouseState& m : road.mouse) s.console.Push(m);
      s.console.Push(a.answer);
      EXPECT_EQ(Run(), a.quits);
      EXPECT_EQ(Line(1), "-: WARNING :-");
      EXPECT_EQ(Line(2), "Save changes to NEWS.FRM before quitting? (Y/N)");
      EXPECT_EQ(p().quit, a.quits);
      EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(a.saved ? changed : disk));
      if (!a.quits) {
        EXPECT_EQ(s.console.Text(4, 2, 6), " File ");  // back at the menu
      }
    }
  }
}

// The test is the file's bytes: a change taken back counts as no change.
TEST_F(UnsavedWorkTest, NoQuestionWithoutChanges) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.name);
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    OpenNews();
    p().current.SetBulletinDescription(p().onDisk.BulletinDescription());
    for (const KeyPress& k : road.keys) s.console.Push(k);
    for (const MouseState& m : road.mouse) s.console.Push(m);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Line(2), "");
  }
}

TEST_F(UnsavedWorkTest, AFailedSaveStaysInTheProgram) {
  OpenNews();
  s.fs.failWrites = [](const std::string&) { return true; };
  Keys({keys::Char('q'), keys::Char('y'), keys::kEnter});
  EXPECT_FALSE(Run());
  EXPECT_FALSE(p().quit);
  EXPECT_EQ(Line(2), "The bulletin could not be saved:");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(disk));
}

// At the menu with changes the size message must not quit: it cannot ask.
TEST_F(UnsavedWorkTest, TheSizeMessageQuitsOnlyWithNothingUnsaved) {
  OpenNews();
  EXPECT_FALSE(Run());
  EXPECT_FALSE(s.console.SafeToQuit());
  test::Session clean;
  EXPECT_FALSE(RunUntilIdle([&] { RunQuirno(clean.p()); }));
  EXPECT_TRUE(clean.console.SafeToQuit());
}

// --- a hang-up keeps the changes wherever the program stands

TEST_F(UnsavedWorkTest, HangUpAtTheMenuKeepsTheChangesInNameSav) {
  OpenNews();
  const BulletinForm changed = p().current;
  RunUntilHangUp();
  EXPECT_EQ(s.dir.Read("NEWS.SAV"), Bytes(changed));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(disk));
}

TEST_F(UnsavedWorkTest, HangUpWithoutChangesWritesNothing) {
  OpenNews(false);
  RunUntilHangUp();
  EXPECT_FALSE(s.dir.Exists("NEWS.SAV"));
}

// The editor's text is not in the form until the editor closes: it is kept as it stands.
TEST_F(UnsavedWorkTest, HangUpInTheEditorKeepsTheTextTyped) {
  OpenNews(false);
  Keys({keys::Ext(Scan::Right), keys::Char('b')});
  s.console.Type("Hello");
  RunUntilHangUp();
  const BulletinForm kept = Kept("NEWS.SAV");
  EXPECT_EQ(kept.LineCount(), 1);
  EXPECT_EQ(record::TrimRight(kept.BodyLine(1)), "Hello");
  EXPECT_EQ(kept.BulletinName(), disk.BulletinName());
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(disk));
}

// A dialog keeps its edits only on F10, and Create New File's new form is not
// the bulletin yet: a hang-up keeps the bulletin as leaving with Escape would.
TEST_F(UnsavedWorkTest, HangUpInADialogKeepsTheBulletinAsEscapeWould) {
  const struct {
    const char* name;
    std::vector<KeyPress> keys;
  } kPlaces[] = {
      {"File Info, a new name typed",
       {keys::Ext(Scan::Right), keys::Char('f'), keys::Char('X'), keys::Ext(Scan::Down)}},
      {"Create New File", {keys::Char('c'), keys::Char('O'), keys::Char('K')}},
      {"Header/Footer Configure", {keys::Char('h')}},
  };
  for (const auto& place : kPlaces) {
    SCOPED_TRACE(place.name);
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    OpenNews();
    const BulletinForm changed = p().current;
    for (const KeyPress& k : place.keys) s.console.Push(k);
    RunUntilHangUp();
    EXPECT_EQ(s.dir.Read("NEWS.SAV"), Bytes(changed));
    EXPECT_EQ(s.dir.Names(), (std::vector<std::string>{"NEWS.FRM", "NEWS.SAV"}));
    std::filesystem::remove(s.dir.path() / "NEWS.SAV");
  }
}

// NEWS.SAV is Quirno's own file: a link of that name is replaced, never
// written through (a dangling one creates nothing), and what cannot be kept
// is said.
TEST_F(UnsavedWorkTest, HangUpNeverWritesThroughALinkOrIntoANonFile) {
  test::TempDir elsewhere;
  elsewhere.Write("target", "someone else's");
  const struct {
    const char* name;
    std::function<void()> make;
    bool kept;
  } kThere[] = {
      {"a link to a file",
       [&] { std::filesystem::create_symlink(elsewhere.path() / "target", s.dir.path() / "NEWS.SAV"); }, true},
      {"a dangling link", [&] { std::filesystem::create_symlink(elsewhere.path() / "new", s.dir.path() / "news.sav"); },
       true},
      {"a directory", [&] { std::filesystem::create_directory(s.dir.path() / "NEWS.SAV"); }, false},
      {"a pipe", [&] { ASSERT_EQ(mkfifo((s.dir.path() / "NEWS.SAV").c_str(), 0600), 0); }, false},
  };
  for (const auto& there : kThere) {
    SCOPED_TRACE(there.name);
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    OpenNews();
    const BulletinForm changed = p().current;
    there.make();
    RunUntilHangUp();
    EXPECT_EQ(elsewhere.Read("target"), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "new"));
    if (there.kept) {
      const std::string name = s.dir.Exists("NEWS.SAV") ? "NEWS.SAV" : "news.sav";
      EXPECT_FALSE(std::filesystem::is_symlink(s.dir.path() / name));
      EXPECT_EQ(s.dir.Read(name), Bytes(changed));
      EXPECT_EQ(s.console.endingSaid, "");
    } else {
      EXPECT_EQ(s.console.endingSaid.find("the unsaved changes could not be kept: NEWS.SAV: "), 0u)
          << s.console.endingSaid;
    }
    std::filesystem::remove_all(s.dir.path() / "NEWS.SAV");
    std::filesystem::remove_all(s.dir.path() / "news.sav");
  }
}

// --- the offer at the next start

class KeptWorkOffer : public UnsavedWorkTest {
 protected:
  void SetUp() override {
    OpenNews();
    changed = p().current;
    s.dir.Write("NEWS.SAV", Bytes(changed));
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 14;
    t.tm_min = 32;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    const utimbuf times{when, when};
    ASSERT_EQ(utime((s.dir.path() / "NEWS.SAV").c_str(), &times), 0);
    // A fresh run: nothing open yet.
    s.program = std::make_unique<Program>(s.console, s.fs);
  }
  void ExpectOffered() {
    EXPECT_EQ(Line(2), "NEWS.SAV holds unsaved changes to NEWS.FRM");
    EXPECT_EQ(Line(3), "from 2024-05-01 14:32.  Open them? (Y/N)");
    EXPECT_EQ(Line(4), "Y opens them, N deletes NEWS.SAV, Escape keeps it for the next start.");
  }
  BulletinForm changed;
};

TEST_F(KeptWorkOffer, YesOpensTheChangesStillUnsaved) {
  Keys({keys::Char('y')});
  EXPECT_FALSE(Run());
  ExpectOffered();
  EXPECT_EQ(p().current, changed);
  EXPECT_EQ(p().formFile, "NEWS.FRM");
  EXPECT_GT(p().selection, 0);
  EXPECT_TRUE(HasUnsavedChanges(p()));
  // Kept until they are saved: a crash now loses nothing.
  EXPECT_EQ(s.dir.Read("NEWS.SAV"), Bytes(changed));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(disk));
  // Still unsaved: quitting asks, and Y writes them to NEWS.FRM.
  Keys({keys::kEscape, keys::kEscape, keys::Char('y')});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Line(2), "Save changes to NEWS.FRM before quitting? (Y/N)");
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(changed));
  EXPECT_FALSE(s.dir.Exists("NEWS.SAV"));
}

// After Y, NEWS.SAV goes only with the changes: saved, or given up by N to a
// save question. A run that ends without either offers it again.
TEST_F(KeptWorkOffer, YesKeepsTheCopyUntilTheChangesAreSavedOrGivenUp) {
  const struct {
    const char* name;
    std::vector<KeyPress> keys;
    bool kept;
  } kEnds[] = {
      {"a crash", {}, true},
      {"Save Current File", {keys::Ext(Scan::Left), keys::Char('s')}, false},
      {"N to the quit question", {keys::kEscape, keys::kEscape, keys::Char('n')}, false},
      {"Escape to the quit question", {keys::kEscape, keys::kEscape, keys::kEscape}, true},
  };
  for (const auto& end : kEnds) {
    SCOPED_TRACE(end.name);
    s.dir.Write("NEWS.FRM", Bytes(disk));
    s.dir.Write("NEWS.SAV", Bytes(changed));
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    Keys({keys::Char('y')});
    for (const KeyPress& k : end.keys) s.console.Push(k);
    Run();
    EXPECT_EQ(s.dir.Exists("NEWS.SAV"), end.kept);
    // The next start offers what is still there.
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    Keys({keys::kEscape});
    Run();
    EXPECT_EQ(Line(2), end.kept ? "NEWS.SAV holds unsaved changes to NEWS.FRM" : "");
  }
}

TEST_F(KeptWorkOffer, NoDeletesTheCopyAndEscapeKeepsItForNextTime) {
  Keys({keys::kEscape});
  EXPECT_FALSE(Run());
  ExpectOffered();
  EXPECT_FALSE(p().current.IsOpen());
  EXPECT_TRUE(s.dir.Exists("NEWS.SAV"));

  s.program = std::make_unique<Program>(s.console, s.fs);
  Keys({keys::Char('n')});
  EXPECT_FALSE(Run());
  ExpectOffered();
  EXPECT_FALSE(p().current.IsOpen());
  EXPECT_FALSE(s.dir.Exists("NEWS.SAV"));
  EXPECT_EQ(s.dir.Read("NEWS.FRM"), Bytes(disk));
}

// One at a time: after Y the next copy waits until the opened changes are
// saved; one left with Escape is not offered again in the same run.
TEST_F(KeptWorkOffer, TheNextCopyIsOfferedOnlyOnceTheOpenedOneIsSettled) {
  BulletinForm sports = MakeNewForm(p().config);
  sports.SetBulletinName("SPORTS");
  s.dir.Write("SPORTS.FRM", Bytes(sports));
  sports.SetBulletinDescription("Kept sports");
  s.dir.Write("SPORTS.SAV", Bytes(sports));
  BulletinForm weather = MakeNewForm(p().config);
  weather.SetBulletinName("WEATHER");
  s.dir.Write("WEATHER.FRM", Bytes(weather));
  weather.SetBulletinDescription("Kept weather");
  s.dir.Write("WEATHER.SAV", Bytes(weather));

  Keys({keys::kEscape, keys::Char('y')});  // NEWS.SAV for the next start; SPORTS.SAV opened
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(2), "SPORTS.SAV holds unsaved changes to SPORTS.FRM");
  EXPECT_EQ(p().current, sports);
  // Save Current File: SPORTS.SAV goes, and WEATHER.SAV is offered now (NEWS.SAV is not).
  s.program = std::make_unique<Program>(s.console, s.fs);
  s.console = HeadlessConsole();
  Keys({keys::kEscape, keys::Char('y'), keys::Ext(Scan::Left), keys::Char('s'), keys::Char('y')});
  EXPECT_FALSE(Run());
  EXPECT_EQ(s.dir.Read("SPORTS.FRM"), Bytes(sports));
  EXPECT_FALSE(s.dir.Exists("SPORTS.SAV"));
  EXPECT_EQ(Line(2), "WEATHER.SAV holds unsaved changes to WEATHER.FRM");
  EXPECT_EQ(p().current, weather);
  EXPECT_TRUE(s.dir.Exists("NEWS.SAV"));
}

// Forms whose names DOS could not hold (listed under an alias) leave copies of
// such names too: the next start offers them.
TEST_F(KeptWorkOffer, CopiesOfFormsWithAliasNamesAreOffered) {
  std::filesystem::remove(s.dir.path() / "NEWS.SAV");
  for (const std::string form : {"MY NEWS.FRM", "NEWS.FRM.FRM"}) {
    SCOPED_TRACE(form);
    const std::string kept = form.substr(0, form.size() - 4) + ".SAV";
    s.dir.Write(form, Bytes(disk));
    // A hang-up with the form open and changed keeps it beside it...
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    p().current = disk;
    p().formFile = form;
    p().onDisk = disk;
    LoadFileList(p());
    p().current.SetBulletinDescription("Changed in memory");
    const BulletinForm changedHere = p().current;
    Keys({keys::kEscape});
    RunUntilHangUp();
    EXPECT_EQ(s.dir.Read(kept), Bytes(changedHere));
    // ...and the next start offers it.
    s.program = std::make_unique<Program>(s.console, s.fs);
    s.console = HeadlessConsole();
    Keys({keys::Char('y')});
    EXPECT_FALSE(Run());
    EXPECT_EQ(Line(2), kept + " holds unsaved changes to " + form);
    EXPECT_EQ(p().current, changedHere);
    EXPECT_EQ(p().formFile, form);
    std::filesystem::remove(s.dir.path() / kept);
    std::filesystem::remove(s.dir.path() / form);
  }
}

TEST_F(KeptWorkOffer, OnlyAFormSizedCopyIsOffered) {
  s.dir.Write("NEWS.SAV", "not a form");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(2), "");
  EXPECT_TRUE(s.dir.Exists("NEWS.SAV"));
}

}  // namespace
}  // namespace quirno
