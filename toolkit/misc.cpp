#include "toolkit/misc.h"

#include <algorithm>

#include "platform/text.h"

namespace quirno {
namespace {

constexpr std::int16_t kEmptyPath = -1;

}  // namespace

std::string WaitForKey(Toolkit& tk, std::string_view keyList) {
  const auto bar = keyList.find('|');
  const std::string_view chars = keyList.substr(0, bar);
  const std::string_view extended = bar == std::string_view::npos ? std::string_view{} : keyList.substr(bar + 1);
  if (chars.empty() && extended.empty()) {
    tk.SetLastError(kEmptyPath);  // nothing could ever be accepted: do not wait for ever
    return {};
  }
  const auto has = [&](char c) { return chars.find(c) != std::string_view::npos; };
  Console& console = tk.console();
  for (;;) {
    tk.TakeRedrawKeys();
    while (!console.KeyWaiting()) {
      console.WaitInput(Console::kForever);
      tk.TakeRedrawKeys();
    }
    const KeyPress k = console.PopKey();
    if (k.ascii == 0) {
      // Extended keys are compared as they are: upper-casing a scan code
      // would turn Alt+F1 (104, "h") into Up (72, "H").
      if (k.scan != 0 && extended.find(static_cast<char>(k.scan)) != std::string_view::npos) {
        return std::string{'\0', static_cast<char>(k.scan)};
      }
      continue;
    }
    char c = static_cast<char>(k.ascii);
    c = text::Upper(c);
    bool accept;
    switch (c) {
      case 13:
        accept = has('~');
        break;
      case 27:
        accept = has('`');
        break;
      case ' ':
        accept = has('\\');
        break;
      // The three stand-ins name keys that cannot be typed in the list; they do not accept themselves.
      case '~':
      case '`':
      case '\\':
        accept = false;
        break;
      default:
        accept = has(c);
        break;
    }
    if (accept) return std::string(1, c);
  }
}

std::int16_t DirectoryExists(Toolkit& tk, const FileSystem& fs, std::string_view path) {
  if (path.empty()) {
    tk.SetLastError(kEmptyPath);
    return 0;
  }
  int err = 0;
  const bool found = fs.NamesDirectory(path, &err);
  tk.SetLastError(found ? 0 : static_cast<std::int16_t>(err));
  return found ? -1 : 0;
}

std::int16_t FileExists(Toolkit& tk, const FileSystem& fs, std::string_view pattern) {
  if (pattern.empty()) {
    tk.SetLastError(kEmptyPath);
    return 0;
  }
  int err = 0;
  const auto entries = fs.ListNames(pattern, &err);
  tk.SetLastError(static_cast<std::int16_t>(err));
  return std::any_of(entries.begin(), entries.end(), [](const DirEntry& e) { return !e.isDirectory; }) ? -1 : 0;
}

}  // namespace quirno
