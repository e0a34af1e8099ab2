// What a dialog covers, kept so that closing it puts the screen back exactly.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"
#include "toolkit/screen_context.h"
#include "toolkit/toolkit.h"

namespace quirno {

class KeptScreen {
 public:
  // Saves the context's rectangle (and shadow) into a new saved region with
  // tag 1. When no region can be saved the dialog must still close cleanly,
  // so a copy of the whole grid is kept instead.
  KeptScreen(Toolkit& tk, ScreenContext& ctx);
  KeptScreen(const KeptScreen&) = delete;
  KeptScreen& operator=(const KeptScreen&) = delete;

  // Draws it back and releases the region; the context's rectangle is left
  // at the whole screen and its saveHandle at none.
  void Restore(ScreenContext& ctx);

 private:
  Toolkit& tk_;
  std::int16_t handle_;
  std::array<Cell, Console::kRows * Console::kCols> copy_{};
};

}  // namespace quirno
