// What every exporter works from and hands back: the file's bytes, the codes
// it had to leave out or write as a near equivalent, or why it made nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirno {

class BulletinForm;
class ProgramConfig;

struct ExportSource {
  const BulletinForm& form;
  const ProgramConfig& config;   // the sample values the caller's view shows
  std::string_view displayFile;  // the form's display file, as Write Bulletin writes it
  std::string_view date;         // CCYYMMDD, for the SAUCE record
};

struct Exported {
  std::string bytes;
  // Code words of the display file that the target board lacks, as written
  // there ("@VER@"), each once, in the order they first appear.
  std::vector<std::string> leftOut;
  // Codes the board lacks that were written as the nearest code it has.
  struct StandIn {
    std::string code;     // as written in the display file: "@FF@"
    std::string instead;  // what the file holds, and what is lost: "@X7F, not blinking"
    friend bool operator==(const StandIn&, const StandIn&) = default;
  };
  std::vector<StandIn> standIns;
  std::string error;  // empty when bytes hold the whole file
  // Code words Wildcat! itself shows nothing for ("@MORE@"), left out as
  // Wildcat! shows them: each once, in the order they first appear.
  std::vector<std::string> nothingOnWildcat{};
  // Other things said about the file, each once: "@NOPAUSE@ written once: ...".
  std::vector<std::string> notes{};
  bool ok() const { return error.empty(); }
};

}  // namespace quirno
