// Start-up, the main loop and its command dispatch.
#include "core/quirno.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/bulletin_commands.h"
#include "core/bulletin_text.h"
#include "core/config_file.h"
#include "core/design_commands.h"
#include "core/export_command.h"
#include "core/file_commands.h"
#include "core/file_info.h"
#include "core/import_command.h"
#include "core/messages.h"
#include "core/unsaved_work.h"
#include "domain/record_bytes.h"
#include "toolkit/help_window.h"

namespace quirno {
namespace {

constexpr int kFileMenu = 1;
constexpr int kBarRow = 4, kHelpRow = 24;
constexpr unsigned char kLightShade = 176;

// Quit asks first when there is unsaved work.
void CmdQuit(Program& p) { p.quit = ConfirmQuit(p); }

// File Info may rename the form file: the list is read again.
void CmdFileInfo(Program& p) {
  FileInfoDialog(p);
  LoadFileList(p);
}

// One menu command: its place in the menu, what the menu shows of it, whether
// it works on the open bulletin, and what it runs (nothing for a separator or
// the Edit title). A title's command is what F10 or Enter on it does.
struct CommandRow {
  int menu, entry;
  std::string_view text;
  int hotPos;  // 1-based position of the hot letter in the text, 0 for none
  std::string_view help;
  bool needsBulletin;
  void (*run)(Program&);
};

constexpr bool kBulletin = true, kAny = false;

constexpr CommandRow kCommands[] = {
    {1, 0, "File", 1, "Load and Save Files and Default Information", kAny, CmdQuit},
    {1, 1, "Save Current File", 1, "Save Current File to Disk", kBulletin, CmdSaveCurrentFile},
    {1, 2, "Open File", 1, "Open File or Change to a Different File", kAny, CmdOpenFile},
    {1, 3, "Create New File", 1, "Create New File using Default Information", kAny, CmdCreateNewFile},
    {1, 4, "Delete File", 1, "Delete Existing File from Disk", kAny, CmdDeleteFile},
    {1, 5, "Import File", 1, "Make a New File of an ANSI, PCBoard, Pipe, Synchronet, Avatar or Text Screen", kAny,
     CmdImportFile},
    {1, 6, "-", 0, "", kAny, nullptr},
    {1, 7, "Header/Footer Configure", 1, "Configure Header & Footer Color Defaults", kAny, CmdHeaderFooterConfigure},
    {1, 8, "BBS Data Configure", 1, "Configure Wildcat! System and User Codes Defaults for YOUR BBS!", kAny,
     CmdBbsDataConfigure},
    {1, 9, "-", 0, "", kAny, nullptr},
    {1, 10, "Quit", 1, "Quit and Exit Program", kAny, CmdQuit},
    {2, 0, "Edit", 1, "Edit Header, Footer and Text", kAny, nullptr},
    {2, 1, "Header & Footer", 1, "Edit Header, Footer and Text Color and Layouts", kBulletin, CmdHeaderFooter},
    {2, 2, "Bulletin Text", 1, "Edit Text Body of Bulletin", kBulletin, CmdBulletinText},
    {2, 3, "File Info", 1, "Edit File Info for Location, Name and Description", kBulletin, CmdFileInfo},
    {2, 4, "-", 0, "", kAny, nullptr},
    {2, 5, "View Bulletin", 1, "View Bulletin", kBulletin, CmdViewBulletin},
    {2, 6, "Write Bulletin", 1, "Write Bulletin to Disk at Location Specified in File Info", kBulletin,
     CmdWriteBulletin},
    {2, 7, "Export Bulletin", 1, "Export Bulletin for Other BBS Software, the Web or as a Picture", kBulletin,
     CmdExportBulletin},
};

// The menus' table, made of the rows: an entry's command is its row's place
// from 1 (0, the menus' own "no command", runs nothing).
constexpr auto MenuTable() {
  std::array<MenuEntry, std::size(kCommands)> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CommandRow& c = kCommands[i];
    entries[i] = {.menu = c.menu,
                  .entry = c.entry,
                  .text = c.text,
                  .hotPos = c.hotPos,
                  .help = c.help,
                  .command = static_cast<std::int16_t>(i + 1)};
  }
  return entries;
}
constexpr auto kMenuEntries = MenuTable();

bool RequireOpenBulletin(Program& p) {
  if (p.current.IsOpen()) return true;
  WarnNoBulletin(p);
  return false;
}

void DrawTitleBox(Program& p) {
  p.tk.DrawBox({1, 1, 3, 80}, {.style = 1, .border = p.theme.accent, .fill = p.theme.accent});
  const std::string shade(10, static_cast<char>(kLightShade));
  p.tk.PrintAt(shade + " Quirno " + shade, 2, 2, p.theme.normal);
  if (!p.current.IsOpen()) return;
  // The open bulletin, and "*" while it has changes its file lacks.
  std::string name = p.formFile;
  if (name.empty()) name = std::string(record::TrimRight(p.current.BulletinName())) + " (no file yet)";
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
  }
  std::string shown = " " + name + (HasUnsavedChanges(p) ? " * " : " ");
  if (shown.size() > 40) shown = " ~" + shown.substr(shown.size() - 38);
  p.tk.PrintAt(shown, 2, 80 - static_cast<int>(shown.size()), p.theme.normal);
}

