// A Wildcat! display file in PCBoard, Mystic or Synchronet codes.
#include "domain/export/board_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "domain/callers_view.h"
#include "domain/program_config.h"
#include "platform/terminal_codes.h"
#include "platform/text.h"

namespace quirno {
namespace {

// Each Wildcat! code and its equivalent on PCBoard and in Mystic's pipe codes;
// empty where the target has none. Synchronet reads the Wildcat! codes under
// their own names, all but the two it lacks.
// Synchronet's are the words its atcode() lists (src/sbbs3/atcodes.cpp): it
// has no STOP or NOSTOP, no MLEVEL, and reads NODE followed by digits only;
// an @-code it does not list shows as written.
struct CodeRow {
  std::string_view wildcat, pcboard, pipe;
  bool synchronet = true;
};

constexpr CodeRow kCodes[] = {
    {"CLS", "@CLS@", "|CL"},
    {"NOPAUSE", "@POFF@", "|PO"},
    {"STOP", "@QON@", "", false},
    {"NOSTOP", "@QOFF@", "|AO", false},
    // PCBoard's own @PAUSE@ goes on by itself after ten seconds; @MORE@ waits.
    {"PAUSE", "@MORE@", "|PA"},
    {"VER", "", "|VR"},
    {"BBS", "@BOARDNAME@", "|BN"},
    {"SYSOP", "", "|SN"},
    {"NODE", "@NODE@", "|ND"},
    {"TIME", "@SYSTIME@", "|TI"},
    {"DATE", "@SYSDATE@", "|DA"},
    {"TMSG", "", ""},
    {"TUSER", "", ""},
    {"TFILE", "", ""},
    {"TCALLS", "@NUMCALLS@", "|TC"},
    {"PREVON", "@LASTCALLERNODE@", ""},
    {"LASTCALL", "", ""},
    {"NODExxx", "", "", false},
    {"USER", "@USER@", "|UN"},
    {"FIRST", "@FIRST@", ""},
    {"PHONE", "@HOMEPHONE@", "|UP"},
    {"FROM", "@CITY@", "|UC"},
    {"CPU", "", ""},
    {"BDATE", "", "|BI"},
    {"CALLS", "@NUMTIMESON@", "|CS"},
    {"MEMO", "", ""},
    {"SEC", "@SECURITY@", "|SL"},
    {"SINCE", "", "|FO"},
    {"TIMEON", "@TIMEUSED@", "|TO"},
    {"LEFT", "@TIMELEFT@", "|TL"},
    {"LASTON", "@LASTDATEON@", "|LO"},
    {"UPK", "", "|FK"},
    {"UPS", "@UPFILES@", "|FU"},
    {"DOWNK", "", "|DK"},
    {"DOWNS", "@DLFILES@", "|DL"},
    {"LASTNEW", "", ""},
    {"MAXDL", "", "|SX"},
    {"MAXDK", "@KBLIMIT@", "|SK"},
    {"CONF", "@CONFNAME@", "|MB"},
    {"MLEVEL", "", "", false},
    {"EXDATE", "@EXPDATE@", ""},
    {"MEMO1", "", ""},
    {"MEMO2", "", ""},
};

// Board codes that read as a Wildcat! code but are never written.
struct Synonym {
  BoardCodes board;
  std::string_view code, wildcat;
};
constexpr Synonym kSynonyms[] = {
    {BoardCodes::kPcBoard, "@PAUSE@", "PAUSE"},      {BoardCodes::kSynchronet, "@ALIAS@", "USER"},
    {BoardCodes::kSynchronet, "@LOCATION@", "FROM"}, {BoardCodes::kSynchronet, "@SYSTIME@", "TIME"},
    {BoardCodes::kSynchronet, "@SYSDATE@", "DATE"},
};

std::string Equivalent(std::string_view word, BoardCodes target) {
  for (const CodeRow& row : kCodes) {
    if (row.wildcat != word) continue;
    switch (target) {
      case BoardCodes::kPcBoard:
        return std::string(row.pcboard);
      case BoardCodes::kPipe:
        return std::string(row.pipe);
      case BoardCodes::kSynchronet:
        return row.synchronet ? "@" + std::string(word) + "@" : std::string();
    }
  }
  return {};
}

// Letters, digits and "#", as the code words are: anything else between two
// at signs is text the board shows nothing of, and no code to name.
bool ReadsAsCodeWord(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '#') return false;
  }
  return true;
}

