// Every place's F1 help fits its window, and the keys the README names for a
// place are keys of that place's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_commands.h"
#include "core/quirno.h"
#include "entry/input.h"
#include "entry/tedit.h"
#include "platform/keys.h"
#include "support/readme_keys.h"
#include "toolkit/charmap.h"
#include "toolkit/code_picker.h"
#include "toolkit/color_picker.h"
#include "toolkit/help_window.h"

namespace quirno {
namespace {

std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

TEST(KeyHelp, EveryPlacesHelpFitsItsWindow) {
  const HelpText helps[] = {FilePickerHelp(), CharacterMapHelp(), ColorPickerHelp(), CodePickerHelp(),
                            kBodyEditorHelp,  kTextFieldHelp,     kNumberFieldHelp};
  for (const HelpText& help : helps) {
    const std::vector<std::string> rows = HelpRows(help);
    EXPECT_LE(rows.size(), kHelpRows) << help.title << " drops its last rows:\n" << Joined(rows);
  }
}

struct Place {
  const char* readme;  // the paragraph's bold name in the README's Keys section
  std::vector<std::string> (*keys)();
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.readme; }

// The main menu's keys: the menus' own, then the exit keys the program gives them.
std::vector<std::string> MainMenuKeys() {
  std::vector<std::string> names = MenuSystem::KeyNames();
  for (const KeyPress k : MenuExitKeys()) names.push_back(KeyName(k));
  return names;
}

// The fields' keys: the text field's and the number field's.
std::vector<std::string> FieldKeys() {
  std::vector<std::string> names = TextFieldKeys();
  for (const std::string& n : NumberFieldKeys()) names.push_back(n);
  return names;
}

// The editor's keys: its own, then the exit keys the Bulletin Text command gives it.
std::vector<std::string> EditorKeys() {
  std::vector<std::string> names = BodyEditorKeys();
  for (const KeyPress k : {keys::Ext(Scan::F10), keys::kEscape}) names.push_back(KeyName(k));
  return names;
}

class ReadmeKeys : public ::testing::TestWithParam<Place> {};

TEST_P(ReadmeKeys, AreInThePlacesRows) {
  const std::string paragraph = test::ReadmeKeysParagraph(GetParam().readme);
  ASSERT_FALSE(paragraph.empty());
  std::vector<std::string> rows = GetParam().keys();
  rows.push_back("F1");  // every place's, taken before its own rows
  const std::set<std::string> named = test::KeysNamedIn(paragraph);
  ASSERT_FALSE(named.empty()) << paragraph;
  for (const std::string& key : named) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), key), rows.end()) << key << " is not a key of its rows";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ReadmeKeys,
                         ::testing::Values(Place{"File list", &FilePickerKeys}, Place{"Characters", &CharacterMapKeys},
                                           Place{"Menus", &MainMenuKeys}, Place{"Dialog fields", &FieldKeys},
                                           Place{"Bulletin text editor", &EditorKeys}));

}  // namespace
}  // namespace quirno
