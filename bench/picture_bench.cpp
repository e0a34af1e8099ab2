// PNG export: the size of the pictures and the CPU time to make them for
// each zlib level, strategy and row filter, against libpng's own default
// (level 6, the default strategy, no filter for a palette picture). The
// setting the exporter uses is marked. Prints figures, asserts nothing.
//
//   picture_bench [forms] [rounds]
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/picture.h"
#include "domain/program_config.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bulletins of every length, in many colours: header, body lines of text and
// colour codes, footer.
std::vector<quirno::CallersView> Views(int count) {
  // The fixed seed repeats the same bulletins on each run of a build, so figures from two runs can
  // be compared.
  std::mt19937 rng(32);
  const quirno::ProgramConfig config = quirno::ProgramConfig::Defaults();
  std::vector<quirno::CallersView> views;
  const char* words[] = {"New", "files", "this", "week:", "@TFILE@", "doors", "and", "games", "for", "@USER@", "-"};
  for (int i = 0; i < count; ++i) {
    quirno::BulletinForm f = quirno::MakeNewForm(config);
    f.SetHeaderText("News of the week");
    // The remainder is 0 to 45, which gives 5 to 50 body lines.
    const int lines = 5 + static_cast<int>(rng() % 46);
    f.SetLineCount(static_cast<std::int16_t>(lines));
    for (int l = 1; l <= lines; ++l) {
      std::string line;
      char code[8];
      // The first digit stays within 0 to 7 and the second covers 0 to F: draws of 3 and 12 give
      // "@3C@". Four characters and the terminator fit in the buffer.
      std::snprintf(code, sizeof code, "@%X%X@", static_cast<unsigned>(rng() % 8), static_cast<unsigned>(rng() % 16));
      // The code's four characters count toward the length tested below. That limit is drawn again
      // before each word, from 40 to 69, so a line ends at 40 characters or more.
      line += code;
      while (line.size() < 40 + rng() % 30) line += std::string(words[rng() % 11]) + " ";
      f.SetBodyLine(l, line);
    }
    // Cycles through the flag values 0 to 7, so a run needs at least 8 forms to cover them all.
    f.SetScreenFlags(static_cast<std::int16_t>(i % 8));
    views.push_back(quirno::ComputeCallersView(quirno::BulletinText(f), config));
  }
  return views;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to 1, because the averages divide by this
  // count.
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::vector<quirno::CallersView> views = Views(count);
  struct Setting {
    const char* label;
    quirno::PictureSettings s;
  };
  const int none = PNG_FILTER_NONE, all = PNG_ALL_FILTERS;
  // This entry must stay first: the ratios printed at the end take index 0 as their base.
  std::vector<Setting> settings = {
      {"libpng default (6, default, none)", {6, Z_DEFAULT_STRATEGY, none}},
  };
  for (int level = 1; level <= 9; ++level) {
    // Static, with one row per level, because each Setting keeps only a pointer to its label and
    // is read long after this loop.
    static char labels[9][40];
    std::snprintf(labels[level - 1], sizeof labels[0], "level %d, default, none", level);
    settings.push_back({labels[level - 1], {level, Z_DEFAULT_STRATEGY, none}});
  }
  settings.push_back({"level 6, filtered, none", {6, Z_FILTERED, none}});
  settings.push_back({"level 6, RLE, none", {6, Z_RLE, none}});
  settings.push_back({"level 9, RLE, none", {9, Z_RLE, none}});
  settings.push_back({"level 6, default, sub", {6, Z_DEFAULT_STRATEGY, PNG_FILTER_SUB}});
  settings.push_back({"level 6, default, up", {6, Z_DEFAULT_STRATEGY, PNG_FILTER_UP}});
  settings.push_back({"level 6, default, all filters", {6, Z_DEFAULT_STRATEGY, all}});
  settings.push_back({"level 6, default, none, memLevel 9", {6, Z_DEFAULT_STRATEGY, none, 9}});
  settings.push_back({"level 7, filtered, none", {7, Z_FILTERED, none}});
  settings.push_back({"level 7, default, none, memLevel 9", {7, Z_DEFAULT_STRATEGY, none, 9}});
  const quirno::PictureSettings chosen{};
  std::printf("PNG export of %d bulletins, %d rounds (CPU per picture, bytes per picture):\n", count, rounds);
  // The settings take turns within each round, so a busy machine slows them alike.
  std::vector<std::vector<double>> ms(settings.size());
  std::vector<double> bytes(settings.size());
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
      double total = 0;
      const auto t = Clock::now();
      // The views were computed beforehand, so only the making of the pictures is timed.
      for (const auto& v : views) total += static_cast<double>(quirno::Picture(v, settings[i].s).bytes.size());
      ms[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count() / count);
      // Assigned rather than summed: the last round's average stands.
      bytes[i] = total / count;
    }
  }
  // Sorting puts the median at index size / 2: the third of 5 rounds, or the upper middle one of
  // an even number.
  for (std::size_t i = 0; i < settings.size(); ++i) std::sort(ms[i].begin(), ms[i].end());
  const double baseMs = ms[0][ms[0].size() / 2], baseBytes = bytes[0];
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const Setting& st = settings[i];
    const double median = ms[i][ms[i].size() / 2];
    // The first row is passed over because the level 6 row from the loop has the same values;
    // otherwise both could be marked.
    const bool isChosen = i > 0 && st.s.level == chosen.level && st.s.strategy == chosen.strategy &&
                          st.s.filters == chosen.filters && st.s.memLevel == chosen.memLevel;
    std::printf("  %-36s %7.3f ms  %8.0f bytes  (%.2fx the time, %.3fx the size of libpng's default)%s\n", st.label,
                median, bytes[i], median / baseMs, bytes[i] / baseBytes, isChosen ? "  <- the exporter's" : "");
  }
  return 0;
}
