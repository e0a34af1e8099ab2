// The command line: subcommands that write, export, show and import bulletins
// without the screen, for scripts. Without arguments Quirno is the full-screen program.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/file_system.h"

namespace quirno {

// Exit statuses of every subcommand: all went well; a file could not be read
// or written (the others were still done); the command line itself was wrong.
inline constexpr int kExitOk = 0, kExitFileFailed = 1, kExitUsage = 2;
// import: every form was made, but some text or colour of a file did not fit it.
inline constexpr int kExitLost = 3;

// What the subcommands take from the process besides the files and the arguments.
struct CommandLineSurroundings {
  bool outIsTerminal = false;  // standard output is a terminal: show's --color=auto colours
  std::string colorTerm;       // $COLORTERM: "truecolor" or "24bit" asks for the exact palette
  std::string today;           // CCYYMMDD in local time, the SAUCE date of an export
  // Waits this many milliseconds (show --baud paces its rows with it); null: no waiting.
  std::function<void(int ms)> sleep{};
};

// Parses the arguments (argv[0] is the program) and runs the subcommand they
// name, with every file through `fs`. Help, the version and the output of
// show and of export to "-" go to `out`; one line per problem, naming the
// file and the reason, goes to `err`. Returns the exit status.
int RunCommandLine(int argc, const char* const* argv, FileSystem& fs, std::ostream& out, std::ostream& err,
                   const CommandLineSurroundings& surroundings);
// The same in this process's surroundings; `out` is its standard output.
int RunCommandLine(int argc, const char* const* argv, FileSystem& fs, std::ostream& out, std::ostream& err);

}  // namespace quirno