constexpr std::string_view kMenuHelpLines[] = {
    "Left, Right       the next menu",
    "Up, Down          the next command in the menu",
    "Enter or F10      run the highlighted command",
    "a letter, Alt+it  run the command with that highlighted letter",
    "Escape            close the menu; on the bar: quit Quirno",
    "Mouse             click a menu, drag down and release on a command;",
    "                  the right button cancels",
    "",
    "In every screen:  F10 leaves and saves, Escape leaves without saving,",
    "                  F1 shows the keys of the place you are in.",
};
constexpr HelpText kMenuHelp{"Menu keys", kMenuHelpLines};

MenuLook MainMenuLook(const Program& p) {
  return {.barRow = kBarRow,
          .helpRow = kHelpRow,
          .errorSound = 1,
          .box = {.style = 1, .border = p.theme.accent, .fill = p.theme.normal, .shadow = 1},
          .notice = {}};
}

// The main screen as the menu will open it goes to the display at once, and
// the cells are put back as they were: what comes next draws over the
// background alone, and the menu draws the same cells again, so no byte is sent twice.
void ShowFirstScreen(Program& p) {
  const auto cells = p.console.Cells();
  DrawTitleBox(p);
  p.pdm.Show(p.tk, kMenuEntries, MenuExitKeys(), MainMenuLook(p), p.menu, p.item);
  p.console.Flush();
  for (int r = 1; r <= Console::kRows; ++r) {
    for (int c = 1; c <= Console::kCols; ++c) {
      p.console.Put(r, c, cells[static_cast<std::size_t>((r - 1) * Console::kCols + (c - 1))]);
    }
  }
}

void DispatchCommand(Program& p, std::int16_t command) {
  if (command == 0) return;
  const auto i = static_cast<std::size_t>(command - 1);
  // A command without its row is a fault of the program, never of a user: it stops here.
  if (i >= std::size(kCommands)) throw std::out_of_range("no row in kCommands for command " + std::to_string(command));
  const CommandRow& row = kCommands[i];
  if (row.run == nullptr) return;
  if (row.needsBulletin && !RequireOpenBulletin(p)) return;
  row.run(p);
}

}  // namespace

void StartUp(Program& p) {
  for (std::string& line : p.messageLines) line.clear();
  p.quit = false;

  p.tk.Start();
  if (p.tk.LastScreenError() != screen_error::kNone) {
    p.quit = true;
    return;
  }
  p.console.SetCursorVisible(false);
  p.theme.accent = Toolkit::MakeAttribute(4, 3);
  p.theme.normal = Toolkit::MakeAttribute(0, 3);
  p.tk.PrintAt(std::string(Console::kRows * Console::kCols, static_cast<char>(kLightShade)), 1, 1,
               Toolkit::MakeAttribute(3, 1));
  p.menu = kFileMenu;
  p.item = 1;
  // Nothing on the first screen comes from disk, and in a directory of many
  // thousand files each reading below takes a while: the screen goes first.
  // Keys typed meanwhile wait until all of it is done.
  ShowFirstScreen(p);
  // Temporary and undo files of an earlier run that was killed: undone or removed before anything is read.
  // The form-file list is read when a command shows it, not here: a large directory would slow every start.
  const StaleFiles stale = p.fs.RemoveStaleTempFiles();
  LoadConfiguration(p);
  for (const std::string& problem : stale.problems)
    Warn(p, {"A save of an earlier run was interrupted:", problem}, true);
  OfferKeptWork(p);
}

std::span<const MenuEntry> MenuEntries() { return kMenuEntries; }

std::span<const KeyPress> MenuExitKeys() {
  static constexpr KeyPress kExitKeys[] = {keys::Ext(Scan::F10), keys::kEnter, keys::Ext(Scan::F1)};
  return kExitKeys;
}

bool Dispatch(Program& p, int menu, int item) {
  for (const MenuEntry& e : kMenuEntries) {
    if (e.menu == menu && e.entry == item) {
      DispatchCommand(p, e.command);
      return true;
    }
  }
  return false;
}

void MainLoop(Program& p) {
  MenuLook look = MainMenuLook(p);
  while (!p.quit) {
    DrawTitleBox(p);
    // Only at the menu, and only with nothing unsaved, is there nothing to
    // lose: a quit from the size message is taken then alone (it cannot ask).
    p.console.SetSafeToQuit(!HasUnsavedChanges(p));
    look.notice = std::exchange(p.helpNotice, {});
    const MenuChoice choice = p.pdm.Choose(p.tk, kMenuEntries, MenuExitKeys(), look, p.menu, p.item);
    p.console.SetSafeToQuit(false);
    p.menu = static_cast<std::int16_t>(choice.menu);
    p.item = static_cast<std::int16_t>(choice.item);
    if (choice.cancelled) {
      p.quit = ConfirmQuit(p);
      continue;
    }
    if (IsKey(choice.scan, Scan::F1)) {
      ShowHelp(p.tk, p.theme, kMenuHelp);
      continue;
    }
    DispatchCommand(p, choice.command);
    SettleKeptWork(p);
  }
}

void RunQuirno(Program& p) {
  // A hang-up or a request to terminate keeps the unsaved changes in NAME.SAV,
  // for as long as the program state lives.
  struct EndingHook {
    Program& p;
    explicit EndingHook(Program& program) : p(program) {
      p.console.SetEndingHook([&program] { return KeepUnsavedWork(program); });
    }
    ~EndingHook() { p.console.SetEndingHook(nullptr); }
  } hook(p);
  StartUp(p);
  MainLoop(p);
  // No file stays open between commands, so there is nothing to close. The
  // screen stays as it is; the console puts the shell's prompt on a line below it.
  p.console.SetCursorPos(Console::kRows, 1);
  p.console.SetCursorVisible(true);
  p.console.Flush();
}

}  // namespace quirno
