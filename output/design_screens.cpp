#include "output/design_screens.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "domain/bulletin_layout.h"
#include "domain/program_config.h"
#include "domain/screen_images.h"
#include "entry/input.h"
#include "output/screen_form_view.h"
#include "platform/terminal_codes.h"
#include "toolkit/screen_save.h"

namespace quirno {
namespace {

constexpr std::string_view kEscapeHint = "ESC)ape to EXIT without making any changes.";
constexpr std::string_view kF10Hint = "F10 to EXIT and SAVE all changes.";

// The screens draw on row 25 and hold only a heading on row 1: a 24-row
// terminal shows rows 2-25 while one is up.
class BottomRows {
 public:
  explicit BottomRows(Console& console) : console_(console), before_(console.BottomRowsShown()) {
    console_.ShowBottomRows(true);
  }
  ~BottomRows() { console_.ShowBottomRows(before_); }
  BottomRows(const BottomRows&) = delete;
  BottomRows& operator=(const BottomRows&) = delete;

 private:
  Console& console_;
  bool before_;
};

void PrintHints(Toolkit& tk, const Theme& theme) {
  tk.PrintAt(kEscapeHint, 24, 20, theme.accent);
  tk.PrintAt(kF10Hint, 25, 25, theme.accent);
}

// Writes characters and attribute as given; PrintAt would take attribute 0
// (black on black) as "keep the old colour" and show the preview wrongly.
void PutText(Console& console, std::string_view text, int row, int col, TextAttribute attr) {
  for (unsigned char ch : text) console.Put(row, col++, Cell{ch, attr});
}

// --- header and footer screen

enum class Kind { kText, kNumber, kSwitch };

struct Field {
  Kind kind;
  std::size_t offset;   // form offset; for a switch, the ScreenFlags bit number
  int row, col, width;  // where the editor puts it
  int shownCol;         // where a number is first printed
  std::string_view mask;
  int maximum;
  bool charCode;  // a character code: must stay within 0-255
};

using BF = BulletinForm;
constexpr std::array<Field, 21> kHeaderFooterFields{{
    {Kind::kText, BF::kHeaderText, 6, 1, 67, 1, "", 0, false},
    {Kind::kNumber, BF::kBoxColor, 7, 22, 2, 22, "##", 16, false},
    {Kind::kNumber, BF::kBoxBackground, 8, 22, 2, 22, "##", 8, false},
    {Kind::kNumber, BF::kBoxType, 9, 21, 3, 21, "###", 255, true},
    {Kind::kNumber, BF::kHeaderTextColor, 7, 45, 2, 45, "##", 16, false},
    {Kind::kNumber, BF::kHeaderTextBackground, 8, 45, 2, 45, "##", 256, false},
    {Kind::kNumber, BF::kTextPosition, 9, 46, 1, 46, "#", 2, false},
    {Kind::kNumber, BF::kHeaderFillColor, 7, 68, 2, 68, "##", 16, false},
    {Kind::kNumber, BF::kHeaderFillBackground, 8, 68, 2, 68, "##", 16, false},
    {Kind::kNumber, BF::kHeaderFillChar, 9, 67, 3, 67, "###", 255, true},
    {Kind::kText, BF::kFooterText, 14, 1, 77, 1, "", 0, false},
    {Kind::kNumber, BF::kFooterTextColor, 15, 21, 2, 21, "##", 16, false},
    {Kind::kNumber, BF::kFooterTextBackground, 16, 21, 2, 21, "##", 8, false},
    {Kind::kNumber, BF::kFooterFillColor, 15, 46, 2, 46, "##", 16, false},
    {Kind::kNumber, BF::kFooterFillBackground, 16, 45, 3, 46, "##", 256, false},
    {Kind::kNumber, BF::kFooterFillChar, 15, 67, 3, 67, "###", 255, true},
    {Kind::kNumber, BF::kBodyTextBackground, 20, 21, 2, 21, "##", 16, false},
    {Kind::kNumber, BF::kBodyTextColor, 20, 45, 3, 46, "##", 256, false},
    {Kind::kSwitch, 0, 22, 22, 1, 22, "", 0, false},
    {Kind::kSwitch, 1, 22, 47, 1, 47, "", 0, false},
    {Kind::kSwitch, 2, 22, 69, 1, 69, "", 0, false},
}};

std::int16_t FormInt(const BulletinForm& f, std::size_t offset) { return record::GetInt16(f.Bytes(), offset); }
void SetFormInt(BulletinForm& f, std::size_t offset, std::int16_t v) { record::PutInt16(f.Bytes(), offset, v); }

std::string_view SwitchText(const BulletinForm& f, int bit) { return BitIsSet(f.ScreenFlags(), bit) ? "Y" : "N"; }

void DrawHeaderFooterScreen(Toolkit& tk, const Theme& theme, const BulletinForm& f) {
  ShowScreenForm(tk, HeaderFooterForm, 1, 1);
  tk.PrintAt(f.HeaderText(), 6, 1, theme.normal);
  for (const Field& field : kHeaderFooterFields) {
    if (field.kind != Kind::kNumber) continue;
    tk.PrintNumberAt(field.row, field.shownCol, Toolkit::NumberText(FormInt(f, field.offset)), field.mask, theme.normal,
                     ' ');
  }
  tk.PrintAt(f.FooterText(), 14, 1, theme.normal);
  for (const Field& field : kHeaderFooterFields) {
    if (field.kind == Kind::kSwitch) {
      tk.PrintAt(SwitchText(f, static_cast<int>(field.offset)), field.row, field.col, theme.normal);
    }
  }
  PrintHints(tk, theme);
}

// The header box, the footer line and the body sample, as the writer lays them out.
void DrawPreview(Toolkit& tk, const Theme& theme, const BulletinForm& f) {
  Console& console = tk.console();

  tk.DrawBox(
      {2, 1, 4, 79},
      {.style = f.BoxType(), .border = Toolkit::MakeAttribute(f.BoxColor(), f.BoxBackground()), .fill = theme.normal});

  const TitleLine header = HeaderTitleLine(f);
  const TextAttribute headerFill = Toolkit::MakeAttribute(f.HeaderFillColor(), f.HeaderFillBackground());
  int col = 2;
  PutText(console, header.leftFill, 3, col, headerFill);
  col += static_cast<int>(header.leftFill.size());
  PutText(console, header.title, 3, col, Toolkit::MakeAttribute(f.HeaderTextColor(), f.HeaderTextBackground()));
  col += static_cast<int>(header.title.size());
  PutText(console, header.rightFill, 3, col, headerFill);

  const TitleLine footer = FooterTitleLine(f);
  const TextAttribute footerFill = Toolkit::MakeAttribute(f.FooterFillColor(), f.FooterFillBackground());
  col = 1;
  PutText(console, footer.leftFill, 12, col, footerFill);
  col += static_cast<int>(footer.leftFill.size());
  PutText(console, footer.title, 12, col, Toolkit::MakeAttribute(f.FooterTextColor(), f.FooterTextBackground()));
  col += static_cast<int>(footer.title.size());
  PutText(console, footer.rightFill, 12, col, footerFill);

  PutText(console, "Test Sample" + std::string(68, ' '), 19, 1,
          Toolkit::MakeAttribute(f.BodyTextColor(), f.BodyTextBackground()));
}

constexpr std::string_view kSwitchLines[] = {
    "Y or N            the switch: Y)es or N)o",
    "Up, Down, Enter   the previous or the next field",
    "F10               leave and save;  Escape: leave without saving",
};
constexpr HelpText kSwitchHelp{"Switch keys", kSwitchLines};

bool LeavesField(Exit exit) { return exit == Exit::Up || exit == Exit::Down || exit == Exit::F10; }

// Edits one field and stores it into the form; returns how the edit ended.
Exit EditHeaderFooterField(Toolkit& tk, BulletinForm& f, const Field& field) {
  Exit exit = Exit::None;
  switch (field.kind) {
    case Kind::kText: {
      const std::string value(record::Field(f.Bytes(), field.offset, static_cast<std::size_t>(field.width)));
      FieldResult r =
          EditField(tk, {.row = field.row, .col = field.col, .width = field.width, .help = &kTextFieldHelp}, value);
      record::PutField(f.Bytes(), field.offset, static_cast<std::size_t>(field.width), r.text);
      exit = r.exit;
      break;
    }
    case Kind::kNumber: {
      const NumberOptions options{.row = field.row,
                                  .col = field.col,
                                  .width = field.width,
                                  .maximum = field.maximum * kFixedOne,
                                  .help = &kNumberFieldHelp};
      const FixedPoint stored = FormInt(f, field.offset) * kFixedOne;
      FixedPoint value = stored;
      for (;;) {
        const NumberResult r = EditNumber(tk, options, value);
        value = r.value;
        exit = r.exit;
        // A character code outside 0-255 would reach the preview and the
        // file: refuse it as Enter does. So is a typed code that callers'
        // terminals act on (26 would end the display file there), as the
        // editor refuses it; Box Type's 0 to 4 are box styles, not codes.
        const bool style = field.offset == BF::kBoxType && value >= 0 && value <= 4 * kFixedOne;
        const bool actedOn = value != stored && !style && value >= 0 && value <= 255 * kFixedOne &&
                             CallersTerminalActsOn(static_cast<std::uint8_t>(value / kFixedOne));
        const bool badCode = field.charCode && (value < 0 || value > 255 * kFixedOne || actedOn);
        if (badCode && (LeavesField(exit) || (actedOn && exit == Exit::Enter))) {
          tk.Beep();
          continue;
        }
        if (!badCode) SetFormInt(f, field.offset, static_cast<std::int16_t>(value / kFixedOne));
        break;  // Escape with a bad code keeps the old value
      }
      break;
    }
    case Kind::kSwitch: {
      const int bit = static_cast<int>(field.offset);
      std::string value(SwitchText(f, bit));
      do {
        FieldResult r = EditField(
            tk, {.row = field.row, .col = field.col, .width = 1, .letterCase = LetterCase::Upper, .help = &kSwitchHelp},
            value);
        value = std::move(r.text);
        exit = r.exit;
      } while (value != "Y" && value != "N");
      f.SetScreenFlags(value == "Y" ? SetBit(f.ScreenFlags(), bit) : ClearBit(f.ScreenFlags(), bit));
      break;
    }
  }
  return exit;
}

// --- BBS sample values screen

struct SamplePlace {
  int row, col;
};

constexpr SamplePlace SamplePlaceOf(int i) {
  if (i <= 12) return {i + 2, 10};  // VER .. NODExxx, rows 2-14
  if (i <= 17) return {i + 4, 10};  // USER .. CPU, rows 17-21
  return {i - 16, 49};              // BDATE .. MEMO2, rows 2-21
}

int SampleWidth(int i) { return static_cast<int>(kSampleFields[static_cast<std::size_t>(i)].width); }

constexpr int kSampleCount = static_cast<int>(kSampleFields.size());

int NextField(int current, Exit exit, int count) {
  if (exit == Exit::Enter || exit == Exit::Down) ++current;
  if (exit == Exit::Up) --current;
  if (current >= count) current = 0;
  if (current < 0) current = count - 1;
  return current;
}

}  // namespace

void HeaderFooterScreen(Toolkit& tk, const Theme& theme, BulletinForm& form, const std::function<void()>& save) {
  ScreenSave kept(tk, kWholeScreen);
  if (!kept.saved()) return;  // nothing drawn, nothing to put back
  const BottomRows bottom(tk.console());
  DrawHeaderFooterScreen(tk, theme, form);
  int current = 0;
  for (;;) {
    DrawPreview(tk, theme, form);
    const Exit exit = EditHeaderFooterField(tk, form, kHeaderFooterFields[static_cast<std::size_t>(current)]);
    if (exit == Exit::F10) {
      save();
      break;
    }
    if (exit == Exit::Escape) break;
    current = NextField(current, exit, static_cast<int>(kHeaderFooterFields.size()));
  }
}

void BbsDataScreen(Toolkit& tk, const Theme& theme, ProgramConfig& config, const std::function<void()>& save) {
  ScreenSave kept(tk, kWholeScreen);
  if (!kept.saved()) return;
  const BottomRows bottom(tk.console());
  ShowScreenForm(tk, BbsDataForm, 1, 1);
  PrintHints(tk, theme);
  for (int i = 0; i < kSampleCount; ++i) {
    const SamplePlace at = SamplePlaceOf(i);
    tk.PrintAt(config.SampleValue(i), at.row, at.col, theme.normal);
  }
  int current = 0;
  for (;;) {
    const SamplePlace at = SamplePlaceOf(current);
    const FieldResult r =
        EditField(tk, {.row = at.row, .col = at.col, .width = SampleWidth(current), .help = &kTextFieldHelp},
                  std::string(config.SampleValue(current)));
    config.SetSampleValue(current, r.text);
    if (r.exit == Exit::F10) {
      save();
      break;
    }
    if (r.exit == Exit::Escape) break;
    current = NextField(current, r.exit, kSampleCount);
  }
}

}  // namespace quirno
