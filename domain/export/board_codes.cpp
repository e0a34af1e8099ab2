// A Wildcat! display file in PCBoard, pipe or Synchronet codes.
#include "domain/export/board_codes.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "domain/callers_view.h"

namespace quirno {
namespace {

// Each Wildcat! code and its equivalent on every target; empty where the
// target has none. The pipe codes are Mystic's, the most used of those boards.
struct CodeRow {
  std::string_view wildcat, pcboard, pipe, synchronet;
};

constexpr CodeRow kCodes[] = {
    {"CLS", "@CLS@", "|CL", "\x01L"},
    {"NOPAUSE", "@POFF@", "|PO", "@NOPAUSE@"},
    {"STOP", "@QON@", "", ""},
    {"NOSTOP", "@QOFF@", "|AO", ""},
    // PCBoard's own @PAUSE@ goes on by itself after ten seconds; @MORE@ waits.
    {"PAUSE", "@MORE@", "|PA", "\x01P"},
    {"VER", "", "|VR", "@VER@"},
    {"BBS", "@BOARDNAME@", "|BN", "@BBS@"},
    {"SYSOP", "", "|SN", "@SYSOP@"},
    {"NODE", "@NODE@", "|ND", "@NODE@"},
    {"TIME", "@SYSTIME@", "|TI", "@TIME@"},
    {"DATE", "@SYSDATE@", "|DA", "@DATE@"},
    {"TMSG", "", "", "@TMSG@"},
    {"TUSER", "", "", "@TUSER@"},
    {"TFILE", "", "", "@TFILE@"},
    {"TCALLS", "@NUMCALLS@", "|TC", "@TCALLS@"},
    {"PREVON", "@LASTCALLERNODE@", "", "@PREVON@"},
    {"LASTCALL", "", "", "@LASTCALL@"},
    {"NODExxx", "", "", ""},
    {"USER", "@USER@", "|UN", "@USER@"},
    {"FIRST", "@FIRST@", "", "@FIRST@"},
    {"PHONE", "@HOMEPHONE@", "|UP", "@PHONE@"},
    {"FROM", "@CITY@", "|UC", "@FROM@"},
    {"CPU", "", "", "@CPU@"},
    {"BDATE", "", "|BI", "@BDATE@"},
    {"CALLS", "@NUMTIMESON@", "|CS", "@CALLS@"},
    {"MEMO", "", "", "@MEMO@"},
    {"SEC", "@SECURITY@", "|SL", "@SEC@"},
    {"SINCE", "", "|FO", "@SINCE@"},
    {"TIMEON", "@TIMEUSED@", "|TO", "@TIMEON@"},
    {"LEFT", "@TIMELEFT@", "|TL", "@LEFT@"},
    {"LASTON", "@LASTDATEON@", "|LO", "@LASTON@"},
    {"UPK", "", "|FK", "@UPK@"},
    {"UPS", "@UPFILES@", "|FU", "@UPS@"},
    {"DOWNK", "", "|DK", "@DOWNK@"},
    {"DOWNS", "@DLFILES@", "|DL", "@DOWNS@"},
    {"LASTNEW", "", "", "@LASTNEW@"},
    {"MAXDL", "", "|SX", "@MAXDL@"},
    {"MAXDK", "@KBLIMIT@", "|SK", "@MAXDK@"},
    {"CONF", "@CONFNAME@", "|MB", "@CONF@"},
    {"MLEVEL", "", "", ""},
    {"EXDATE", "@EXPDATE@", "", "@EXDATE@"},
    {"MEMO1", "", "", "@MEMO1@"},
    {"MEMO2", "", "", "@MEMO2@"},
};

std::string_view Equivalent(std::string_view word, BoardCodes target) {
  for (const CodeRow& row : kCodes) {
    if (row.wildcat != word) continue;
    switch (target) {
      case BoardCodes::kPcBoard:
        return row.pcboard;
      case BoardCodes::kPipe:
        return row.pipe;
      case BoardCodes::kSynchronet:
        return row.synchronet;
    }
  }
  return {};
}

// n: 0-31.
std::string TwoDigits(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Foreground 0-15 and background 0-15 as the board codes them; a background of
// 8-15 blinks on 0-7 everywhere, as on the Wildcat! board.
std::string ColorCode(int foreground, int background, BoardCodes target) {
  switch (target) {
    case BoardCodes::kPcBoard: {
      constexpr char kHex[] = "0123456789ABCDEF";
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
    const bool opensCode = i + 1 < out.size() &&
                           (out[i + 1] == '|' || (i + 2 < out.size() && Alnum(out[i + 1]) && Alnum(out[i + 2])));
    escaped += literal[i] && opensCode ? std::string("|PI") : std::string(1, out[i]);
  }
  return escaped;
}

}  // namespace

Exported TranslateDisplayFile(std::string_view displayFile, BoardCodes target) {
  Exported result;
  std::string out;
  std::vector<bool> literalPipe;  // per byte of out
  auto code = [&](std::string_view s) {
    out += s;
    literalPipe.resize(out.size(), false);
  };
  auto text = [&](std::string_view s) {
    for (char c : s) {
      if (target == BoardCodes::kSynchronet && c == '\x01') {
        code("\x01" "A");  // Synchronet's own way to show a Ctrl-A
        continue;
      }
      out += c;
      literalPipe.push_back(target == BoardCodes::kPipe && c == '|');
    }
  };
  auto leaveOut = [&](std::string_view word) {
    const std::string written = "@" + std::string(word) + "@";
    if (std::find(result.leftOut.begin(), result.leftOut.end(), written) == result.leftOut.end()) {
      result.leftOut.push_back(written);
    }
  };

  for (std::string_view line : PreviewLines(displayFile)) {
    for (const DisplayToken& t : ScanDisplayLine(line)) {
      switch (t.kind) {
        case DisplayToken::kText:
          text(t.text);
          break;
        case DisplayToken::kColor:
          code(ColorCode(t.foreground, t.background, target));
          break;
        case DisplayToken::kCode:
          if (t.text.empty()) break;  // "@@" shows nothing and asks for nothing
          if (const std::string_view s = Equivalent(t.text, target); !s.empty()) {
            code(s);
          } else {
            leaveOut(t.text);
          }
          break;
      }
    }
    code("\r\n");
  }
  result.bytes = target == BoardCodes::kPipe ? EscapeLiteralPipes(out, literalPipe) : std::move(out);
  return result;
}

}  // namespace quirno