// n: 0-31.
std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Foreground 0-15 and background 0-15 as the board codes them; a background of
// 8-15 blinks on 0-7 everywhere, as on the Wildcat! board.
std::string ColorCode(int foreground, int background, BoardCodes target) {
  switch (target) {
    case BoardCodes::kPcBoard: {
      // @X00 saves the colour and @XFF brings the saved one back: black on
      // black is written blinking, which shows the same.
      constexpr char kHex[] = "0123456789ABCDEF";
      if (background == 0 && foreground == 0) return "@X80";
      if (background == 15 && foreground == 15) return "@X7F";
      return std::string{'@', 'X', kHex[background], kHex[foreground]};
    }
    case BoardCodes::kPipe:
      // |00-|15 foreground; |16-|23 background, |24-|31 the same blinking.
      return "|" + TwoDigits(foreground) + "|" + TwoDigits(16 + background);
    case BoardCodes::kSynchronet: {
      // Background digits add to the background, so start from normal (light grey on black).
      constexpr char kLetter[] = "KBGCRMYW";  // PC colour order
      constexpr char kDigit[] = "04261537";   // Synchronet numbers backgrounds in ANSI order
      std::string s = "\x01N";
      if (background & 7) s += {'\x01', kDigit[background & 7]};
      if ((foreground & 7) != 7) s += {'\x01', kLetter[foreground & 7]};
      if (foreground & 8) s += "\x01H";
      if (background & 8) s += "\x01I";
      return s;
    }
  }
  return {};
}

