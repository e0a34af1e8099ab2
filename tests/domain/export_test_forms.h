// Small bulletins for the export tests: every box family, the three switches,
// blinking and bright backgrounds, all sixteen foregrounds, sample codes, lines
// that wrap, an empty body and fifty lines.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"

namespace quirno::test {

struct ExportForm {
  std::string name;  // a test name
  BulletinForm form;
};
// Failures name the form, not its 4188 bytes.
inline void PrintTo(const ExportForm& f, std::ostream* os) { *os << f.name; }

inline BulletinForm BaseExportForm(std::vector<std::string> body, std::int16_t flags) {
  BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
  f.SetBulletinName("NEWS");
  f.SetBulletinDescription("News & notes <today>");
  f.SetLineCount(static_cast<std::int16_t>(body.size()));
  for (std::size_t i = 0; i < body.size(); ++i) f.SetBodyLine(static_cast<int>(i) + 1, body[i]);
  f.SetScreenFlags(flags);
  return f;
}

// The bytes ANSI.SYS, SyncTERM or a VT-style terminal acts on instead of
// showing a glyph: dropped (NUL, DEL), answered (ENQ), rung (BEL), cursor and
// screen controls, character-set shifts, XON/XOFF, sequence cancels and ESC.
inline bool TerminalsActOn(unsigned char c) {
  for (const int b : {0, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 24, 26, 27, 127}) {
    if (c == b) return true;
  }
  return false;
}

inline std::string Glyph(int code, int n = 1) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(code));
}

inline std::vector<ExportForm> ExportForms() {
  std::vector<ExportForm> forms;
  auto add = [&](std::string name, BulletinForm f) { forms.push_back({std::move(name), f}); };

  add("DoubleBoxClearAndPause", BaseExportForm({"Hello @USER@!", "  from @SYSOP@ at @BBS@"}, 3));

  BulletinForm single = BaseExportForm({"Single box, title left"}, 0);
  single.SetBoxType(1);
  single.SetTextPosition(0);
  add("SingleBoxNoSwitches", single);

  BulletinForm mixed3 = BaseExportForm({"Double across, single down"}, 4);
  mixed3.SetBoxType(3);
  mixed3.SetTextPosition(2);
  add("MixedBoxAbortable", mixed3);

  BulletinForm mixed4 = BaseExportForm({"Single across, double down"}, 7);
  mixed4.SetBoxType(4);
  mixed4.SetBoxColor(11);
  mixed4.SetBoxBackground(5);
  add("OtherMixedBoxAllSwitches", mixed4);

  BulletinForm blank = BaseExportForm({"No box lines"}, 1);
  blank.SetBoxType(0);
  blank.SetBoxBackground(2);
  add("BlankBoxClearOnly", blank);

  BulletinForm character = BaseExportForm({"Drawn with one character"}, 2);
  character.SetBoxType(177);
  character.SetHeaderFillChar(219);
  character.SetHeaderFillColor(13);
  character.SetFooterFillChar(176);
  add("CharacterBoxPauseOnly", character);

  BulletinForm blinking = BaseExportForm({"Blinking on yellow", "@9E@blue blinks@C1@ red too@07@ plain"}, 0);
  blinking.SetBoxBackground(9);
  blinking.SetHeaderTextBackground(12);
  blinking.SetHeaderFillBackground(8);
  blinking.SetBodyTextColor(15);
  blinking.SetBodyTextBackground(14);
  blinking.SetFooterFillBackground(15);
  add("BlinkAndBrightBackgrounds", blinking);

  // Body lines hold 78 characters: eight colours a line.
  std::vector<std::string> colours(5);
  for (int c = 0; c < 16; ++c) {
    const char digit = "0123456789ABCDEF"[c];
    colours[static_cast<std::size_t>(c / 8)] += std::string("@0") + digit + "@" + Glyph(219) + "x";
    colours[static_cast<std::size_t>(2 + c / 8)] +=
        std::string("@") + "89ABCDEF"[(c + 3) % 8] + digit + "@" + static_cast<char>('A' + c);
    if (c < 8) colours[4] += std::string("@") + digit + "7@" + "  ";
  }
  add("AllForegrounds", BaseExportForm(colours, 3));

  add("EmptyBody", BaseExportForm({}, 3));

  std::vector<std::string> fifty;
  for (int i = 1; i <= 50; ++i) {
    fifty.push_back("@" + std::string(1, "01234567"[i % 8]) + std::string(1, "9ABCDEF7"[i % 8]) + "@Line " +
                    std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 40), '=') + "|");
  }
  add("FiftyLines", BaseExportForm(fifty, 3));

  add("LinesThatWrap", BaseExportForm({std::string(60, 'a') + "@1F@ @NODExxx@",  // 91 shown: wraps
                                       "@USER@" + std::string(68, 'b'),          // exactly 80
                                       "", std::string(78, 'c')},
                                      0));

  add("PipesAndCodes",
      BaseExportForm({"a|b || |12 |UN |PI end|", "x@VER@y @NODE@ @FOO@ @user@ @@ z", "pause@PAUSE@here", "Hi @USER"},
                     6));
  return forms;
}

}  // namespace quirno::test
