// What an exporter hands back: the file's bytes, the codes it had to leave out, or why it made nothing.
#pragma once

#include <string>
#include <vector>

namespace quirno {

struct Exported {
  std::string bytes;
  // Codes of the display file that the target board lacks, as written there
  // ("@VER@"), each once, in the order they first appear.
  std::vector<std::string> leftOut;
  std::string error;  // empty when bytes hold the whole file
  bool ok() const { return error.empty(); }
};

}  // namespace quirno
