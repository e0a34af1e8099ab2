// The form and configuration records: every field at its offset, the fields
// tiling the record, the text rules, the whole-record values, and record 1 of
// a file read and written back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace quirno {
namespace {

using test::Fixture;

template <std::size_t N>
std::string AsString(const std::array<std::uint8_t, N>& b) {
  return {reinterpret_cast<const char*>(b.data()), N};
}

struct FieldCase {
  std::string name;
  std::size_t offset, width;
  std::function<void(BulletinForm&)> set;  // stores a value that changes every byte of the field
};

// The layout written out independently of the header's constants.
std::vector<FieldCase> FormFields() {
  std::vector<FieldCase> f = {
      {"HeaderText", 0, 67, [](BulletinForm& b) { b.SetHeaderText(std::string(67, 'H')); }},
      {"FooterText", 67, 77, [](BulletinForm& b) { b.SetFooterText(std::string(77, 'F')); }},
  };
  const std::pair<const char*, void (BulletinForm::*)(std::int16_t)> ints[] = {
      {"BoxColor", &BulletinForm::SetBoxColor},
      {"BoxBackground", &BulletinForm::SetBoxBackground},
      {"BoxType", &BulletinForm::SetBoxType},
      {"HeaderTextColor", &BulletinForm::SetHeaderTextColor},
      {"HeaderTextBackground", &BulletinForm::SetHeaderTextBackground},
      {"TextPosition", &BulletinForm::SetTextPosition},
      {"HeaderFillColor", &BulletinForm::SetHeaderFillColor},
      {"HeaderFillBackground", &BulletinForm::SetHeaderFillBackground},
      {"HeaderFillChar", &BulletinForm::SetHeaderFillChar},
      {"BodyTextColor", &BulletinForm::SetBodyTextColor},
      {"BodyTextBackground", &BulletinForm::SetBodyTextBackground},
      {"FooterTextColor", &BulletinForm::SetFooterTextColor},
      {"FooterTextBackground", &BulletinForm::SetFooterTextBackground},
      {"FooterFillColor", &BulletinForm::SetFooterFillColor},
      {"FooterFillBackground", &BulletinForm::SetFooterFillBackground},
      {"FooterFillChar", &BulletinForm::SetFooterFillChar},
      {"LineCount", &BulletinForm::SetLineCount},
  };
  std::size_t off = 144;
  for (const auto& [name, setter] : ints) {
    f.push_back({name, off, 2, [setter](BulletinForm& b) { (b.*setter)(-1); }});
    off += 2;
  }
  for (int i = 1; i <= 50; ++i) {
    f.push_back({"BodyLine " + std::to_string(i), 178 + 78 * static_cast<std::size_t>(i - 1), 78,
                 [i](BulletinForm& b) { b.SetBodyLine(i, std::string(78, 'B')); }});
  }
  f.push_back({"ScreenFlags", 4078, 2, [](BulletinForm& b) { b.SetScreenFlags(-1); }});
  f.push_back({"BulletinName", 4080, 8, [](BulletinForm& b) { b.SetBulletinName("NNNNNNNN"); }});
  f.push_back({"BulletinPath", 4088, 50, [](BulletinForm& b) { b.SetBulletinPath(std::string(50, 'P')); }});
  f.push_back(
      {"BulletinDescription", 4138, 50, [](BulletinForm& b) { b.SetBulletinDescription(std::string(50, 'D')); }});
  return f;
}

TEST(FormRecord, FieldsTileTheRecordAndEachSetterWritesOnlyItsField) {
  auto fields = FormFields();
  std::sort(fields.begin(), fields.end(), [](const FieldCase& a, const FieldCase& b) { return a.offset < b.offset; });
  std::size_t next = 0;
  for (const FieldCase& f : fields) {
    EXPECT_EQ(f.offset, next) << "gap or overlap before " << f.name;
    next = f.offset + f.width;
  }
  EXPECT_EQ(next, BulletinForm::kSize);

  for (const FieldCase& f : fields) {
    BulletinForm form;
    f.set(form);
    for (std::size_t i = 0; i < BulletinForm::kSize; ++i) {
      const bool inside = i >= f.offset && i < f.offset + f.width;
      if (inside) {
        ASSERT_NE(form.Bytes()[i], 0) << f.name << " left byte " << i << " unset";
      } else {
        ASSERT_EQ(form.Bytes()[i], 0) << f.name << " wrote byte " << i;
      }
    }
  }
}

TEST(FormRecord, IntegersAreSixteenBitLittleEndian) {
  BulletinForm f;
  f.SetBoxType(0x1234);
  f.SetLineCount(-2);
  EXPECT_EQ(f.Bytes()[148], 0x34);
  EXPECT_EQ(f.Bytes()[149], 0x12);
  EXPECT_EQ(f.Bytes()[176], 0xFE);
  EXPECT_EQ(f.Bytes()[177], 0xFF);
  EXPECT_EQ(f.BoxType(), 0x1234);
  EXPECT_EQ(f.LineCount(), -2);
}

TEST(FormRecord, TextIsBlankPaddedOrCutAndUnassignedFieldsStayZero) {
  BulletinForm f;
  f.SetBulletinName("NEWS");
  EXPECT_EQ(f.BulletinName(), "NEWS    ");
  f.SetBulletinName("TOOLONGNAME");
  EXPECT_EQ(f.BulletinName(), "TOOLONGN");
  f.SetBodyLine(2, "  Line two");
  EXPECT_EQ(f.BodyLine(2), "  Line two" + std::string(68, ' '));
  EXPECT_EQ(f.BodyLine(1), std::string(78, '\0'));  // never assigned: zero bytes, not blanks
  EXPECT_EQ(record::TrimRight(f.BodyLine(2)), "  Line two");
  f.SetBulletinName("");
  EXPECT_EQ(f.BulletinName(), "        ");
  EXPECT_TRUE(f.IsOpen());  // a blank name is a name: only code 0 means none

  // Out-of-range body lines neither read nor reach another field.
  const BulletinForm before = f;
  f.SetBodyLine(0, "x");
  f.SetBodyLine(51, "x");
  EXPECT_EQ(f, before);
  EXPECT_EQ(f.BodyLine(51), "");
}

TEST(FormRecord, ScreenFlagBitsLeaveTheOtherBitsAlone) {
  BulletinForm f;
  f.SetScreenFlags(0x0100);  // a stray bit from some other program
  f.SetScreenFlag(BulletinForm::kAllowPausing, true);
  EXPECT_TRUE(f.AllowPausing());
  EXPECT_FALSE(f.ClearStartScreen());
  EXPECT_FALSE(f.AbortableScreen());
  EXPECT_EQ(f.ScreenFlags(), 0x0102);
  f.SetScreenFlag(BulletinForm::kAllowPausing, false);
  f.SetScreenFlag(BulletinForm::kAbortableScreen, true);
  EXPECT_EQ(f.ScreenFlags(), 0x0104);
}

TEST(FormRecord, BlankNewAndSwap) {
  const BulletinForm blank = BlankForm();
  EXPECT_EQ(AsString(blank.Bytes()), std::string(BulletinForm::kSize, '\0'));
  EXPECT_FALSE(blank.IsOpen());

  const ProgramConfig config = ProgramConfig::Defaults();
  const BulletinForm fresh = MakeNewForm(config);
  EXPECT_EQ(record::TrimRight(fresh.HeaderText()), "The Kelvane BBS");
  EXPECT_EQ(fresh.BoxType(), 2);
  EXPECT_EQ(fresh.FooterFillBackground(), 7);
  EXPECT_TRUE(std::equal(fresh.Style().begin(), fresh.Style().end(), config.Style().begin()));
  EXPECT_EQ(AsString(fresh.Bytes()).substr(176), std::string(BulletinForm::kSize - 176, '\0'));
  EXPECT_FALSE(fresh.IsOpen());

  BulletinForm form;
  form.SetHeaderText("Mine");
  form.SetBoxType(65);
  form.SetLineCount(3);
  form.SetBulletinName("NEWS");
  ProgramConfig cfg = config;
  const BulletinForm formBefore = form;
  const ProgramConfig cfgBefore = cfg;
  SwapStyleBlocks(form, cfg);
  EXPECT_EQ(AsString(form.Bytes()).substr(0, 176), AsString(cfgBefore.Bytes()).substr(0, 176));
  EXPECT_EQ(AsString(cfg.Bytes()).substr(0, 176), AsString(formBefore.Bytes()).substr(0, 176));
  EXPECT_EQ(AsString(form.Bytes()).substr(176), AsString(formBefore.Bytes()).substr(176));
  EXPECT_EQ(AsString(cfg.Bytes()).substr(176), AsString(cfgBefore.Bytes()).substr(176));
  SwapStyleBlocks(form, cfg);
  EXPECT_EQ(form, formBefore);
  EXPECT_EQ(cfg, cfgBefore);
}

TEST(ConfigRecord, SampleFieldsTileTheRecordAfterTheStyleBlock) {
  std::size_t next = BulletinForm::kStyleSize;
  for (const SampleField& f : kSampleFields) {
    EXPECT_EQ(f.offset, next) << f.code;
    next = f.offset + f.width;
  }
  EXPECT_EQ(next, ProgramConfig::kSize);
  for (int i = 0; i < static_cast<int>(kSampleFields.size()); ++i) {
    ProgramConfig c;
    c.SetSampleValue(i, std::string(40, 'S'));
    const auto& f = kSampleFields[static_cast<std::size_t>(i)];
    const std::string bytes = AsString(c.Bytes());
    EXPECT_EQ(bytes, std::string(f.offset, '\0') + std::string(f.width, 'S') +
                         std::string(ProgramConfig::kSize - f.offset - f.width, '\0'))
        << f.code;
  }
}

TEST(ConfigRecord, DefaultsAndSamplesByCodeWord) {
  const ProgramConfig c = ProgramConfig::Defaults();
  const std::string b = AsString(c.Bytes());
  EXPECT_EQ(b.substr(0, 67), "The Kelvane BBS" + std::string(52, ' '));
  EXPECT_EQ(b.substr(176, 5), "3.00P");
  EXPECT_EQ(b.substr(244, 7), " 8:55pm");
  EXPECT_EQ(b.substr(313, 16), "09/04/91  8:37pm");
  EXPECT_EQ(b.substr(660, 30), "MEMO2" + std::string(25, ' '));
  const std::pair<std::size_t, std::int16_t> ints[] = {{144, 4}, {146, 0}, {148, 2},  {150, 7}, {152, 0}, {154, 1},
                                                       {156, 7}, {158, 0}, {160, 32}, {162, 7}, {164, 0}, {166, 7},
                                                       {168, 0}, {170, 4}, {172, 7},  {174, 32}};
  for (const auto& [off, v] : ints) EXPECT_EQ(c.StyleInt(off), v) << off;

  ProgramConfig d = c;
  EXPECT_EQ(d.Sample("SYSOP"), "Tavin Orlamy" + std::string(18, ' '));
  d.SetSample("NODE", "12345");
  EXPECT_EQ(d.Sample("NODE"), "123");  // cut to its 3 characters
  EXPECT_EQ(b.substr(244), AsString(d.Bytes()).substr(244));
  const ProgramConfig before = d;
  d.SetSample("sysop", "x");  // code words are matched exactly
  d.SetSampleValue(38, "x");
  EXPECT_EQ(d, before);
  EXPECT_EQ(d.Sample("NOPE"), "");
}

// --- record 1 of a file

TEST(FormFile, NeverAssignedFieldsRoundTripByteForByte) {
  test::TempDir dir;
  FileSystem fs(dir.str());
  BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
  f.SetBulletinName("NEWS");
  f.SetBodyLine(1, "Hello");
  f.SetLineCount(1);
  ASSERT_TRUE(fs.WriteRecord("NEWS.FRM", f.Bytes()));
  const std::string first = dir.Read("NEWS.FRM");
  EXPECT_EQ(first, AsString(f.Bytes()));

  BulletinForm loaded;
  loaded.SetHeaderText("stale");
  ASSERT_TRUE(fs.ReadRecord("news.frm", loaded.Bytes()));
  EXPECT_EQ(loaded, f);
  ASSERT_TRUE(fs.WriteRecord("NEWS.FRM", loaded.Bytes()));
  EXPECT_EQ(dir.Read("NEWS.FRM"), first);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"NEWS.FRM"});
}

