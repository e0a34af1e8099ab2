// Start-up, the main loop and its command dispatch.
#include "core/quirno.h"

#include <string>

#include "core/bulletin_commands.h"
#include "core/bulletin_text.h"
#include "core/config_file.h"
#include "core/file_commands.h"
#include "core/file_info.h"
#include "core/messages.h"

namespace quirno {
namespace {

constexpr int kFileMenu = 1;  // every other menu number counts as Edit
constexpr int kBarRow = 4, kHelpRow = 24;
constexpr int kQuitRow = 10, kQuitColumn = 1;
constexpr unsigned char kLightShade = 176;

struct MenuEntry {
  int menu, entry;
  const char* text;
  int hotPos;
  const char* help;
};

constexpr MenuEntry kMenuEntries[] = {
    {1, 0, "File", 1, "Load and Save Files and Default Information"},
    {1, 1, "Save Current File", 1, "Save Current File to Disk"},
    {1, 2, "Open File", 1, "Open File or Change to a Different File"},
    {1, 3, "Create New File", 1, "Create New File using Default Information"},
    {1, 4, "Delete File", 1, "Delete Existing File from Disk"},
    {1, 5, "-", 0, ""},
    {1, 6, "Header/Footer Configure", 1, "Configure Header & Footer Color Defaults"},
    {1, 7, "BBS Data Configure", 1, "Configure Wildcat! System and User Codes Defaults for YOUR BBS!"},
    {1, 8, "-", 0, ""},
    {1, 9, "Quit", 1, "Quit and Exit Program"},
    {2, 0, "Edit", 1, "Edit Header, Footer and Text"},
    {2, 1, "Header & Footer", 1, "Edit Header, Footer and Text Color and Layouts"},
    {2, 2, "Bulletin Text", 1, "Edit Text Body of Bulletin"},
    {2, 3, "File Info", 1, "Edit File Info for Location, Name and Description"},
    {2, 4, "-", 0, ""},
    {2, 5, "View Bulletin", 1, "View Bulletin"},
    {2, 6, "Write Bulletin", 1, "Write Bulletin to Disk at Location Specified in File Info"},
};

void BuildMenuTables(MenuTables& t) {
  t = MenuTables{};
  for (const MenuEntry& e : kMenuEntries) {
    const auto m = static_cast<std::size_t>(e.menu), i = static_cast<std::size_t>(e.entry);
    t.text[m][i] = e.text;
    t.help[m][i] = e.help;
    t.hotPos[m][i] = static_cast<std::int16_t>(e.hotPos);
  }
  t.exitKeys = {std::string("\0\x44", 2), "\r"};  // F10, Enter
}

// Edit commands and Save Current File need a bulletin to work on.
bool RequireOpenBulletin(Program& p) {
  if (p.current.IsOpen()) return true;
  WarnNoBulletin(p);
  return false;
}

void DrawTitleBox(Program& p) {
  ScreenContext& ctx = p.ctx;
  ctx.SetRect(1, 1, 3, 80);
  ctx.boxStyle = 1;
  ctx.borderAttr = p.theme.accent;
  ctx.textAttr = p.theme.accent;
  ctx.shadowAttr = 0;
  p.tk.DrawBox(ctx);
  const std::string shade(10, static_cast<char>(kLightShade));
  p.tk.PrintAt(shade + " Quirno " + shade, 2, 2, p.theme.normal);
}

}  // namespace

void StartUp(Program& p) {
  BuildMenuTables(p.menus);
  for (std::string& line : p.messageLines) line.clear();
  p.quit = false;

  p.tk.InitScreenContext(p.ctx);
  if (p.tk.LastScreenError() != screen_error::kNone) {
    p.quit = true;
    return;
  }
  p.console.SetCursorVisible(false);
  p.theme.accent = Toolkit::MakeAttribute(4, 3);
  p.theme.normal = Toolkit::MakeAttribute(0, 3);
  LoadFileList(p);
  LoadConfiguration(p);
  p.tk.PrintAt(std::string(Console::kRows * Console::kCols, static_cast<char>(kLightShade)), 1, 1,
               Toolkit::MakeAttribute(3, 1));
  p.menu = kFileMenu;
  p.item = 1;
}

void Dispatch(Program& p, int menu, int item) {
  if (menu == kFileMenu) {
    switch (item) {
      case 1:
        if (RequireOpenBulletin(p)) CmdSaveCurrentFile(p);
        return;
      case 2: CmdOpenFile(p); return;
      case 3: CmdCreateNewFile(p); return;
      case 4: CmdDeleteFile(p); return;
      case 6: CmdHeaderFooterConfigure(p); return;
      case 7: CmdBbsDataConfigure(p); return;
      default: p.quit = true; return;  // Quit, and F10 on the title
    }
  }
  if (item == 0 || !RequireOpenBulletin(p)) return;
  switch (item) {
    case 1:
      CmdHeaderFooter(p);
      return;
    case 2: CmdBulletinText(p); return;
    case 3:
      FileInfoDialog(p);
      LoadFileList(p);
      return;
    case 5: CmdViewBulletin(p); return;
    case 6: CmdWriteBulletin(p); return;
    default: return;
  }
}

void MainLoop(Program& p) {
  ScreenContext& ctx = p.ctx;
  while (!p.quit) {
    DrawTitleBox(p);
    ctx.mode = 0;
    ctx.top = kBarRow;
    ctx.helpRow = kHelpRow;
    ctx.errorSound = 1;
    ctx.textAttr = p.theme.normal;
    ctx.shadowAttr = 1;
    ctx.menu = p.menu;
    ctx.item = p.item;
    p.pdm.PullDownMenu(p.tk, ctx, p.menus);
    p.menu = ctx.menu;
    p.item = ctx.item;
    if (ctx.scanCode == 1) {
      p.quit = true;
      break;
    }
    Dispatch(p, p.menu, p.item);
  }
}

void RunQuirno(Program& p) {
  StartUp(p);
  MainLoop(p);
  // No file stays open between commands, so there is nothing to close. The
  // screen stays as it is; the shell's prompt comes up on row 10.
  p.console.SetCursorPos(kQuitRow, kQuitColumn);
  p.console.SetCursorVisible(true);
  p.console.Flush();
}

}  // namespace quirno
