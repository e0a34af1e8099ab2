// The keys the README's Keys section names for one place, read from its paragraph.
#pragma once

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace quirno::test {

// The paragraph of the Keys section that starts with "**place.**" or
// "**place** (" (up to the blank line), or "" when there is none.
inline std::string ReadmeKeysParagraph(const std::string& place) {
  std::ifstream in(std::string(QUIRNO_SOURCE_DIR) + "/README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::size_t keys = text.find("\n## Keys\n");
  if (keys == std::string::npos) return {};
  std::size_t start = text.find("\n**" + place + ".**", keys);
  if (start == std::string::npos)
    start = text.find("\n**" + place + "** (", keys);  // "**Dialog fields** (File Info, ...)."
  const std::size_t next = text.find("\n## ", keys + 1);
  if (start == std::string::npos || (next != std::string::npos && start > next)) return {};
  const std::size_t end = text.find("\n\n", start + 1);
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The key names in a paragraph, as KeyName writes them: "Arrows" are the four
// arrow keys, "Home/End" two keys.
inline std::set<std::string> KeysNamedIn(const std::string& paragraph) {
  static const std::regex kKey(
      R"((?:(?:Ctrl|Alt|Shift)\+)*(?:F1[0-2]|F[1-9]|Enter|Escape|Tab|Backspace|Ins|Del|Home|End|PgUp|PgDn|Up|Down|Left|Right|Space)\b|(?:(?:Ctrl|Alt|Shift)\+)+[A-Z]\b|[Aa]rrows)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), kKey); it != std::sregex_iterator(); ++it) {
    const std::string k = it->str();
    if (k == "Arrows" || k == "arrows") {
      names.insert({"Up", "Down", "Left", "Right"});
    } else {
      names.insert(k);
    }
  }
  return names;
}

}  // namespace quirno::test
