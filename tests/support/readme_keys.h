// The keys the README's Keys section names for one place, read from its paragraph.
#pragma once

#include <cctype>
#include <fstream>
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
// arrow keys, "Home/End" two keys. A name is a word of letters, digits and
// "+": modifiers, then a key or, after a modifier, one capital letter.
inline std::set<std::string> KeysNamedIn(const std::string& paragraph) {
  static const std::set<std::string> kBases = {
      "F1",     "F2",        "F3",  "F4",  "F5",   "F6",  "F7",   "F8",   "F9", "F10",  "F11",  "F12",   "Enter", "Tab",
      "Escape", "Backspace", "Ins", "Del", "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "Space"};
  auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+'; };
  std::set<std::string> names;
  for (std::size_t i = 0; i < paragraph.size();) {
    if (!inWord(paragraph[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < paragraph.size() && inWord(paragraph[end])) ++end;
    const std::string word = paragraph.substr(i, end - i);
    i = end;
    if (word == "Arrows" || word == "arrows") {
      names.insert({"Up", "Down", "Left", "Right"});
      continue;
    }
    std::string rest = word;
    int modifiers = 0;
    for (bool more = true; more;) {
      more = false;
      for (const std::string m : {"Ctrl+", "Alt+", "Shift+"}) {
        if (rest.rfind(m, 0) == 0) {
          rest.erase(0, m.size());
          ++modifiers;
          more = true;
        }
      }
    }
    const bool letter = modifiers > 0 && rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z';
    if (kBases.contains(rest) || letter) names.insert(word);
  }
  return names;
}

}  // namespace quirno::test