bool Alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A "|" of the text that the board would read as the start of a code (before
// two letters or digits, or before another "|") is written as Mystic's "|PI".
std::string EscapeLiteralPipes(const std::string& out, const std::vector<bool>& literal) {
  std::string escaped;
  escaped.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool opensCode =
        i + 1 < out.size() && (out[i + 1] == '|' || (i + 2 < out.size() && Alnum(out[i + 1]) && Alnum(out[i + 2])));
    escaped += literal[i] && opensCode ? std::string("|PI") : std::string(1, out[i]);
  }
  return escaped;
}

}  // namespace

Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target) {
  return TranslateDisplayFile(displayFile, target, ProgramConfig::Defaults());
}

Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target, const ProgramConfig& samples) {
  Exported result;
  std::string out;
  std::vector<bool> literalPipe;  // per byte of out
  ColorPair color(7, 0);          // the colour in force, as the caller's view sets it
  int shown = 0;                  // the characters the line shows so far, with the sample values
  bool pauseOff = false;          // a @NOPAUSE@ was written
  auto note = [&](std::string text) {
    if (std::find(result.notes.begin(), result.notes.end(), text) == result.notes.end()) {
      result.notes.push_back(std::move(text));
    }
  };
  auto code = [&](std::string_view s) {
    out += s;
    literalPipe.resize(out.size(), false);
  };
  auto text = [&](std::string_view s) {
    for (const char raw : s) {
      const char c = static_cast<char>(LookAlikeOf(static_cast<std::uint8_t>(raw)));
      ++shown;
      if (target == BoardCodes::kSynchronet && c == '\x01') {
        code(
            "\x01"
            "A");  // Synchronet's own way to show a Ctrl-A
        continue;
      }
      // Synchronet turns "`[" and "\xA3[" (u acute, then "[") into ESC [: the
      // colour in force, set again between them, keeps them apart and shows nothing.
      if (target == BoardCodes::kSynchronet && c == '[' && !out.empty() &&
          (out.back() == '`' || out.back() == '\xA3')) {
        code(ColorCode(color.Foreground(), color.CodedBackground(), target));
      }
      out += c;
      literalPipe.push_back(target == BoardCodes::kPipe && c == '|');
    }
  };
  auto leaveOut = [&](std::string_view word) {
    const std::string written = "@" + std::string(word) + "@";
    // A word Wildcat! does not know shows nothing there: the board may know it, but must not act on it.
    std::vector<std::string>& list = IsCodeWord(word) ? result.leftOut : result.nothingOnWildcat;
    if (std::find(list.begin(), list.end(), written) == list.end()) list.push_back(written);
  };

  // A row filled to column 80 ends by wrapping, as in the .ANS: a CR LF after
  // it would give terminals that wrap at once an empty row more than those
  // that hold the wrap back. The next line then shows at least one cell, so
  // that a held-back wrap is taken before its own line end.
  const std::vector<std::string_view> lines = PreviewLines(displayFile);
  bool afterFullRow = false;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const int width = ShownWidth(line, samples);
    if (afterFullRow && width == 0) {
      // A blank where the caller's view leaves the cell as the screen was cleared.
      const bool plain = color == ColorPair(7, 0);
      if (!plain) code(ColorCode(7, 0, target));
      code(" ");
      if (!plain) code(ColorCode(color.Foreground(), color.CodedBackground(), target));
    }
    for (const DisplayToken& t : ScanDisplayLine(line)) {
      switch (t.kind) {
        case DisplayToken::kText:
          text(t.text);
          break;
        case DisplayToken::kColor:
          color = ColorPair(t.foreground, t.background);
          if (target == BoardCodes::kPcBoard && t.foreground == 15 && t.background == 15) {
            const Exported::StandIn standIn{"@FF@", "@X7F, not blinking"};
            if (std::find(result.standIns.begin(), result.standIns.end(), standIn) == result.standIns.end()) {
              result.standIns.push_back(standIn);
            }
          }
          code(ColorCode(t.foreground, t.background, target));
          break;
        case DisplayToken::kCode:
          if (t.text.empty()) break;  // "@@" shows nothing and asks for nothing
          if (target == BoardCodes::kSynchronet && t.text == "NOPAUSE") {
            // Wildcat!'s @NOPAUSE@ says "no page prompts"; Synchronet's switches them off and on.
            if (pauseOff) {
              note("@NOPAUSE@ written once: on Synchronet a second one switches pausing back on");
            } else {
              code("@NOPAUSE@");
              pauseOff = true;
            }
            break;
          }
          if (std::string s = Equivalent(t.text, target); !s.empty()) {
            const auto sample = ProgramConfig::SampleIndex(t.text);
            // Synchronet cuts a value at column 79; Wildcat! lets it wrap. "->" asks Synchronet to wrap.
            if (target == BoardCodes::kSynchronet && sample &&
                shown % CallerCursor::kCols +
                        static_cast<int>(kSampleFields[static_cast<std::size_t>(*sample)].width) >=
                    CallerCursor::kCols) {
              s.insert(s.size() - 1, "->");
            }
            code(s);
          } else if (ReadsAsCodeWord(t.text)) {
            leaveOut(t.text);
          }
          if (const auto sample = ProgramConfig::SampleIndex(t.text)) {
            shown += static_cast<int>(text::TrimBlanksAndZeros(samples.SampleValue(*sample)).size());
          }
          break;
      }
    }
    afterFullRow = width > 0 && width % CallerCursor::kCols == 0 && n + 1 < lines.size();
    if (!afterFullRow) code("\r\n");
    shown = 0;
  }
  result.bytes = target == BoardCodes::kPipe ? EscapeLiteralPipes(out, literalPipe) : std::move(out);
  return result;
}

std::string_view WildcatCodeOf(std::string_view boardCode, BoardCodes board) {
  for (const Synonym& s : kSynonyms) {
    if (s.board == board && s.code == boardCode) return s.wildcat;
  }
  for (const CodeRow& row : kCodes) {
    switch (board) {
      case BoardCodes::kPcBoard:
        if (!row.pcboard.empty() && row.pcboard == boardCode) return row.wildcat;
        break;
      case BoardCodes::kPipe:
        if (!row.pipe.empty() && row.pipe == boardCode) return row.wildcat;
        break;
      case BoardCodes::kSynchronet:
        if (row.synchronet && boardCode.size() == row.wildcat.size() + 2 && boardCode.front() == '@' &&
            boardCode.back() == '@' && boardCode.substr(1, row.wildcat.size()) == row.wildcat) {
          return row.wildcat;
        }
        break;
    }
  }
  return {};
}

Exported PcBoardExport(const ExportSource& source) {
  return TranslateDisplayFile(source.displayFile, BoardCodes::kPcBoard, source.config);
}
Exported MysticExport(const ExportSource& source) {
  return TranslateDisplayFile(source.displayFile, BoardCodes::kPipe, source.config);
}
Exported SynchronetExport(const ExportSource& source) {
  return TranslateDisplayFile(source.displayFile, BoardCodes::kSynchronet, source.config);
}

}  // namespace quirno
