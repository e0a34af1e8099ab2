// A PC text attribute read as its colours: the one place the attribute byte
// is taken apart. Bits 0-3 hold the foreground (0-15), bits 4-6 the
// background (0-7), bit 7 blink. A board's colour code (@BF@) and the colour
// picker number the background 0-15, 8-15 being 0-7 blinking: that is the
// same byte.
#pragma once

#include <array>
#include <cstdint>

namespace quirno {

class ColorPair {
 public:
  constexpr ColorPair() = default;  // attribute 0: black on black
  // `background` 0-15 as a colour code writes it: 8-15 blink.
  constexpr ColorPair(int foreground, int background)
      : attr_(static_cast<std::uint8_t>((foreground & 15) | (background & 15) << 4)) {}
  static constexpr ColorPair FromAttribute(std::uint8_t attr) { return ColorPair(attr & 15, attr >> 4); }

  constexpr int Foreground() const { return attr_ & 15; }
  constexpr int Background() const { return (attr_ >> 4) & 7; }  // the colour shown
  constexpr bool Blink() const { return (attr_ & 0x80) != 0; }
  constexpr int CodedBackground() const { return attr_ >> 4; }  // 0-15, as a colour code writes it
  constexpr std::uint8_t Attribute() const { return attr_; }    // the board attribute byte

  // The same colours without blink, as the editor and a screen show a blinking background.
  constexpr ColorPair Steady() const { return ColorPair(Foreground(), Background()); }
  constexpr ColorPair WithForeground(int foreground) const { return ColorPair(foreground, CodedBackground()); }
  // Another background 0-7, blink kept.
  constexpr ColorPair WithBackground(int background) const {
    return ColorPair(Foreground(), (background & 7) | (Blink() ? 8 : 0));
  }

  friend constexpr bool operator==(ColorPair, ColorPair) = default;

 private:
  std::uint8_t attr_ = 0;
};

// The ANSI (SGR 30-37 and 40-47) number of a PC colour 0-7: the PC numbers
// blue 1 and red 4, ANSI the other way round.
inline constexpr std::array<int, 8> kAnsiOrder{0, 4, 2, 6, 1, 5, 3, 7};
constexpr int AnsiColorOf(int pc) { return kAnsiOrder[static_cast<std::size_t>(pc & 7)]; }

}  // namespace quirno
