// The temporary files Quirno has open right now (a save's temporary file, the
// undo file of a save in place, the preview's sample), so that a fatal signal
// can remove them before the process ends, and the handlers of those signals.
// The one piece of process-wide state: a signal handler has nothing else.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quirno::own_temp_files {

// Remembers a path until Forget; returns its slot, or -1 when all slots are taken.
int Remember(const std::string& path) noexcept;
void Forget(int slot) noexcept;

// From Arm until Disarm the remembered file is the undo file of a save in
// place that has begun to overwrite `target`: RemoveAll then puts the old
// bytes back (PutBack) before it unlinks the undo file, and keeps the undo
// file when that fails, for the next start to finish.
bool Arm(int slot, const std::string& target, off_t dataOffset, off_t length, off_t size) noexcept;
void Disarm(int slot) noexcept;

// Unlinks every remembered path, putting back armed undo files first.
// Async-signal-safe: open, lseek, read, write, ftruncate, fsync, close and
// unlink on fixed buffers.
void RemoveAll() noexcept;

// Copies `length` bytes from `dataOffset` of the undo file to the start of the
// target, cuts the target to `size` and syncs it. Every byte is written, holes
// as zeros, so running it again after an interruption gives the same file.
// Async-signal-safe; `buf` is the caller's.
bool PutBack(int undoFd, int targetFd, off_t dataOffset, off_t length, off_t size, char* buf,
             std::size_t bufSize) noexcept;

// Every signal whose default action ends the process, real-time ones
// included, except SIGXFSZ (ignored while the signals are caught).
bool EndsProcess(int sig) noexcept;
// The signals a fault raises: they cannot wait while blocked.
bool IsFault(int sig) noexcept;

// From here until ReleaseEndingSignals, a signal that ends the process first
// runs `first` (when given: the terminal's restore), then RemoveAll, and then
// takes its earlier course; when `first` returns true the signal has only
// been noted, for the program to end by itself later. A signal ignored on purpose (nohup) stays
// ignored and one with a handler keeps it, but a fault is always caught.
// SIGXFSZ is ignored meanwhile, so a write past the file-size limit fails
// with EFBIG and takes the ordinary error path. False when they are caught already.
bool CatchEndingSignals(bool (*first)(int sig) noexcept = nullptr) noexcept;
void ReleaseEndingSignals() noexcept;

}  // namespace quirno::own_temp_files
