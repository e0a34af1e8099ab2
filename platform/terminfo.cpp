#include "platform/terminfo.h"

// term.h defines a macro for every capability name; it stays in this file.
#include <term.h>

namespace quirno {
namespace {

// Delays ($<5>) matter only for hardware terminals at low speed; drop them.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = p + 2;
      while (*close && *close != '>') ++close;
      if (*close == '>') {
        p = close;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Str(const char* name) {
  char* v = tigetstr(const_cast<char*>(name));
  if (v == nullptr || v == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(v);
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

// Bracketed paste: ncurses describes it in the extended capabilities BE and BD
// of the xterm-like entries. Older entries of terminals that have had it for
// years (screen, rxvt, PuTTY, VTE, Konsole) lack them, so the family counts
// too. Elsewhere (the Linux console, real VTs) it stays off, and a paste
// arrives as typing.
void BracketedPaste(const std::string& term, TermCaps& c) {
  c.paste_on = Str("BE");
  c.paste_off = Str("BD");
  if (c.paste_on.empty()) {
    static constexpr const char* kFamilies[] = {"xterm", "rxvt", "screen", "tmux", "putty", "vte", "gnome", "konsole"};
    for (const char* f : kFamilies) {
      if (term.rfind(f, 0) == 0) c.paste_on = "\x1b[?2004h";
    }
  }
  if (!c.paste_on.empty() && c.paste_off.empty()) c.paste_off = "\x1b[?2004l";
}

// The clipboard: ncurses describes OSC 52 as the extended capability Ms. The
// terminals known to take it whose entries lack it count too; elsewhere
// nothing is sent, since a terminal that does not know the string may show it.
void Clipboard(const std::string& term, TermCaps& c) {
  c.clipboard = Str("Ms");
  if (!c.clipboard.empty()) return;
  static constexpr const char* kFamilies[] = {"xterm", "tmux", "kitty", "foot", "wezterm", "iterm2", "iTerm2"};
  for (const char* f : kFamilies) {
    if (term.rfind(f, 0) == 0) c.clipboard = "\x1b]52;%p1%s;%p2%s\x07";
  }
}

}  // namespace

bool LoadTermCaps(const std::string& term, const std::string& colorterm, TermCaps& caps, std::string& error) {
  // Nearly every terminal emulator understands xterm-256color, which every
  // Debian has, so that is the way out of an unset or unknown type.
  constexpr const char* kWayOut = "\ntry TERM=xterm-256color";
  if (term.empty()) {
    error = std::string("TERM is not set, so the terminal type is unknown") + kWayOut;
    return false;
  }
  int err = 0;
  if (setupterm(const_cast<char*>(term.c_str()), -1, &err) != 0) {
    error = err == 0 ? "terminal type '" + term + "' is not in the terminfo database" + kWayOut
                     : "the terminfo database cannot be read for terminal type '" + term + "'";
    return false;
  }
  TermCaps c;
  c.name = term;
  c.auto_margins = Flag("am");
  c.eat_newline = Flag("xenl");
  c.mouse = !Str("kmous").empty();
  c.cup = Str("cup");
  c.hpa = Str("hpa");
  c.cuf = Str("cuf");
  c.cub = Str("cub");
  c.cuu = Str("cuu");
  c.cud = Str("cud");
  c.rep = Str("rep");
  c.setaf = Str("setaf");
  c.setab = Str("setab");
  c.setf = Str("setf");
  c.setb = Str("setb");
  c.cursor_style = Str("Ss");
  c.cursor_style_reset = Str("Se");
  c.cr = Str("cr");
  c.cuf1 = Str("cuf1");
  c.cub1 = Str("cub1");
  c.cuu1 = Str("cuu1");
  c.cud1 = Str("cud1");
  c.clear = Str("clear");
  c.sgr0 = Str("sgr0");
  c.bold = Str("bold");
  c.blink = Str("blink");
  c.rev = Str("rev");
  c.smul = Str("smul");
  c.civis = Str("civis");
  c.cnorm = Str("cnorm");
  c.cvvis = Str("cvvis");
  c.bel = Str("bel");
  c.rmam = Str("rmam");
  c.smam = Str("smam");
  c.sc = Str("sc");
  c.rc = Str("rc");
  c.ich = Str("ich");
  c.ich1 = Str("ich1");
  c.dch = Str("dch");
  c.dch1 = Str("dch1");
  BracketedPaste(term, c);
  Clipboard(term, c);
  const int colors = tigetnum(const_cast<char*>("colors"));
  const bool hardcopy = Flag("hc") || Flag("gn");
  del_curterm(cur_term);

  if (hardcopy || c.cup.empty()) {
    error = "terminal type '" + term + "' cannot move the cursor to a given place";
    return false;
  }
  const bool ansi = !c.setaf.empty() && !c.setab.empty();
  const bool pc_order = !c.setf.empty() && !c.setb.empty();
  if (colors < 8 || (!ansi && !pc_order)) {
    c.colors = ColorMode::kMonochrome;
  } else if (colorterm == "truecolor" || colorterm == "24bit") {
    c.colors = ColorMode::kTrueColor;
  } else if (colors >= 16 && ansi) {
    c.colors = ColorMode::kSixteen;
  } else {
    c.colors = ColorMode::kEight;
  }
  caps = std::move(c);
  return true;
}

std::string ExpandCap(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s ? std::string(s) : std::string();
}

std::string ExpandCap(const std::string& cap, const std::string& p1, const std::string& p2) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1.c_str(), p2.c_str());
  return s ? std::string(s) : std::string();
}

}  // namespace quirno
