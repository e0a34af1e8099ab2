// What a window covers, kept while it is open and put back when it closes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"
#include "toolkit/toolkit.h"

namespace quirno {

class ScreenSave {
 public:
  // What to do when no saved region can be had (memory runs out).
  enum class Fallback {
    kNone,      // saved() is false: the caller opens nothing
    kCopyGrid,  // keep a copy of the whole grid, so a dialog still closes cleanly
  };

  // Saves `area` (with the shadow a box with `shadowAttr` casts) into a saved region with tag 1.
  ScreenSave(Toolkit& tk, Rect area, int shadowAttr = 0, Fallback fallback = Fallback::kNone);
  ScreenSave(const ScreenSave&) = delete;
  ScreenSave& operator=(const ScreenSave&) = delete;
  // Puts the area back, except while an exception unwinds the stack: then the
  // screen is left as it is (a scripted test stopping a dialog half-way reads it).
  ~ScreenSave();

  // False only with Fallback::kNone when nothing could be saved.
  bool saved() const { return handle_ >= 0 || copied_; }
  // Draws the area back and releases its region; later calls do nothing.
  void Restore();

 private:
  Toolkit& tk_;
  std::int16_t handle_ = -1;
  bool copied_ = false;
  int exceptions_ = 0;  // uncaught exceptions when it was made
  std::array<Cell, Console::kRows * Console::kCols> copy_{};
};

}  // namespace quirno
