// Placeholder until this module is built.
#include "toolkit/toolkit.h"

namespace quirno {
void Toolkit::InitScreenContext(ScreenContext&) {}
TextAttribute Toolkit::MakeAttribute(int fg, int bg) { return static_cast<TextAttribute>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 128 : 0)); }
void Toolkit::PrintAt(std::string_view, int, int, int) {}
void Toolkit::PrintField(std::string_view, const ScreenContext&) {}
void Toolkit::PrintNumber(const ScreenContext&, std::string_view, std::string_view) {}
std::string Toolkit::NumberText(long long v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }
std::string Toolkit::FormatNumber(std::string_view, std::string_view mask, int) { return std::string(mask.size(), ' '); }
void Toolkit::DrawBox(const ScreenContext&) {}
void Toolkit::PaintRegion(const ScreenContext&) {}
std::uint8_t Toolkit::ReadScreenChar(int row, int col) const { return console_.Get(row, col).ch; }
std::string Toolkit::ReadScreenText(const ScreenContext&) { return {}; }
std::int16_t Toolkit::SaveRegion(ScreenContext&) { return -1; }
std::int16_t Toolkit::RestoreRegion(ScreenContext&) { return -1; }
std::int16_t Toolkit::RestorePartialRegion(ScreenContext&) { return -1; }
std::int16_t Toolkit::ReleaseRegion(std::int16_t) { return -1; }
const std::vector<std::uint8_t>* Toolkit::RegionBytes(std::int16_t) const { return nullptr; }
int Toolkit::ResetMouse() { return 0; }
void Toolkit::HideMouse() {}
void Toolkit::ShowMouse() {}
void Toolkit::WaitMouseRelease() {}
void Toolkit::SetMouseRange(const ScreenContext&) {}
int Toolkit::ReadInputState(ScreenContext&) { return 0; }
std::int16_t Toolkit::ReadMouseState(ScreenContext&) { return 0; }
void Toolkit::GetKeyOrMouse(ScreenContext&, std::string& k, int) { k.clear(); }
int Toolkit::MouseHitTest(std::span<const HitZone>, int, const ScreenContext&) const { return -1; }
void Toolkit::ReadShiftKeys(std::array<std::int16_t, 8>& f) const { f.fill(0); }
void Toolkit::PlaySound(int) {}
}  // namespace quirno
