#include "domain/form_list.h"

#include <algorithm>
#include <set>

#include "platform/text.h"

namespace quirno {
namespace {

constexpr std::string_view kFormPattern = "*.FRM";

// Characters DOS takes in a name besides letters and digits (and code page 437's upper half).
bool DosNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_^$~!#%&-{}@'`()").find(c) != std::string_view::npos;
}

std::string AliasChars(std::string_view s, std::size_t max) {
  std::string out;
  for (char c : s) {
    if (out.size() == max) break;
    if (DosNameChar(c)) out += text::Upper(c);
  }
  return out;
}

}  // namespace

bool FitsDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), DosNameChar) && std::all_of(ext.begin(), ext.end(), DosNameChar);
}

std::vector<std::string> ShownNames(const std::vector<std::string>& hostNames) {
  std::vector<std::string> shown(hostNames.size());
  std::set<std::string> taken;  // upper-cased, as DOS compares names
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    if (FitsDosName(hostNames[i])) {
      shown[i] = hostNames[i];
      taken.insert(text::Upper(hostNames[i]));
    }
  }
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    if (!shown[i].empty()) continue;
    const std::string_view name = hostNames[i];
    const std::size_t dot = name.rfind('.');
    std::string base = AliasChars(dot == std::string_view::npos ? name : name.substr(0, dot), 6);
    const std::string ext = dot == std::string_view::npos ? std::string() : AliasChars(name.substr(dot + 1), 3);
    if (base.empty()) base = "_";
    for (int n = 1;; ++n) {
      const std::string number = "~" + std::to_string(n);
      // The number takes the base's last characters once it grows past one digit.
      const std::string head = base.substr(0, std::min(base.size(), 8 - number.size()));
      const std::string alias = head + number + (ext.empty() ? "" : "." + ext);
      if (taken.insert(alias).second) {
        shown[i] = alias;
        break;
      }
    }
  }
  return shown;
}

FormFileList ListFormFiles(const FileSystem& fs, std::size_t limit) {
  FormFileList list;
  std::vector<std::string> names;
  for (const DirEntry& e : fs.ListNames(kFormPattern, &list.error)) {
    // Ordinary files only: hidden and system files (a dot file) are not listed, as DOS did not list them.
    if (e.isDirectory || (e.attributes & (dos_attr::kHidden | dos_attr::kSystem)) != 0) continue;
    names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > limit) {
    list.notListed = names.size() - limit;
    names.resize(limit);
  }
  const std::vector<std::string> shown = ShownNames(names);
  list.entries.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) list.entries.push_back({std::move(names[i]), shown[i]});
  return list;
}

}  // namespace quirno
