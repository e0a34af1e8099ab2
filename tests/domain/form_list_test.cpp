// The form-file list: host names, unique shown names, the limit.
#include "domain/form_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quirno {
namespace {

struct ShownCase {
  const char* name;
  std::vector<std::string> hostNames;  // sorted, as the list holds them
  std::vector<std::string> shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

const ShownCase kShownCases[] = {
    {"EightThreeNamesAsTheyAre", {"A.FRM", "news.frm"}, {"A.FRM", "news.frm"}},
    {"TwoNamesDifferingBeyondTwelve", {"BULLETIN.FRM", "BULLETIN.FRM.FRM"}, {"BULLETIN.FRM", "BULLET~1.FRM"}},
    {"LongNameBesideItsCut", {"LONGNA~1.FRM", "LONGNAME1.FRM"}, {"LONGNA~1.FRM", "LONGNA~2.FRM"}},
    // Names are one in any case: the alias must not be the other's name in capitals.
    {"LongNameBesideItsCutInLowerCase", {"newsle~1.frm", "newsletter.frm"}, {"newsle~1.frm", "NEWSLE~2.FRM"}},
    {"ManyLongNamesStayUnique",
     {"REPORTS-2024.FRM", "REPORTS-2025.FRM", "REPORTS-2026.FRM"},
     {"REPORT~1.FRM", "REPORT~2.FRM", "REPORT~3.FRM"}},
    {"BlanksAndPointsAreLeftOut", {"A B.FRM", "..FRM"}, {"AB~1.FRM", "_~1.FRM"}},
};

class ShownNamesTable : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownNamesTable, AreUniqueAndFitTwelve) {
  const ShownCase& c = GetParam();
  const std::vector<std::string> shown = ShownNames(c.hostNames);
  EXPECT_EQ(shown, c.shown);
  for (const std::string& s : shown) EXPECT_LE(s.size(), 12u) << s;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShownNamesTable, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShownNames, TenOrMoreAliasesGiveUpABaseCharacter) {
  std::vector<std::string> names;
  for (int i = 10; i < 22; ++i) names.push_back("LONGNAME" + std::to_string(i) + ".FRM");
  const std::vector<std::string> shown = ShownNames(names);
  EXPECT_EQ(shown[8], "LONGNA~9.FRM");
  EXPECT_EQ(shown[9], "LONGN~10.FRM");
}

TEST(FormFileList, CarriesHostNamesSortedAndCountsWhatDoesNotFit) {
  test::TempDir dir;
  for (const char* n : {"c.frm", "BULLETIN.FRM.FRM", "BULLETIN.FRM", "A.FRM", "NOTES.TXT"}) dir.Write(n, "x");
  FileSystem fs(dir.str());
  const FormFileList all = ListFormFiles(fs);
  ASSERT_EQ(all.entries.size(), 4u);
  EXPECT_EQ(all.entries[0].hostName, "A.FRM");
  EXPECT_EQ(all.entries[1].hostName, "BULLETIN.FRM");
  EXPECT_EQ(all.entries[2].hostName, "BULLETIN.FRM.FRM");
  EXPECT_EQ(all.entries[2].shown, "BULLET~1.FRM");
  EXPECT_EQ(all.entries[3].hostName, "c.frm");
  EXPECT_EQ(all.notListed, 0u);

  // Neither a file named only ".FRM" (DOS could not hold it) nor a directory is a form file.
  dir.Write(".FRM", "x");
  std::filesystem::create_directory(dir.path() / "OLD.FRM");
  const FormFileList again = ListFormFiles(fs);
  ASSERT_EQ(again.entries.size(), 4u);
  for (const FormFileEntry& e : again.entries)
    EXPECT_TRUE(e.hostName != ".FRM" && e.hostName != "OLD.FRM") << e.hostName;

  const FormFileList cut = ListFormFiles(fs, 3);
  EXPECT_EQ(cut.entries.size(), 3u);
  EXPECT_EQ(cut.notListed, 1u);
}

}  // namespace
}  // namespace quirno
