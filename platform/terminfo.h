// What a terminal type can do, read once from the terminfo database.
#pragma once

#include <string>

namespace quirno {

enum class ColorMode {
  kMonochrome,  // no colours: bold, reverse and underline only
  kEight,       // eight colours, bright foregrounds shown bold
  kSixteen,     // the sixteen ANSI colours
  kTrueColor,   // 24-bit colour: the exact VGA palette
};

// Capability strings in terminfo syntax, padding removed; empty when the terminal lacks them.
struct TermCaps {
  std::string name;
  ColorMode colors = ColorMode::kMonochrome;
  bool auto_margins = false;  // am: writing the last column wraps
  bool eat_newline = false;   // xenl: ... but only with the next character
  bool mouse = false;         // the terminal reports the mouse
  // with parameters
  std::string cup, hpa, cuf, cub, cuu, cud, rep, setaf, setab, setf, setb, cursor_style;
  // without
  std::string cr, cuf1, cub1, cuu1, cud1, clear, sgr0, bold, blink, rev, smul;
  std::string civis, cnorm, cvvis, cursor_style_reset, bel, rmam, smam;
  std::string sc, rc;                // save and restore the cursor
  std::string ich, ich1, dch, dch1;  // insert and delete characters, shifting the rest of the line
  // Bracketed paste on and off (ESC [ ? 2004 h / l); empty where the terminal has none.
  std::string paste_on, paste_off;
  // Setting the clipboard (OSC 52), terminfo's Ms with the selection and the
  // base64 text as its two parameters; empty where the terminal takes none.
  std::string clipboard;
};

// Reads the facts for terminal type `term`; `colorterm` is the COLORTERM value
// ("truecolor" or "24bit" select 24-bit colour). False with a reason when the
// type is unknown or cannot address the cursor.
bool LoadTermCaps(const std::string& term, const std::string& colorterm, TermCaps& caps, std::string& error);

// A capability with up to two parameters filled in.
std::string ExpandCap(const std::string& cap, int p1 = 0, int p2 = 0);
// The same with two text parameters.
std::string ExpandCap(const std::string& cap, const std::string& p1, const std::string& p2);

}  // namespace quirno
