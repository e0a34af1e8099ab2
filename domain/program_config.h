// The program's settings: 690 bytes, the content of "Quirno.Cfg".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "domain/bulletin_form.h"
#include "domain/record_bytes.h"

namespace quirno {

struct SampleField {
  std::string_view code;  // the code word between the two at signs
  std::size_t offset;
  std::size_t width;
  std::string_view fallback;  // the value when no configuration file exists
};

inline constexpr std::array<SampleField, 38> kSampleFields{{
    {"VER", 176, 5, "3.00P"},
    {"BBS", 181, 30, "Kelvane BBS"},
    {"SYSOP", 211, 30, "Tavin Orlamy"},
    {"NODE", 241, 3, "3"},
    {"TIME", 244, 7, " 8:55pm"},
    {"DATE", 251, 8, "09/04/91"},
    {"TMSG", 259, 6, "674"},
    {"TUSER", 265, 6, "560"},
    {"TFILE", 271, 6, "2777"},
    {"TCALLS", 277, 6, "71501"},
    {"PREVON", 283, 30, "TAVIN ORLAMY"},
    {"LASTCALL", 313, 16, "09/04/91  8:37pm"},
    {"NODExxx", 329, 30, "Tavin Orlamy from Brisdale, VA"},
    {"USER", 359, 30, "TAVIN ORLAMY"},
    {"FIRST", 389, 30, "TAVIN"},
    {"PHONE", 419, 12, "555-201-7364"},
    {"FROM", 431, 30, "Brisdale, VA"},
    {"CPU", 461, 30, "Compaq 386/20"},
    {"BDATE", 491, 8, "09/04/91"},
    {"CALLS", 499, 6, "4352"},
    {"MEMO", 505, 8, "09/04/91"},
    {"SEC", 513, 6, "WC1000"},
    {"SINCE", 519, 8, "08/01/88"},
    {"TIMEON", 527, 3, "0"},
    {"LEFT", 530, 3, "990"},
    {"LASTON", 533, 16, "09/04/91  8:34pm"},
    {"UPK", 549, 6, "83428"},
    {"UPS", 555, 6, "1272"},
    {"DOWNK", 561, 6, "11355"},
    {"DOWNS", 567, 6, "177"},
    {"LASTNEW", 573, 8, "09/04/91"},
    {"MAXDL", 581, 3, "999"},
    {"MAXDK", 584, 4, "9999"},
    {"CONF", 588, 30, "Public Access"},
    {"MLEVEL", 618, 4, "1000"},
    {"EXDATE", 622, 8, "09/04/91"},
    {"MEMO1", 630, 30, "MEMO1"},
    {"MEMO2", 660, 30, "MEMO2"},
}};

class ProgramConfig {
 public:
  static constexpr std::size_t kSize = 690;

  // The built-in settings used when "Quirno.Cfg" does not exist.
  static ProgramConfig Defaults();

  // The default style block: laid out as the first 176 bytes of a BulletinForm.
  std::span<std::uint8_t> Style() { return std::span(bytes_).first(BulletinForm::kStyleSize); }
  std::span<const std::uint8_t> Style() const { return std::span(bytes_).first(BulletinForm::kStyleSize); }
  std::int16_t StyleInt(std::size_t formOffset) const { return record::GetInt16(bytes_, formOffset); }
  void SetStyleInt(std::size_t formOffset, std::int16_t v) { record::PutInt16(bytes_, formOffset, v); }

  // Sample value number i (0..37) as stored, blank-padded to its width;
  // another index reads as empty and stores nothing.
  std::string_view SampleValue(int i) const {
    if (i < 0 || i >= static_cast<int>(kSampleFields.size())) return {};
    const SampleField& f = kSampleFields[static_cast<std::size_t>(i)];
    return record::Field(bytes_, f.offset, f.width);
  }
  void SetSampleValue(int i, std::string_view text) {
    if (i < 0 || i >= static_cast<int>(kSampleFields.size())) return;
    const SampleField& f = kSampleFields[static_cast<std::size_t>(i)];
    record::PutField(bytes_, f.offset, f.width, text);
  }
  // The same by code word ("SYSOP"); an unknown word reads as empty and stores nothing.
  std::string_view Sample(std::string_view code) const { return SampleValue(SampleIndex(code).value_or(-1)); }
  void SetSample(std::string_view code, std::string_view text) { SetSampleValue(SampleIndex(code).value_or(-1), text); }
  // Index of a code word (exact, case-sensitive match), if it is one of the 38.
  static std::optional<int> SampleIndex(std::string_view code) {
    for (std::size_t i = 0; i < kSampleFields.size(); ++i) {
      if (kSampleFields[i].code == code) return static_cast<int>(i);
    }
    return std::nullopt;
  }

  std::array<std::uint8_t, kSize>& Bytes() { return bytes_; }
  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
  friend bool operator==(const ProgramConfig&, const ProgramConfig&) = default;

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

inline ProgramConfig ProgramConfig::Defaults() {
  ProgramConfig c;
  BulletinForm style;  // borrow the form's accessors for the style block
  style.SetHeaderText("The Kelvane BBS");
  style.SetFooterText("The Kelvane BBS");
  style.SetBoxColor(4);
  style.SetBoxBackground(0);
  style.SetBoxType(2);
  style.SetHeaderTextColor(7);
  style.SetHeaderTextBackground(0);
  style.SetTextPosition(1);
  style.SetHeaderFillColor(7);
  style.SetHeaderFillBackground(0);
  style.SetHeaderFillChar(32);
  style.SetBodyTextColor(7);
  style.SetBodyTextBackground(0);
  style.SetFooterTextColor(7);
  style.SetFooterTextBackground(0);
  style.SetFooterFillColor(4);
  style.SetFooterFillBackground(7);
  style.SetFooterFillChar(32);
  std::ranges::copy(style.Style(), c.Style().begin());
  for (int i = 0; i < static_cast<int>(kSampleFields.size()); ++i) {
    c.SetSampleValue(i, kSampleFields[static_cast<std::size_t>(i)].fallback);
  }
  return c;
}

// Exchanges the form's style block with the configuration's, byte for byte.
inline void SwapStyleBlocks(BulletinForm& form, ProgramConfig& config) {
  std::ranges::swap_ranges(form.Style(), config.Style());
}

// A new form: blank, the configuration's default style, no body lines.
inline BulletinForm MakeNewForm(const ProgramConfig& config) {
  BulletinForm f;
  std::ranges::copy(config.Style(), f.Style().begin());
  f.SetLineCount(0);
  return f;
}

}  // namespace quirno
