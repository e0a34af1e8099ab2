// Unsaved changes: the question before quitting, the copy that a hang-up
// leaves in NAME.SAV, and the offer of that copy at the next start.
#pragma once

#include <functional>
#include <string>

#include "core/program.h"

namespace quirno {

// The open bulletin as it stands, with what commands hold elsewhere.
OpenBulletin CurrentBulletin(const Program& p);
// True when an open bulletin differs from its file, or has no file yet.
bool HasUnsavedChanges(const OpenBulletin& b);
bool HasUnsavedChanges(const Program& p);

// Before quitting: with unsaved changes asks "Save changes to NEWS.FRM before
// quitting? (Y/N)". True to quit (nothing to save, N, or Y and the save
// worked); false to stay (Escape, or a save that failed and said why).
bool ConfirmQuit(Program& p);

// Before the open bulletin is replaced: with unsaved changes asks "Save
// changes to NEWS.FRM first? (Y/N)". True to go on (nothing to save, N, or Y
// and the save worked); false to leave everything as it is (Escape, or a save
// that failed and said why).
bool ConfirmReplace(Program& p);

// The console's ending hook: the open bulletin's unsaved changes go to NAME.SAV
// in the current directory (never over NAME.FRM, never through a link). Asks
// nothing, shows nothing; returns "" or what could not be kept.
std::string KeepUnsavedWork(Program& p);

// At start-up: each NAME.SAV that a hang-up left is offered: Y opens the form
// with those changes, still unsaved, and keeps NAME.SAV until they are saved
// or given up; N deletes it; Escape leaves it for the next start. Stops once
// one is opened; nothing is offered while opened changes are still kept.
void OfferKeptWork(Program& p);
// After each command: once the opened changes are saved or given up, their
// NAME.SAV goes and the next one left by a hang-up is offered.
void SettleKeptWork(Program& p);

// While it lives, a hang-up keeps the bulletin as `correct` makes it. Guards
// nest: the inner one corrects first, so the outermost has the last word.
class HeldBulletin {
 public:
  HeldBulletin(Program& p, std::function<void(OpenBulletin&)> correct);
  ~HeldBulletin();
  HeldBulletin(const HeldBulletin&) = delete;
  HeldBulletin& operator=(const HeldBulletin&) = delete;

 private:
  Program& p_;
  std::function<void(OpenBulletin&)> before_;
};

}  // namespace quirno
