// Form files, the configuration and the bulletin directory, read without a screen.
#include "domain/form_files.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace quirno {
namespace {

bool EndsWithFormExtension(std::string_view name) {
  if (name.size() < kFormExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kFormExtension.size());
  return std::equal(tail.begin(), tail.end(), kFormExtension.begin(),
                    [](char a, char b) { return text::Upper(a) == b; });
}

// The reason a name does not lead to a readable regular file, in the words
// the file layer uses for every other read.
FsResult WhyUnreadable(const FileSystem& fs, std::string_view fileName) {
  std::uint8_t probe[1];
  FsResult r = fs.ReadRecord(fileName, probe);
  if (r) r = FsResult::Fail(std::string(fileName) + ": not a regular file");
  return r;
}

}  // namespace

bool IsValidBulletinName(std::string_view name) {
  name = text::StripBlanks(name);
  if (name.empty() || name.size() > BulletinForm::kNameWidth) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return c != '\0' && kBulletinNameChars.find(text::Upper(c)) != std::string_view::npos;
  });
}

bool IsUsableFormFileName(std::string_view name) {
  if (name.size() <= kFormExtension.size() || !EndsWithFormExtension(name)) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

std::string FormFileNameOf(std::string_view nameOrFile) {
  std::string name(nameOrFile);
  if (!EndsWithFormExtension(name)) name += kFormExtension;
  return name;
}

FormFileRead ReadFormFile(const FileSystem& fs, std::string_view fileName) {
  FormFileRead read;
  if (!fs.FindFile(fileName)) {
    read.result = WhyUnreadable(fs, fileName);
    return read;
  }
  read.result = fs.ReadRecord(fileName, read.form.Bytes());
  if (!read.result) {
    read.form = BulletinForm{};
    return read;
  }
  const std::int16_t lines = read.form.LineCount();
  if (lines < 0 || lines > BulletinForm::kMaxLines) {
    read.form.SetLineCount(static_cast<std::int16_t>(std::clamp<int>(lines, 0, BulletinForm::kMaxLines)));
  }
  return read;
}

ConfigurationRead ReadConfiguration(const FileSystem& fs) {
  ConfigurationRead read;
  // Only a missing file means the built-in settings; a file that is there but
  // cannot be read is an error, not a silent change of style.
  const auto entries = fs.List(kConfigurationFileName);
  if (std::none_of(entries.begin(), entries.end(), [](const DirEntry& e) { return !e.isDirectory; })) return read;
  ProgramConfig loaded;  // bytes the file lacks stay zero
  read.result = fs.ReadRecord(kConfigurationFileName, loaded.Bytes());
  if (read.result) {
    read.config = loaded;
    read.fromFile = true;
  }
  return read;
}

bool BulletinDirectoryExists(const FileSystem& fs, std::string_view path) { return fs.NamesDirectory(path); }

FsResult ReadWholeFile(const FileSystem& fs, std::string_view fileName, std::size_t maxBytes, std::string& content) {
  const auto host = fs.FindFile(fileName);
  if (!host) return WhyUnreadable(fs, fileName);
  const auto entries = fs.List(fileName);
  if (!entries.empty() && entries.front().size > maxBytes) {
    return FsResult::Fail(std::string(fileName) + ": too large (more than " + std::to_string(maxBytes) + " bytes)");
  }
  std::string data;
  FsResult r = fs.ReadHost(*host, data);
  if (!r) return r;
  if (data.size() > maxBytes) {
    return FsResult::Fail(std::string(fileName) + ": too large (more than " + std::to_string(maxBytes) + " bytes)");
  }
  content = std::move(data);
  return FsResult::Ok();
}

}  // namespace quirno
