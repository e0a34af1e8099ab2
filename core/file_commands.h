// The form-file list, the picker, and the File menu's file commands.
//
// The selection index and the current form are kept in step, so that a save
// never writes one bulletin's form into another bulletin's file: after a load
// the selection names the loaded entry; a new or cleared form has no entry
// (selection 0); and whenever the list is rebuilt the selection follows the
// current form's own file (Program::formFile: the file it was loaded from or
// File Info last wrote it to, found without regard to case), else none. The
// name stored inside a form never decides: a copied form file still carries
// its original's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "toolkit/help_window.h"

namespace quirno {

// Rebuilds p.files from the current directory ("*.FRM", sorted by name).
void LoadFileList(Program& p);
// Shows the list; Enter (or a click on the highlighted entry) sets p.selection
// and returns true; Escape or the right button returns false.
bool PickFormFile(Program& p);
// The picker's keys, by name, and F1's help made from them.
std::vector<std::string> FilePickerKeys();
HelpText FilePickerHelp();
// Loads the selected entry into the current form (or a new form when the file
// has vanished). False when the current form was left unchanged (nothing
// usable selected, or the file could not be read: a warning says why).
bool LoadSelectedForm(Program& p);
// Writes the current form into the selected entry's file. False when nothing
// was written (a warning or a beep says why); the form in memory is kept.
bool SaveCurrentForm(Program& p);
// The current form becomes a new form from the configuration's defaults; it
// has no file yet, so the selection is cleared.
void NewForm(Program& p);

int FileCount(const Program& p);
// The host name of list entry `index` (from 1); empty outside the list.
std::string EntryName(const Program& p, int index);

void CmdSaveCurrentFile(Program& p);
void CmdOpenFile(Program& p);
void CmdDeleteFile(Program& p);

}  // namespace quirno
