// The bulletin design record: 4188 bytes, the content of a NAME.FRM file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "domain/record_bytes.h"

namespace quirno {

class BulletinForm {
 public:
  static constexpr std::size_t kSize = 4188;
  static constexpr std::size_t kStyleSize = 176;  // HeaderText .. FooterFillChar
  static constexpr int kMaxLines = 50;
  static constexpr std::size_t kLineWidth = 78;

  // Offsets of the fields.
  static constexpr std::size_t kHeaderText = 0, kHeaderTextWidth = 67;
  static constexpr std::size_t kFooterText = 67, kFooterTextWidth = 77;
  static constexpr std::size_t kBoxColor = 144, kBoxBackground = 146, kBoxType = 148, kHeaderTextColor = 150,
                               kHeaderTextBackground = 152, kTextPosition = 154, kHeaderFillColor = 156,
                               kHeaderFillBackground = 158, kHeaderFillChar = 160, kBodyTextColor = 162,
                               kBodyTextBackground = 164, kFooterTextColor = 166, kFooterTextBackground = 168,
                               kFooterFillColor = 170, kFooterFillBackground = 172, kFooterFillChar = 174,
                               kLineCount = 176, kBodyLines = 178, kScreenFlags = 4078, kBulletinName = 4080,
                               kNameWidth = 8, kBulletinPath = 4088, kPathWidth = 50, kBulletinDescription = 4138,
                               kDescriptionWidth = 50;

  // ScreenFlags bits.
  static constexpr std::int16_t kClearStartScreen = 1, kAllowPausing = 2, kAbortableScreen = 4;

  std::string_view HeaderText() const { return Text(kHeaderText, kHeaderTextWidth); }
  void SetHeaderText(std::string_view t) { SetText(kHeaderText, kHeaderTextWidth, t); }
  std::string_view FooterText() const { return Text(kFooterText, kFooterTextWidth); }
  void SetFooterText(std::string_view t) { SetText(kFooterText, kFooterTextWidth, t); }

#define QUIRNO_INT_FIELD(Name)                                            \
  std::int16_t Name() const { return record::GetInt16(bytes_, k##Name); } \
  void Set##Name(std::int16_t v) { record::PutInt16(bytes_, k##Name, v); }
  QUIRNO_INT_FIELD(BoxColor)
  QUIRNO_INT_FIELD(BoxBackground)
  QUIRNO_INT_FIELD(BoxType)
  QUIRNO_INT_FIELD(HeaderTextColor)
  QUIRNO_INT_FIELD(HeaderTextBackground)
  QUIRNO_INT_FIELD(TextPosition)
  QUIRNO_INT_FIELD(HeaderFillColor)
  QUIRNO_INT_FIELD(HeaderFillBackground)
  QUIRNO_INT_FIELD(HeaderFillChar)
  QUIRNO_INT_FIELD(BodyTextColor)
  QUIRNO_INT_FIELD(BodyTextBackground)
  QUIRNO_INT_FIELD(FooterTextColor)
  QUIRNO_INT_FIELD(FooterTextBackground)
  QUIRNO_INT_FIELD(FooterFillColor)
  QUIRNO_INT_FIELD(FooterFillBackground)
  QUIRNO_INT_FIELD(FooterFillChar)
  QUIRNO_INT_FIELD(LineCount)
  QUIRNO_INT_FIELD(ScreenFlags)
#undef QUIRNO_INT_FIELD

  // The three screen options, bits 0-2 of ScreenFlags; the other bits are left as they are.
  bool ClearStartScreen() const { return (ScreenFlags() & kClearStartScreen) != 0; }
  bool AllowPausing() const { return (ScreenFlags() & kAllowPausing) != 0; }
  bool AbortableScreen() const { return (ScreenFlags() & kAbortableScreen) != 0; }
  void SetScreenFlag(std::int16_t bit, bool on) {
    SetScreenFlags(static_cast<std::int16_t>(on ? (ScreenFlags() | bit) : (ScreenFlags() & ~bit)));
  }

  // Body line i, 1-based (1..50), 78 bytes as stored. Outside 1..50 a line
  // reads as empty and is never stored, so a bad index cannot reach other fields.
  std::string_view BodyLine(int i) const {
    return i >= 1 && i <= kMaxLines ? Text(BodyOffset(i), kLineWidth) : std::string_view{};
  }
  void SetBodyLine(int i, std::string_view t) {
    if (i >= 1 && i <= kMaxLines) SetText(BodyOffset(i), kLineWidth, t);
  }

  std::string_view BulletinName() const { return Text(kBulletinName, kNameWidth); }
  void SetBulletinName(std::string_view t) { SetText(kBulletinName, kNameWidth, t); }
  std::string_view BulletinPath() const { return Text(kBulletinPath, kPathWidth); }
  void SetBulletinPath(std::string_view t) { SetText(kBulletinPath, kPathWidth, t); }
  std::string_view BulletinDescription() const { return Text(kBulletinDescription, kDescriptionWidth); }
  void SetBulletinDescription(std::string_view t) { SetText(kBulletinDescription, kDescriptionWidth, t); }

  // No bulletin is open while the name's first byte is code 0.
  bool IsOpen() const { return bytes_[kBulletinName] != 0; }

  std::span<std::uint8_t> Style() { return std::span(bytes_).first(kStyleSize); }
  std::span<const std::uint8_t> Style() const { return std::span(bytes_).first(kStyleSize); }

  std::array<std::uint8_t, kSize>& Bytes() { return bytes_; }
  const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }
  friend bool operator==(const BulletinForm&, const BulletinForm&) = default;

 private:
  static constexpr std::size_t BodyOffset(int i) { return kBodyLines + kLineWidth * static_cast<std::size_t>(i - 1); }
  std::string_view Text(std::size_t off, std::size_t w) const { return record::Field(bytes_, off, w); }
  void SetText(std::size_t off, std::size_t w, std::string_view t) { record::PutField(bytes_, off, w, t); }

  std::array<std::uint8_t, kSize> bytes_{};  // zero bytes until assigned
};

// 4188 zero bytes: no bulletin open.
inline BulletinForm BlankForm() { return BulletinForm{}; }

}  // namespace quirno
