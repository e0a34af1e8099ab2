// Drawing, saved regions and number formatting on the console's cell grid.
#include <algorithm>
#include <array>
#include <new>

#include "platform/color_pair.h"
#include "toolkit/toolkit.h"

namespace quirno {
namespace {

constexpr int kCells = Console::kRows * Console::kCols;
constexpr std::array<std::uint8_t, 4> kSignature{0xDE, 0xAD, 0xBE, 0xEF};
constexpr std::size_t kHeaderSize = 30;

// Border characters: top-left, top-right, bottom-left, bottom-right, top, left, bottom, right.
using BoxChars = std::array<std::uint8_t, 8>;
constexpr std::array<BoxChars, 8> kBoxStyles{{
    {32, 32, 32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 196, 179, 196, 179},
    {201, 187, 200, 188, 205, 186, 205, 186},
    {213, 184, 212, 190, 205, 179, 205, 179},
    {214, 183, 211, 189, 196, 186, 196, 186},
    {219, 219, 219, 219, 223, 221, 220, 222},
    {220, 220, 223, 223, 220, 221, 223, 222},
    {219, 219, 219, 219, 223, 219, 220, 219},
}};

BoxChars BoxCharsFor(int style) {
  if (style >= 0 && style < static_cast<int>(kBoxStyles.size())) return kBoxStyles[static_cast<std::size_t>(style)];
  BoxChars c;
  c.fill(static_cast<std::uint8_t>(style));
  return c;
}

void PutInt16(std::vector<std::uint8_t>& b, std::size_t off, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  b[off] = static_cast<std::uint8_t>(u & 0xFF);
  b[off + 1] = static_cast<std::uint8_t>(u >> 8);
}
int GetInt16(const std::vector<std::uint8_t>& b, std::size_t off) {
  return static_cast<std::int16_t>(b[off] | (b[off + 1] << 8));
}

struct Area {
  int top, bottom, left, right;  // 1-based, inclusive
  int Rows() const { return bottom - top + 1; }
  int Cols() const { return right - left + 1; }
};

Area SavedArea(const std::vector<std::uint8_t>& b) {
  return {GetInt16(b, 6) + 1, GetInt16(b, 8) + 1, GetInt16(b, 10) + 1, GetInt16(b, 12) + 1};
}

bool OnScreen(int top, int left, int bottom, int right) {
  return top >= 1 && left >= 1 && bottom <= Console::kRows && right <= Console::kCols && top <= bottom && left <= right;
}

}  // namespace

TextAttribute Toolkit::MakeAttribute(int foreground, int background) {
  // A foreground of 16-31 is the colour 0-15 blinking.
  return ColorPair(foreground, (background & 7) | (foreground & 16 ? 8 : 0)).Attribute();
}

void Toolkit::PrintAt(std::string_view text, int row, int col, int attr) {
  int index = (row - 1) * Console::kCols + (col - 1);
  for (unsigned char ch : text) {
    if (index >= kCells) break;
    if (index >= 0) {
      const int r = index / Console::kCols + 1, c = index % Console::kCols + 1;
      Cell cell = console_.Get(r, c);
      cell.ch = ch;
      if (attr != kKeepAttribute) cell.attr = static_cast<std::uint8_t>(attr);
      console_.Put(r, c, cell);
    }
    ++index;
  }
}

std::string Toolkit::NumberText(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string Toolkit::FormatNumber(std::string_view number, std::string_view mask, int fill) {
  const char fillChar = fill == 0 ? ' ' : static_cast<char>(fill);
  // Parse the number text: sign, integer digits, decimals.
  bool negative = false;
  std::string intDigits, fracDigits;
  bool inFraction = false;
  for (char ch : number) {
    if (ch == '-')
      negative = true;
    else if (ch == '.')
      inFraction = true;
    else if (ch >= '0' && ch <= '9')
      (inFraction ? fracDigits : intDigits).push_back(ch);
  }
  const std::size_t point = mask.find('.');
  const std::size_t intWidth = point == std::string_view::npos ? mask.size() : point;
  std::size_t decimals = 0;
  if (point != std::string_view::npos) {
    while (point + 1 + decimals < mask.size() && mask[point + 1 + decimals] == '#') ++decimals;
  }
  // Round to the kept decimals: a remaining digit of 5 or more rounds up.
  const bool roundUp = fracDigits.size() > decimals && fracDigits[decimals] >= '5';
  fracDigits.resize(decimals, '0');
  if (intDigits.empty()) intDigits = "0";
  if (roundUp) {
    std::string all = intDigits + fracDigits;
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[static_cast<std::size_t>(i)] == '9') all[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
      ++all[static_cast<std::size_t>(i)];
    else
      all.insert(all.begin(), '1');
    intDigits = all.substr(0, all.size() - decimals);
    fracDigits = all.substr(all.size() - decimals);
  }
  // Strip leading zeros but keep one digit.
  const std::size_t nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? "0" : intDigits.substr(nz);
  if (negative && intDigits == "0" && fracDigits.find_first_not_of('0') == std::string::npos) negative = false;

  const bool group = mask.find(',') != std::string_view::npos;
  const bool floatingDollar = mask.find("$$") != std::string_view::npos;
  const bool fixedDollar = !floatingDollar && mask.find('$') != std::string_view::npos;
  const bool plus = !mask.empty() && mask[0] == '+';

  // The integer part's characters, right to left.
  std::string left;
  for (std::size_t i = 0; i < intDigits.size(); ++i) {
    if (group && i > 0 && i % 3 == 0) left.push_back(',');
    left.push_back(intDigits[intDigits.size() - 1 - i]);
  }
  if (negative)
    left.push_back('-');
  else if (plus)
    left.push_back('+');
  if (floatingDollar) left.push_back('$');

  std::string out(mask.size(), fillChar);
  if (point != std::string_view::npos) {
    out[point] = '.';
    for (std::size_t i = 0; i < decimals; ++i) out[point + 1 + i] = fracDigits[i];
    for (std::size_t i = point + 1 + decimals; i < mask.size(); ++i) out[i] = fillChar;
  }
  if (left.size() > intWidth) {
    // Overflow: the low-order characters that fit, and a percent sign in front.
    for (std::size_t i = 0; i < intWidth; ++i) out[intWidth - 1 - i] = left[i];
    if (!out.empty()) out[0] = '%';
    return out;
  }
  for (std::size_t i = 0; i < left.size(); ++i) out[intWidth - 1 - i] = left[i];
  if (fixedDollar && intWidth > left.size()) out[0] = '$';
  return out;
}

void Toolkit::DrawBox(const ScreenContext& ctx) {
  const BoxChars b = BoxCharsFor(ctx.boxStyle);
  const int top = ctx.top, left = ctx.left, bottom = ctx.bottom, right = ctx.right;
  const int border = ctx.borderAttr & 0xFF;
  auto put = [&](int r, int c, std::uint8_t ch, int attr) {
    if (!Console::InGrid(r, c)) return;
    console_.Put(r, c, Cell{ch, static_cast<std::uint8_t>(attr)});
  };
  auto edgeRow = [&](int r, std::uint8_t first, std::uint8_t mid, std::uint8_t last) {
    put(r, left, first, border);
    if (right > left) {
      for (int c = left + 1; c < right; ++c) put(r, c, mid, border);
      put(r, right, last, border);
    }
  };
  edgeRow(top, b[0], b[4], b[1]);
  if (bottom > top) {
    for (int r = top + 1; r < bottom; ++r) {
      put(r, left, b[5], border);
      if (right > left) {
        if (ctx.textAttr != 0) {
          for (int c = left + 1; c < right; ++c) put(r, c, ' ', ctx.textAttr & 0xFF);
        }
        put(r, right, b[7], border);
      }
    }
    edgeRow(bottom, b[2], b[6], b[3]);
  }

  // Shadow: two strips, each only when it lies wholly on the screen.
  if (ctx.shadowAttr == 0 || ctx.shadowPosition < 0 || ctx.shadowPosition > 3) return;
  const int w = ctx.shadowWidth, h = ctx.shadowHeight;
  const bool toRight = ctx.shadowPosition == 0 || ctx.shadowPosition == 2;
  const bool below = ctx.shadowPosition == 0 || ctx.shadowPosition == 1;
  if (!below && top - h < 1) return;
  if (h > 0 && right == left) return;  // a one-column box gets no shadow with a horizontal strip
  const bool mono = console_.Monochrome();
  auto shade = [&](int t, int l, int bt, int rt) {
    if (!OnScreen(t, l, bt, rt)) return;
    for (int r = t; r <= bt; ++r) {
      for (int c = l; c <= rt; ++c) {
        Cell cell = console_.Get(r, c);
        cell.attr = static_cast<std::uint8_t>(ctx.shadowAttr);
        // A monochrome display shows the shadow's dark colours as underlined text: plain blanks instead.
        if (mono) cell = Cell{' ', 0x07};
        console_.Put(r, c, cell);
      }
    }
  };
  if (h > 0) {
    const int rt = below ? bottom + 1 : top - h;
    const int shift = toRight ? w : -w;
    shade(rt, left + shift, rt + h - 1, right + shift);
  }
  if (w > 0 && bottom > top) {
    const int cl = toRight ? right + 1 : left - w;
    const int shift = below ? h : -h;
    shade(top + shift, cl, bottom + shift, cl + w - 1);
  }
}

void Toolkit::DrawBox(Rect area, const BoxLook& look) {
  ScreenContext ctx = defaults_;
  ctx.SetRect(area.top, area.left, area.bottom, area.right);
  ctx.boxStyle = static_cast<std::int16_t>(look.style);
  ctx.borderAttr = look.border;
  ctx.textAttr = look.fill;
  ctx.shadowAttr = static_cast<std::int16_t>(look.shadow);
  DrawBox(ctx);
}

void Toolkit::Paint(Rect area, TextAttribute attr) {
  if (area.right < area.left || area.bottom < area.top) return;
  for (int r = area.top; r <= area.bottom; ++r) {
    for (int c = area.left; c <= area.right; ++c) {
      if (!Console::InGrid(r, c)) continue;
      Cell cell = console_.Get(r, c);
      cell.attr = attr;
      console_.Put(r, c, cell);
    }
  }
}

void Toolkit::PrintNumberAt(int row, int col, std::string_view number, std::string_view mask, TextAttribute attr,
                            int fill) {
  PrintAt(FormatNumber(number, mask, fill), row, col, attr);
}

void Toolkit::PaintRegion(const ScreenContext& ctx) {
  Paint({ctx.top, ctx.left, ctx.bottom, ctx.right}, static_cast<TextAttribute>(ctx.param1));
}

std::uint8_t Toolkit::ReadScreenChar(int row, int col) const { return console_.Get(row, col).ch; }

namespace {
// The area a save takes: the rectangle and the shadow beside it, on each side only where it stays on the screen.
Area WithShadow(Area a, int shadowAttr, int position, int width, int height) {
  if (shadowAttr != 0) {
    const bool toRight = position == 0 || position == 2;
    const bool below = position == 0 || position == 1;
    if (toRight && a.right + width <= Console::kCols) a.right += width;
    if (!toRight && a.left - width >= 1) a.left -= width;
    if (below && a.bottom + height <= Console::kRows) a.bottom += height;
    if (!below && a.top - height >= 1) a.top -= height;
  }
  return a;
}
}  // namespace

std::int16_t Toolkit::SaveRegion(ScreenContext& ctx) {
  const Area a = WithShadow({ctx.top, ctx.bottom, ctx.left, ctx.right}, ctx.shadowAttr, ctx.shadowPosition,
                            ctx.shadowWidth, ctx.shadowHeight);
  std::int16_t size = 0;
  const std::int16_t handle = SaveArea({a.top, a.left, a.bottom, a.right}, ctx.param1, ctx.saveHandle, size);
  if (handle < 0) return -1;
  ctx.lastSaveSize = size;
  ctx.saveHandle = handle;
  return handle;
}

std::int16_t Toolkit::Save(Rect area, int shadowAttr) {
  const Area a = WithShadow({area.top, area.bottom, area.left, area.right}, shadowAttr, defaults_.shadowPosition,
                            defaults_.shadowWidth, defaults_.shadowHeight);
  std::int16_t size = 0;
  return SaveArea({a.top, a.left, a.bottom, a.right}, 1, 0, size);
}

std::int16_t Toolkit::SaveArea(Rect area, std::int16_t tag, std::int16_t reuse, std::int16_t& savedSize) {
  const Area a{area.top, area.bottom, area.left, area.right};
  if (!OnScreen(a.top, a.left, a.bottom, a.right)) {
    error_ = screen_error::kFailed;
    return -1;
  }
  const std::size_t cellBytes = static_cast<std::size_t>(a.Rows() * a.Cols() * 2);
  const std::size_t size = (cellBytes + 45) & ~static_cast<std::size_t>(15);

  std::int16_t handle = reuse;
  auto existing = regions_.find(handle);
  if (existing == regions_.end()) {
    if (region_bytes_ + size > region_budget_) {
      error_ = screen_error::kNoMemory;
      return -1;
    }
    try {
      while (handle <= 0 || regions_.count(handle)) {
        handle = next_handle_;
        next_handle_ = static_cast<std::int16_t>(next_handle_ >= 32000 ? 1 : next_handle_ + 1);
      }
      existing = regions_.emplace(handle, std::vector<std::uint8_t>(size)).first;
    } catch (const std::bad_alloc&) {
      error_ = screen_error::kNoMemory;
      return -1;
    }
    region_bytes_ += size;
  } else {
    region_bytes_ = region_bytes_ - existing->second.size() + size;
    existing->second.assign(size, 0);
  }
  std::vector<std::uint8_t>& b = existing->second;
  std::copy(kSignature.begin(), kSignature.end(), b.begin());
  PutInt16(b, 4, tag);
  PutInt16(b, 6, a.top - 1);
  PutInt16(b, 8, a.bottom - 1);
  PutInt16(b, 10, a.left - 1);
  PutInt16(b, 12, a.right - 1);
  PutInt16(b, 14, static_cast<int>(size));
  std::size_t off = kHeaderSize;
  for (int r = a.top; r <= a.bottom; ++r) {
    for (int c = a.left; c <= a.right; ++c) {
      const Cell cell = console_.Get(r, c);
      b[off++] = cell.ch;
      b[off++] = cell.attr;
    }
  }
  savedSize = static_cast<std::int16_t>(size);
  error_ = screen_error::kNone;
  return handle;
}

namespace {
// Draws the cells of `part` (inside the saved area) with its top-left at (row, col).
void DrawSaved(Console& con, const std::vector<std::uint8_t>& b, const Area& saved, const Area& part, int row,
               int col) {
  for (int r = part.top; r <= part.bottom; ++r) {
    for (int c = part.left; c <= part.right; ++c) {
      const std::size_t off =
          kHeaderSize + static_cast<std::size_t>(((r - saved.top) * saved.Cols() + (c - saved.left)) * 2);
      con.Put(row + (r - part.top), col + (c - part.left), Cell{b[off], b[off + 1]});
    }
  }
}
}  // namespace

std::int16_t Toolkit::RestoreRegion(ScreenContext& ctx) {
  return PutBack(ctx.saveHandle, nullptr, ctx.param2 != 0, ctx.param3, ctx.param4, ctx.param1 == 0);
}

std::int16_t Toolkit::RestorePartialRegion(ScreenContext& ctx) {
  const Rect part{ctx.top, ctx.left, ctx.bottom, ctx.right};
  return PutBack(ctx.saveHandle, &part, ctx.param2 != 0, ctx.param3, ctx.param4, ctx.param1 == 0);
}

std::int16_t Toolkit::Restore(std::int16_t handle, bool release) {
  return PutBack(handle, nullptr, false, 0, 0, release);
}

std::int16_t Toolkit::RestorePart(std::int16_t handle, Rect part, bool release) {
  return PutBack(handle, &part, false, 0, 0, release);
}

std::int16_t Toolkit::PutBack(std::int16_t handle, const Rect* part, bool moved, int row, int col, bool release) {
  auto it = regions_.find(handle);
  if (it == regions_.end() || !std::equal(kSignature.begin(), kSignature.end(), it->second.begin())) {
    error_ = screen_error::kFailed;
    return -1;
  }
  const Area saved = SavedArea(it->second);
  const Area area = part != nullptr ? Area{part->top, part->bottom, part->left, part->right} : saved;
  if (area.top < saved.top || area.bottom > saved.bottom || area.left < saved.left || area.right > saved.right ||
      area.top > area.bottom || area.left > area.right) {
    error_ = screen_error::kNoFit;
    return -1;
  }
  if (!moved) {
    row = area.top;
    col = area.left;
  }
  if (!OnScreen(row, col, row + area.Rows() - 1, col + area.Cols() - 1)) {
    error_ = screen_error::kNoFit;
    return -1;
  }
  DrawSaved(console_, it->second, saved, area, row, col);
  if (release) ReleaseRegion(handle);
  error_ = screen_error::kNone;
  return 0;
}

std::int16_t Toolkit::ReleaseRegion(std::int16_t handle) {
  auto it = regions_.find(handle);
  if (it == regions_.end()) return -1;
  region_bytes_ -= it->second.size();
  regions_.erase(it);
  return 0;
}

const std::vector<std::uint8_t>* Toolkit::RegionBytes(std::int16_t handle) const {
  auto it = regions_.find(handle);
  return it == regions_.end() ? nullptr : &it->second;
}

}  // namespace quirno
