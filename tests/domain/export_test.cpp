// One entry for every export format: the extensions, and each format made of
// the form's display file with the configuration's sample values.
#include "domain/export/export.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/ansi_art.h"
#include "domain/export/board_codes.h"
#include "domain/export/picture.h"
#include "domain/export/web_page.h"
#include "support/test_support.h"

namespace quirno {
namespace {

BulletinForm Welcome() {
  BulletinForm f;
  const std::string bytes = test::Fixture("welcome.frm");
  EXPECT_EQ(bytes.size(), BulletinForm::kSize);
  std::copy(bytes.begin(), bytes.end(), f.Bytes().begin());
  return f;
}

TEST(ExportBulletin, EveryFormatFromTheFormAndTheSampleValues) {
  const BulletinForm form = Welcome();
  ProgramConfig config = ProgramConfig::Defaults();
  config.SetSample("SYSOP", "Ann Lee");
  config.SetSample("BBS", "Lee's Place");
  config.SetSample("USER", "GUEST");
  const std::string file = BulletinText(form);
  const CallersView view = ComputeCallersView(file, config);

  struct Case {
    ExportFormat format;
    std::string_view extension;
    std::string bytes;
  };
  const Case cases[] = {
      {ExportFormat::kAnsiArt, ".ANS", AnsiArt(view, {"WELCOME", "Ann Lee", "Lee's Place", "20250102"})},
      {ExportFormat::kPcBoard, ".PCB", TranslateDisplayFile(file, BoardCodes::kPcBoard).bytes},
      {ExportFormat::kPipeCodes, ".PIP", TranslateDisplayFile(file, BoardCodes::kPipe).bytes},
      {ExportFormat::kSynchronet, ".MSG", TranslateDisplayFile(file, BoardCodes::kSynchronet, config).bytes},
      {ExportFormat::kWebPage, ".HTM", WebPage(view, "WELCOME")},
      {ExportFormat::kPicture, ".PNG", Picture(view).bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension));
    EXPECT_EQ(ExportExtension(c.format), c.extension);
    const Exported e = ExportBulletin(c.format, form, config, "20250102");
    EXPECT_TRUE(e.ok()) << e.error;
    EXPECT_FALSE(e.bytes.empty());
    EXPECT_EQ(e.bytes, c.bytes);
  }
  // Synchronet lists no NOSTOP: left out and named.
  EXPECT_EQ(ExportBulletin(ExportFormat::kSynchronet, form, config, "").leftOut, std::vector<std::string>{"@NOSTOP@"});
  EXPECT_TRUE(ExportBulletin(ExportFormat::kPcBoard, form, config, "").leftOut.empty());
}

// Each format finds its own row; a value without one is refused loudly, never
// taken for another format's row.
TEST(ExportBulletin, AFormatFindsItsOwnRowAndNoOther) {
  for (const ExportFormatRow& row : ExportFormats()) EXPECT_EQ(&ExportFormatOf(row.format), &row) << row.extension;
  const auto none = static_cast<ExportFormat>(ExportFormats().size());
  EXPECT_THROW(ExportFormatOf(none), std::out_of_range);
  EXPECT_THROW(ExportExtension(none), std::out_of_range);
}

}  // namespace
}  // namespace quirno
