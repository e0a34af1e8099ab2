// The command line: subcommands that write and import bulletins without the
// screen, for scripts. Without arguments Quirno is the full-screen program.
#pragma once

#include <iosfwd>

#include "platform/file_system.h"

namespace quirno {

// Exit statuses of every subcommand: all went well; a file could not be read
// or written (the others were still done); the command line itself was wrong.
inline constexpr int kExitOk = 0, kExitFileFailed = 1, kExitUsage = 2;

// Parses the arguments (argv[0] is the program) and runs the subcommand they
// name, with every file through `fs`. Help and the version go to `out`; one
// line per problem, naming the file and the reason, goes to `err`. Returns
// the exit status.
int RunCommandLine(int argc, const char* const* argv, FileSystem& fs, std::ostream& out, std::ostream& err);

}  // namespace quirno
