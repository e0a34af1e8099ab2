// Start-up and the main loop.
#pragma once

#include <span>
#include <string>

#include "core/program.h"

namespace quirno {

void StartUp(Program& p);
// Runs the menu and dispatches commands until the user quits.
void MainLoop(Program& p);
// The menu table and the keys that end the menu besides a choice, as the main loop hands them to the menus.
std::span<const MenuEntry> MenuEntries();
std::span<const KeyPress> MenuExitKeys();
// Runs the command that menu entry (menu, item) carries, as the main loop does;
// false when the menus have no such entry.
bool Dispatch(Program& p, int menu, int item);
// The whole run: start-up, main loop, quit.
void RunQuirno(Program& p);

}  // namespace quirno
