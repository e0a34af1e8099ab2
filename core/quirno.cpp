// Start-up, the main loop and its command dispatch.
#include "core/quirno.h"

#include <span>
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

// What a menu entry does; the main loop dispatches on it, never on a position.
enum class Command : std::int16_t {
  None,
  SaveCurrentFile,
  OpenFile,
  CreateNewFile,
  DeleteFile,
  ImportFile,
  HeaderFooterConfigure,
  BbsDataConfigure,
  Quit,
  HeaderFooter,
  BulletinText,
  FileInfo,
  ViewBulletin,
  WriteBulletin,
  ExportBulletin,
};

// A row of the menu table.
constexpr MenuEntry Item(int menu, int entry, std::string_view text, int hotPos, std::string_view help,
                         Command command) {
  return {.menu = menu,
          .entry = entry,
          .text = text,
          .hotPos = hotPos,
          .help = help,
          .command = static_cast<std::int16_t>(command)};
}

// A title's command is what F10 or Enter on it does.
constexpr MenuEntry kMenuEntries[] = {
    Item(1, 0, "File", 1, "Load and Save Files and Default Information", Command::Quit),
    Item(1, 1, "Save Current File", 1, "Save Current File to Disk", Command::SaveCurrentFile),
    Item(1, 2, "Open File", 1, "Open File or Change to a Different File", Command::OpenFile),
    Item(1, 3, "Create New File", 1, "Create New File using Default Information", Command::CreateNewFile),
    Item(1, 4, "Delete File", 1, "Delete Existing File from Disk", Command::DeleteFile),
    Item(1, 5, "Import File", 1, "Make a New File of an ANSI, PCBoard, Pipe, Synchronet, Avatar or Text Screen",
         Command::ImportFile),
    Item(1, 6, "-", 0, "", Command::None),
    Item(1, 7, "Header/Footer Configure", 1, "Configure Header & Footer Color Defaults",
         Command::HeaderFooterConfigure),
    Item(1, 8, "BBS Data Configure", 1, "Configure Wildcat! System and User Codes Defaults for YOUR BBS!",
         Command::BbsDataConfigure),
    Item(1, 9, "-", 0, "", Command::None),
    Item(1, 10, "Quit", 1, "Quit and Exit Program", Command::Quit),
    Item(2, 0, "Edit", 1, "Edit Header, Footer and Text", Command::None),
    Item(2, 1, "Header & Footer", 1, "Edit Header, Footer and Text Color and Layouts", Command::HeaderFooter),
    Item(2, 2, "Bulletin Text", 1, "Edit Text Body of Bulletin", Command::BulletinText),
    Item(2, 3, "File Info", 1, "Edit File Info for Location, Name and Description", Command::FileInfo),
    Item(2, 4, "-", 0, "", Command::None),
    Item(2, 5, "View Bulletin", 1, "View Bulletin", Command::ViewBulletin),
    Item(2, 6, "Write Bulletin", 1, "Write Bulletin to Disk at Location Specified in File Info",
         Command::WriteBulletin),
    Item(2, 7, "Export Bulletin", 1, "Export Bulletin for Other BBS Software, the Web or as a Picture",
         Command::ExportBulletin),
};

// Edit commands and Save Current File need a bulletin to work on.
bool NeedsBulletin(Command c) {
  switch (c) {
    case Command::SaveCurrentFile:
    case Command::HeaderFooter:
    case Command::BulletinText:
    case Command::FileInfo:
    case Command::ViewBulletin:
    case Command::WriteBulletin:
    case Command::ExportBulletin:
      return true;
    default:
      return false;
  }
}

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

void Run(Program& p, Command c) {
  switch (c) {
    case Command::None:
      return;
    case Command::SaveCurrentFile:
      CmdSaveCurrentFile(p);
      return;
    case Command::OpenFile:
      CmdOpenFile(p);
      return;
    case Command::CreateNewFile:
      CmdCreateNewFile(p);
      return;
    case Command::DeleteFile:
      CmdDeleteFile(p);
      return;
    case Command::ImportFile:
      CmdImportFile(p);
      return;
    case Command::HeaderFooterConfigure:
      CmdHeaderFooterConfigure(p);
      return;
    case Command::BbsDataConfigure:
      CmdBbsDataConfigure(p);
      return;
    case Command::Quit:
      p.quit = ConfirmQuit(p);
      return;
    case Command::HeaderFooter:
      CmdHeaderFooter(p);
      return;
    case Command::BulletinText:
      CmdBulletinText(p);
      return;
    case Command::FileInfo:
      FileInfoDialog(p);
      LoadFileList(p);
      return;
    case Command::ViewBulletin:
      CmdViewBulletin(p);
      return;
    case Command::WriteBulletin:
      CmdWriteBulletin(p);
      return;
    case Command::ExportBulletin:
      CmdExportBulletin(p);
      return;
  }
}

void DispatchCommand(Program& p, std::int16_t command) {
  const auto c = static_cast<Command>(command);
  if (NeedsBulletin(c) && !RequireOpenBulletin(p)) return;
  Run(p, c);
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

void Dispatch(Program& p, int menu, int item) {
  for (const MenuEntry& e : kMenuEntries) {
    if (e.menu == menu && e.entry == item) {
      DispatchCommand(p, e.command);
      return;
    }
  }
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
    p.menu = choice.menu;
    p.item = choice.item;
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
