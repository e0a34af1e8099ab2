// The old helpers' file listing, table sort and last character code.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "toolkit/compat/compat.h"

namespace quirno {
namespace {

constexpr std::int16_t kEmptyPath = -1;
constexpr std::int16_t kBadTable = -2;
constexpr std::int16_t kTableFull = -3;

// The entries a DOS search with this attribute mask returns: read-only and
// archive entries always, hidden, system and directory entries only when asked.
bool MaskAdmits(const DirEntry& e, std::int16_t mask) {
  const auto special = static_cast<std::uint8_t>(dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory);
  return (e.attributes & special & ~static_cast<std::uint8_t>(mask)) == 0;
}

void PutLe(std::uint8_t* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int64_t GetSigned(const std::uint8_t* p, std::size_t bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  if (bytes < 8 && (v >> (8 * bytes - 1)) & 1) v |= ~std::uint64_t{0} << (8 * bytes);
  return static_cast<std::int64_t>(v);
}

double GetFloat(const std::uint8_t* p, std::size_t bytes) {
  if (bytes == 4) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

// The directory search behind CountFiles and ListFiles; nullopt (with the
// error code set) when the pattern is empty or the search fails.
std::optional<std::vector<DirEntry>> Search(Toolkit& tk, const FileSystem& fs, std::string_view pattern) {
  if (pattern.empty()) {
    tk.SetLastError(kEmptyPath);
    return std::nullopt;
  }
  int err = 0;
  auto entries = fs.List(pattern, &err);
  tk.SetLastError(static_cast<std::int16_t>(err));
  if (err) return std::nullopt;
  return entries;
}

}  // namespace

std::int16_t CountFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask) {
  const auto entries = Search(tk, fs, pattern);
  if (!entries) return -1;
  const auto n =
      std::count_if(entries->begin(), entries->end(), [&](const DirEntry& e) { return MaskAdmits(e, attrMask); });
  return static_cast<std::int16_t>(std::min<std::ptrdiff_t>(n, 32767));
}

std::int16_t ListFiles(Toolkit& tk, const FileSystem& fs, std::string_view pattern, std::int16_t attrMask,
                       std::span<FileEntry> table) {
  const auto entries = Search(tk, fs, pattern);
  if (!entries) return -1;
  std::size_t written = 0;
  for (const DirEntry& e : *entries) {
    if (!MaskAdmits(e, attrMask)) continue;
    if (written == table.size()) {
      tk.SetLastError(kTableFull);
      return -1;
    }
    std::uint8_t* b = table[written].bytes.data();
    PutLe(b + 0, e.attributes, 2);
    PutLe(b + 2, e.dosTime, 2);
    PutLe(b + 4, 0, 2);
    PutLe(b + 6, e.dosDate, 2);
    PutLe(b + 8, e.size, 4);
    for (std::size_t i = 0; i < 12; ++i) b[12 + i] = i < e.name.size() ? static_cast<std::uint8_t>(e.name[i]) : ' ';
    ++written;
  }
  return static_cast<std::int16_t>(std::min<std::size_t>(written, 32767));
}

void SortTable(Toolkit& tk, std::span<std::uint8_t> records, std::size_t recordSize, int firstIndex,
               const ScreenContext& ctx) {
  if (recordSize == 0 || records.size() % recordSize != 0) {
    tk.SetLastError(kBadTable);
    return;
  }
  const long n = static_cast<long>(records.size() / recordSize);
  const long lo = std::max<long>(ctx.param1, firstIndex);
  const long hi = std::min<long>(ctx.count, firstIndex + n - 1);
  if (hi - lo + 1 < 2) return;

  if (ctx.param2 < 1 || static_cast<std::size_t>(ctx.param2) > recordSize) {
    tk.SetLastError(kBadTable);
    return;
  }
  const std::size_t keyAt = static_cast<std::size_t>(ctx.param2 - 1);
  std::size_t keyLen = ctx.fieldLength > 0 ? static_cast<std::size_t>(ctx.fieldLength) : recordSize - keyAt;
  const int kind = ctx.param3;
  const bool sizeOk = kind == 2   ? true
                      : kind == 0 ? (keyLen == 2 || keyLen == 4 || keyLen == 8)
                      : kind == 1 ? (keyLen == 4 || keyLen == 8)
                                  : false;
  if (!sizeOk || (kind != 2 && keyAt + keyLen > recordSize)) {
    tk.SetLastError(kBadTable);
    return;
  }
  keyLen = std::min(keyLen, recordSize - keyAt);  // a text key stops at the end of the record

  const std::size_t first = static_cast<std::size_t>(lo - firstIndex);
  const std::size_t count = static_cast<std::size_t>(hi - lo + 1);
  const std::vector<std::uint8_t> copy(records.begin() + static_cast<std::ptrdiff_t>(first * recordSize),
                                       records.begin() + static_cast<std::ptrdiff_t>((first + count) * recordSize));
  auto key = [&](std::size_t i) { return copy.data() + i * recordSize + keyAt; };
  // -1, 0, 1; NaN sorts after every number so the order stays strict.
  auto compare = [&](std::size_t a, std::size_t b) -> int {
    if (kind == 2) {
      const int c = std::memcmp(key(a), key(b), keyLen);
      return (c > 0) - (c < 0);
    }
    if (kind == 0) {
      const auto x = GetSigned(key(a), keyLen), y = GetSigned(key(b), keyLen);
      return (x > y) - (x < y);
    }
    const double x = GetFloat(key(a), keyLen), y = GetFloat(key(b), keyLen);
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) - std::isnan(y);
    return (x > y) - (x < y);
  };
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  const bool descending = ctx.param4 != 0;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = compare(a, b);
    return descending ? c > 0 : c < 0;
  });
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(records.data() + (first + i) * recordSize, copy.data() + order[i] * recordSize, recordSize);
  }
  tk.SetLastError(0);
}

int LastCharCode(std::string_view text) { return text.empty() ? -1 : static_cast<unsigned char>(text.back()); }

}  // namespace quirno
