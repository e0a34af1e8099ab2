// The temporary files Quirno has open right now (a save's temporary file, the
// preview's sample), so that a fatal signal can remove them before the process
// ends. The one piece of process-wide state: a signal handler has nothing else.
#pragma once

#include <string>

namespace quirno::own_temp_files {

// Remembers a path until Forget; returns its slot, or -1 when all slots are taken.
int Remember(const std::string& path) noexcept;
void Forget(int slot) noexcept;
// Unlinks every remembered path. Async-signal-safe: only unlink(2) on fixed buffers.
void RemoveAll() noexcept;

}  // namespace quirno::own_temp_files
