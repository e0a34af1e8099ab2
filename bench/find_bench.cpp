// Find, replace all and spelling over a full body of 50 lines: the time to
// find the next match, to replace every match as one step (a replacement of
// the same length, and a longer one that wraps every line again), and for F7
// to check every word of the body with the system's hunspell dictionary
// (en_US), beside the time to open that dictionary.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "entry/tedit.h"
#include "entry/text_buffer.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "platform/spell_checker.h"

namespace quirno {
namespace {

constexpr int kLines = 50;
using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// 50 lines of 70 to 78 characters of English words, as a page of news has them.
std::vector<std::string> FullBody() {
  const char* words[] = {"the",  "board", "will", "be",     "down", "for",  "an",   "hour", "while", "we",
                         "move", "files", "to",   "a",      "new",  "disk", "and",  "our",  "users", "can",
                         "read", "the",   "news", "sooner", "than", "ever", "with", "more", "words"};
  std::vector<std::string> body(kLines + 1);
  int w = 0;
  for (int i = 1; i <= kLines; ++i) {
    std::string line;
    while (line.size() < 70) line += std::string(line.empty() ? "" : " ") + words[w++ % 29];
    body[static_cast<std::size_t>(i)] = line.substr(0, 78);
  }
  return body;
}

TextOptions Options() { return {.wrapWidth = 78, .lineOutput = true, .tabWidth = 8, .shownWidth = 78}; }

void BenchFind() {
  const std::vector<std::string> body = FullBody();
  TextBuffer text(body, Options());
  const int rounds = 2000;
  int found = 0;
  const auto start = Clock::now();
  TextPos from{1, 1};
  for (int i = 0; i < rounds; ++i) {
    const auto m = text.Find("words", from);
    if (m) {
      from = m->to;
      ++found;
    }
  }
  std::printf("find the next match (\"words\") in a full body:      %8.1f us (%d found)\n",
              Micros(Clock::now() - start) / rounds, found);
}

void BenchReplaceAll(const char* what, const char* with) {
  const std::vector<std::string> body = FullBody();
  const int rounds = 200;
  int replaced = 0;
  Clock::duration total{};
  for (int r = 0; r < rounds; ++r) {
    EditHistory history;
    TextBuffer text(body, Options(), &history);
    const auto start = Clock::now();
    {
      TextBuffer::Group all(text);
      int left = text.CountMatches(what);
      TextPos from{1, 1};
      replaced = 0;
      for (; left > 0; --left) {
        const auto m = text.Find(what, from);
        if (!m || !text.Replace(m->from, m->to, with)) break;
        ++replaced;
        from = {text.Line(), text.Column()};
      }
    }
    text.EndStep();
    total += Clock::now() - start;
  }
  std::printf("replace all \"%s\" with \"%s\", one step:%*s%8.1f us (%d replaced)\n", what, with,
              static_cast<int>(22 - std::string(what).size() - std::string(with).size()), "", Micros(total) / rounds,
              replaced);
}

void BenchSpelling() {
  std::string problem;
  auto start = Clock::now();
  std::unique_ptr<SpellChecker> speller = SpellChecker::Open("en_US.UTF-8", problem);
  const double open = Micros(Clock::now() - start);
  if (!speller) {
    std::printf("spelling: %s\n", problem.c_str());
    return;
  }
  std::printf("open the en_US dictionary:                           %8.1f ms\n", open / 1000);
  int checked = 0;
  const SpellingSource source{.ready = [] { return std::string(); },
                              .good =
                                  [&](std::string_view w) {
                                    ++checked;
                                    return speller->Good(w);
                                  },
                              .suggest = [&](std::string_view w) { return speller->Suggest(w); },
                              .add = [](std::string_view) { return std::string(); }};
  // The whole edit with F7 (every word right: it checks to the end) beside the same edit without it.
  auto edit = [&](bool spell) {
    HeadlessConsole con;
    Toolkit tk(con);
    tk.Start();
    if (spell) con.Push(keys::Ext(Scan::F7));
    con.Push(keys::Ext(Scan::F10));
    std::vector<std::string> body = FullBody();
    const auto t = Clock::now();
    EditText(tk,
             {.window = {1, 1, 24, 80},
              .wrapWidth = 78,
              .exitKeys = {keys::Ext(Scan::F10)},
              .keepScreen = true,
              .spelling = &source},
             body);
    return Clock::now() - t;
  };
  const int rounds = 20;
  Clock::duration with{}, without{};
  for (int r = 0; r < rounds; ++r) {
    checked = 0;
    with += edit(true);
    without += edit(false);
  }
  std::printf("F7 over a full body (%d words checked):             %8.1f ms\n", checked,
              (Micros(with) - Micros(without)) / rounds / 1000);
}

}  // namespace
}  // namespace quirno

int main() {
  quirno::BenchFind();
  quirno::BenchReplaceAll("the", "THE");
  quirno::BenchReplaceAll("the", "these");
  quirno::BenchSpelling();
  return 0;
}
