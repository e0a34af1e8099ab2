// Turns a bulletin form into a Wildcat! display file (.BBS).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/bulletin_form.h"
#include "platform/file_system.h"

namespace quirno {

// "@" + background digit + foreground digit + "@", hexadecimal; 0 outside 0-15.
std::string ColorCode(int background, int foreground);
// The file's bytes. A code a caller's terminal acts on in a box, fill or text
// (only a form made elsewhere holds one) is written as its look-alike.
std::string BulletinText(const BulletinForm& form);
// One line for each of those codes: "Box Type 26 is a code callers' terminals
// act on: written as 62"; empty for a form of Quirno's own.
std::vector<std::string> ControlCodeNotices(const BulletinForm& form);
// The file name: directory (trailing blanks removed, a separator added unless
// it ends in one) + name (trailing blanks removed) + the extension.
std::string BulletinFileName(std::string_view directory, std::string_view name, std::string_view extension = ".BBS");
// Writes a bulletin's file (NAME + extension into the directory); a stored name
// that is no plain file name is refused.
FsResult WriteBulletinFile(FileSystem& fs, std::string_view directory, std::string_view name,
                           std::string_view extension, std::string_view bytes);
FsResult WriteBulletin(FileSystem& fs, const BulletinForm& form, std::string_view directory, std::string_view name);

}  // namespace quirno
