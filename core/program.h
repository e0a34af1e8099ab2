// Everything the main loop owns for the whole run. Commands are functions
// that take it by reference, so a test can run the whole program on a
// headless console.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/form_list.h"
#include "domain/program_config.h"
#include "entry/tedit.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/spell_checker.h"
#include "toolkit/misc.h"
#include "toolkit/pdm.h"
#include "toolkit/screen_context.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

// The open bulletin with its file, as a hang-up keeps it.
struct OpenBulletin {
  BulletinForm form;
  std::string file;     // its form file; "" when it has none yet
  BulletinForm onDisk;  // that file's bytes as last read or written
};

struct Program {
  Program(Console& c, FileSystem& f) : console(c), tk(c), fs(f) {}

  Console& console;
  Toolkit tk;
  FileSystem& fs;

  BulletinForm current;  // the bulletin being edited
  BulletinForm blank;    // never changed
  ProgramConfig config;

  std::vector<FormFileEntry> files;  // the form-file list, sorted by name
  std::size_t filesNotListed = 0;    // beyond the list's limit
  std::int16_t selection = 0;        // 1-based index of the picked entry, 0 = none
  // The form file the current form was loaded from or last written to ("" when
  // it has none). A rebuilt list selects this file again, so that a save never
  // writes one bulletin's form into another bulletin's file.
  std::string formFile;
  // formFile's bytes as last read or written: the bulletin has unsaved
  // changes while the current form differs from them.
  BulletinForm onDisk;
  // Set while a command holds the open bulletin elsewhere than in `current`
  // (a new form being named stands in its place, the editor has its text):
  // turns what current, formFile and onDisk say into the bulletin as a
  // hang-up should keep it.
  std::function<void(OpenBulletin&)> heldBulletin;
  // The NAME.SAV whose changes were opened at the offer, and the form file
  // they were opened as: it stays until they are saved or given up, so a
  // crash meanwhile loses nothing. The .SAV files left with Escape are not
  // offered again in this run.
  std::string keptWork, keptWorkForm;
  std::vector<std::string> keptWorkLeft;

  std::array<std::string, 9> messageLines{};  // lines 1..8
  Theme theme;

  MenuSystem pdm;
  std::int16_t menu = 1, item = 1;  // remembered between menu calls
  bool quit = false;
  int lastExport = 0;      // the export format chosen last, where the list opens next time
  std::string helpNotice;  // what the last command did, on the help line until the next key
  bool liveColors = true;  // the body editor shows the callers' colours (F5)
  int callerSpeed = 0;     // View Bulletin's bits per second; 0 = as fast as the screen draws
  EditorMemory editor;     // the body's undo history (one bulletin's) and the editor's clipboard
  // F7's dictionary, opened at its first use (with Quirno.Dic's words); the reason when there is none.
  std::unique_ptr<SpellChecker> speller;
  std::string spellerProblem;
};

}  // namespace quirno