TEST(FormFile, GoldenFormReadsAndWritesBackUnchanged) {
  const std::string golden = Fixture("welcome.frm");
  ASSERT_EQ(golden.size(), BulletinForm::kSize);
  test::TempDir dir;
  dir.Write("WELCOME.FRM", golden);
  FileSystem fs(dir.str());
  BulletinForm f;
  ASSERT_TRUE(fs.ReadRecord("WELCOME.FRM", f.Bytes()));
  EXPECT_EQ(record::TrimRight(f.HeaderText()), "Welcome");
  EXPECT_EQ(record::TrimRight(f.FooterText()), "Press a key");
  EXPECT_EQ(f.BoxColor(), 14);
  EXPECT_EQ(f.FooterFillChar(), 196);
  EXPECT_EQ(f.LineCount(), 2);
  EXPECT_EQ(record::TrimRight(f.BodyLine(2)), "  Line two");
  EXPECT_EQ(f.ScreenFlags(), 3);
  EXPECT_EQ(f.BulletinName(), "WELCOME ");
  EXPECT_EQ(f.BulletinPath(), std::string(50, '\0'));
  ASSERT_TRUE(fs.WriteRecord("COPY.FRM", f.Bytes()));
  EXPECT_EQ(dir.Read("COPY.FRM"), golden);
}

