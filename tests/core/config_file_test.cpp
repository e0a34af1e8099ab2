// "Quirno.Cfg": read at start-up or defaulted, never written except on request,
// and a failed save that keeps both the old file and the settings in memory.
#include "core/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/session.h"
#include "support/test_support.h"

namespace quirno {
namespace {

std::string AsString(const ProgramConfig& c) {
  return {reinterpret_cast<const char*>(c.Bytes().data()), ProgramConfig::kSize};
}

std::string Screen(const HeadlessConsole& c) {
  std::string s;
  for (int r = 1; r <= Console::kRows; ++r) s += c.RowText(r) + "\n";
  return s;
}

std::string SomeConfig() {
  ProgramConfig c = ProgramConfig::Defaults();
  c.SetSample("SYSOP", "Ann Lee");
  c.SetStyleInt(BulletinForm::kBoxType, 65);
  return AsString(c);
}

TEST(LoadConfiguration, WithoutTheFileTheDefaultsAndNoFile) {
  test::Session s;
  s.p().config.SetSample("BBS", "junk");
  LoadConfiguration(s.p());
  EXPECT_EQ(s.p().config, ProgramConfig::Defaults());
  EXPECT_TRUE(s.dir.Names().empty());

  std::filesystem::create_directory(s.dir.path() / "Quirno.Cfg");  // not a file: still the defaults
  LoadConfiguration(s.p());
  EXPECT_EQ(s.p().config, ProgramConfig::Defaults());
}

TEST(LoadConfiguration, ReadsRecordOneInAnyCase) {
  struct Case {
    const char* name;
    std::string content;
    std::string expected;
  };
  const std::string cfg = SomeConfig();
  const Case cases[] = {
      {"Quirno.Cfg", cfg, cfg},
      {"QUIRNO.CFG", cfg, cfg},
      {"quirno.cfg", cfg + "tail", cfg},
      {"Quirno.Cfg", cfg.substr(0, 200), cfg.substr(0, 200) + std::string(490, '\0')},  // short: zero bytes
      {"Quirno.Cfg", "", std::string(690, '\0')},
  };
  for (const Case& c : cases) {
    test::Session s;
    s.dir.Write(c.name, c.content);
    LoadConfiguration(s.p());
    EXPECT_EQ(AsString(s.p().config), c.expected) << c.name << " " << c.content.size();
    EXPECT_EQ(s.dir.Read(c.name), c.content);  // loading writes nothing
  }
}

TEST(SaveConfiguration, WritesExactlyTheRecordAndKeepsATail) {
  test::Session s;
  LoadConfiguration(s.p());
  ASSERT_TRUE(SaveConfiguration(s.p()));
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"Quirno.Cfg"});
  EXPECT_EQ(s.dir.Read("Quirno.Cfg"), AsString(ProgramConfig::Defaults()));

  // Read and written back unchanged: the same bytes, the longer file's tail included.
  test::Session t;
  t.dir.Write("QUIRNO.CFG", SomeConfig() + "more");
  LoadConfiguration(t.p());
  ASSERT_TRUE(SaveConfiguration(t.p()));
  EXPECT_EQ(t.dir.Read("QUIRNO.CFG"), SomeConfig() + "more");
  EXPECT_EQ(t.dir.Names(), std::vector<std::string>{"QUIRNO.CFG"});
}

TEST(SaveConfiguration, AFailedSaveWarnsAndLosesNothing) {
  test::Session s;
  s.dir.Write("Quirno.Cfg", SomeConfig());
  LoadConfiguration(s.p());
  s.p().config.SetSample("SYSOP", "Edited");
  const ProgramConfig edited = s.p().config;
  s.fs.failWrites = [](const std::string&) { return true; };
  EXPECT_FALSE(test::RunUntilIdle([&] { SaveConfiguration(s.p()); }));  // the warning box waits for a key
  const std::string screen = Screen(s.console);
  EXPECT_NE(screen.find("-: WARNING :-"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Quirno.Cfg: no space left on device"), std::string::npos) << screen;
  EXPECT_EQ(s.console.bells, 1);
  EXPECT_EQ(s.p().config, edited);
  EXPECT_EQ(s.dir.Read("Quirno.Cfg"), SomeConfig());
  EXPECT_EQ(s.dir.Names(), std::vector<std::string>{"Quirno.Cfg"});

  test::Session d;
  std::filesystem::create_directory(d.dir.path() / "Quirno.Cfg");
  LoadConfiguration(d.p());
  d.console.Push(keys::kEnter);
  bool ok = true;
  ASSERT_TRUE(test::RunUntilIdle([&] { ok = SaveConfiguration(d.p()); }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(d.p().config, ProgramConfig::Defaults());
  EXPECT_TRUE(std::filesystem::is_directory(d.dir.path() / "Quirno.Cfg"));
}

}  // namespace
}  // namespace quirno
