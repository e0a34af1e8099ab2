// Spelling with hunspell: dictionaries in UTF-8 (as Debian's are) take every
// word; a dictionary in another encoding takes words of ASCII letters only.
#include "platform/spell_checker.h"

#include <hunspell/hunspell.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/codepage.h"

namespace quirno {
namespace {

constexpr const char* kDictionaryDirs[] = {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"};
constexpr std::string_view kFallback = "en_US";

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// The directories to look in: $DICPATH's first, as hunspell's own tool does.
std::vector<std::string> DictionaryDirs() {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("DICPATH"); env != nullptr) {
    std::string_view rest(env);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (colon != 0) dirs.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* d : kDictionaryDirs) dirs.emplace_back(d);
  return dirs;
}

// "de_DE.UTF-8@euro" gives "de_DE"; "C" and "POSIX" give nothing.
std::string LanguageOf(std::string_view lang) {
  const std::size_t end = lang.find_first_of(".@");
  std::string name(lang.substr(0, end));
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

}  // namespace

struct SpellChecker::Handle {
  Hunhandle* h = nullptr;
  bool utf8 = false;
  ~Handle() {
    if (h != nullptr) Hunspell_destroy(h);
  }
};

SpellChecker::SpellChecker(std::unique_ptr<Handle> h, std::string language)
    : h_(std::move(h)), language_(std::move(language)) {}
SpellChecker::~SpellChecker() = default;

std::unique_ptr<SpellChecker> SpellChecker::Open(std::string_view lang, std::string& problem) {
  std::vector<std::string> names;
  if (const std::string l = LanguageOf(lang); !l.empty()) names.push_back(l);
  if (names.empty() || names.front() != kFallback) names.emplace_back(kFallback);
  for (const std::string& name : names) {
    for (const std::string& dir : DictionaryDirs()) {
      const std::string aff = dir + "/" + name + ".aff", dic = dir + "/" + name + ".dic";
      if (!Readable(aff) || !Readable(dic)) continue;
      auto handle = std::make_unique<Handle>();
      handle->h = Hunspell_create(aff.c_str(), dic.c_str());
      if (handle->h == nullptr) continue;
      const char* encoding = Hunspell_get_dic_encoding(handle->h);
      handle->utf8 = encoding != nullptr && std::string_view(encoding) == "UTF-8";
      return std::unique_ptr<SpellChecker>(new SpellChecker(std::move(handle), name));
    }
  }
  std::string wanted = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) wanted += " or " + names[i];
  problem = "There is no dictionary for " + wanted + ": install hunspell-" +
            (names.front() == kFallback ? std::string("en-us") : "LANGUAGE, such as hunspell-en-us") + ".";
  return nullptr;
}

bool SpellChecker::Encode(std::string_view cp437, std::string& out) const {
  out.clear();
  for (const char ch : cp437) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (h_->utf8) {
      codepage::AppendUtf8(out, codepage::ToUnicode(c));
    } else if (c < 0x80) {
      out.push_back(ch);
    } else {
      return false;
    }
  }
  return true;
}

bool SpellChecker::Good(std::string_view word) const {
  std::string w;
  if (!Encode(word, w)) return true;  // the dictionary cannot spell it: nothing to say
  return Hunspell_spell(h_->h, w.c_str()) != 0;
}

std::vector<std::string> SpellChecker::Suggest(std::string_view word) const {
  std::vector<std::string> out;
  std::string w;
  if (!Encode(word, w)) return out;
  char** list = nullptr;
  const int n = Hunspell_suggest(h_->h, &list, w.c_str());
  for (int i = 0; i < n; ++i) {
    const std::string_view s(list[i]);
    std::string cp437;
    bool ok = true;
    for (std::size_t at = 0; at < s.size() && ok;) {
      if (!h_->utf8) {
        ok = static_cast<std::uint8_t>(s[at]) < 0x80;
        cp437.push_back(s[at++]);
        continue;
      }
      const codepage::Utf8Char u = codepage::DecodeUtf8(s, at);
      const bool whole = u.status == codepage::Utf8Char::Status::kOk && u.length > 0;
      const std::optional<std::uint8_t> c = whole ? codepage::FromUnicode(u.cp) : std::nullopt;
      ok = c.has_value();
      if (ok) cp437.push_back(static_cast<char>(*c));
      at += whole ? u.length : 1;
    }
    if (ok && !cp437.empty()) out.push_back(std::move(cp437));
  }
  if (list != nullptr) Hunspell_free_list(h_->h, &list, n);
  return out;
}

void SpellChecker::Add(std::string_view word) {
  std::string w;
  if (Encode(word, w)) Hunspell_add(h_->h, w.c_str());
}

}  // namespace quirno