TEST(FormFile, ShortFileReadsWithZeroBytesAndIsWrittenBackWhole) {
  test::TempDir dir;
  const std::string head = "Short header" + std::string(88, 'x');  // 100 bytes
  dir.Write("SHORT.FRM", head);
  FileSystem fs(dir.str());
  BulletinForm f;
  f.SetBulletinName("OLD");  // must be overwritten by the zero bytes the file lacks
  ASSERT_TRUE(fs.ReadRecord("SHORT.FRM", f.Bytes()));
  EXPECT_EQ(AsString(f.Bytes()), head + std::string(BulletinForm::kSize - 100, '\0'));
  ASSERT_TRUE(fs.WriteRecord("SHORT.FRM", f.Bytes()));
  EXPECT_EQ(dir.Read("SHORT.FRM"), AsString(f.Bytes()));
}

TEST(FormFile, LongerFileKeepsItsTail) {
  test::TempDir dir;
  const std::string tail = "TAIL BYTES\x01\x02";
  dir.Write("LONG.FRM", Fixture("welcome.frm") + tail);
  FileSystem fs(dir.str());
  BulletinForm f;
  ASSERT_TRUE(fs.ReadRecord("LONG.FRM", f.Bytes()));
  EXPECT_EQ(f.LineCount(), 2);
  f.SetHeaderText("Changed");
  ASSERT_TRUE(fs.WriteRecord("LONG.FRM", f.Bytes()));
  EXPECT_EQ(dir.Read("LONG.FRM"), AsString(f.Bytes()) + tail);
}

TEST(FormFile, FailedReadLeavesTheFormAlone) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "DIR.FRM");
  FileSystem fs(dir.str());
  BulletinForm f = MakeNewForm(ProgramConfig::Defaults());
  f.SetBulletinName("KEEP");
  const BulletinForm before = f;
  const FsResult missing = fs.ReadRecord("GONE.FRM", f.Bytes());
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error, "GONE.FRM: no such file or directory");
  const FsResult isDir = fs.ReadRecord("DIR.FRM", f.Bytes());
  EXPECT_EQ(isDir.error, "DIR.FRM: is a directory");
  EXPECT_EQ(f, before);
}

}  // namespace
}  // namespace quirno
