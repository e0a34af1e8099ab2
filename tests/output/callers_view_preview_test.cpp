// The caller's view and View Bulletin never disagree: for every bulletin that
// fits on one page, the preview's screen at its last prompt holds exactly the
// caller's view's rows.
#include <gtest/gtest.h>

#include <string>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export_test_forms.h"
#include "output/preview.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "support/test_support.h"
#include "toolkit/toolkit.h"

namespace quirno {
namespace {

int PausePrompts(std::string_view file) {
  int n = 0;
  for (std::string_view line : PreviewLines(file)) n += line.find("@PAUSE@") != std::string_view::npos;
  return n;
}

TEST(CallersView, IsThePreviewsScreenForABulletinShorterThanAPage) {
  const ProgramConfig config = ProgramConfig::Defaults();
  int compared = 0;
  for (const test::ExportForm& f : test::ExportForms()) {
    const std::string file = BulletinText(f.form);
    if (PreviewLines(file).size() > 22) continue;  // the preview would page it
    SCOPED_TRACE(f.name);
    ++compared;
    HeadlessConsole console;
    Toolkit tk(console);
    ScreenContext ctx;
    tk.InitScreenContext(ctx);
    for (int i = 0; i < PausePrompts(file); ++i) console.Push(keys::Char('c'));
    // Stopped at "Press any key to return to menu.", below the bulletin.
    ASSERT_FALSE(test::RunUntilIdle([&] { ViewBulletin(tk, config, file); }));

    const CallersView view = ComputeCallersView(file, config);
    ASSERT_LT(view.rows, Console::kRows);
    for (int row = 1; row <= view.rows; ++row) {
      for (int col = 1; col <= Console::kCols; ++col) {
        ASSERT_EQ(console.Get(row, col), view.At(row, col)) << "row " << row << ", column " << col;
      }
    }
    EXPECT_EQ(console.Text(view.rows + 1, 1, static_cast<int>(kReturnPrompt.size())), kReturnPrompt);
  }
  EXPECT_GE(compared, 10);
}

}  // namespace
}  // namespace quirno
