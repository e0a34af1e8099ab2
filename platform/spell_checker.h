// Spelling with hunspell: a dictionary of the system's, words in code page 437.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quirno {

class SpellChecker {
 public:
  // The dictionary of the language `lang` names (as LANG does: "de_DE.UTF-8"),
  // else en_US, from $DICPATH and the system's dictionary directories; null
  // with `problem` saying which were looked for when none is installed.
  static std::unique_ptr<SpellChecker> Open(std::string_view lang, std::string& problem);
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  const std::string& Language() const { return language_; }
  bool Good(std::string_view word) const;
  std::vector<std::string> Suggest(std::string_view word) const;
  // Counts as right from now on (for this run: the caller keeps the word list).
  void Add(std::string_view word);

 private:
  struct Handle;
  SpellChecker(std::unique_ptr<Handle> h, std::string language);
  // The word as the dictionary spells its characters; nullopt: it cannot.
  bool Encode(std::string_view cp437, std::string& out) const;

  std::unique_ptr<Handle> h_;
  std::string language_;
};

}  // namespace quirno
