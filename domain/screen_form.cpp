#include "domain/screen_form.h"

#include <algorithm>

namespace quirno {

namespace {

constexpr std::size_t kMaxRun = 255;
constexpr std::size_t kMinRun = 4;  // shorter repeats cost no more as plain values

// Decodes one stream body; nothing when an item is cut off by the body's end.
std::optional<std::vector<std::uint8_t>> DecodeBody(std::uint8_t method, std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> out;
  const std::size_t n = body.size();
  if (method == 0) return std::vector<std::uint8_t>(body.begin(), body.end());
  if (method == 1) {
    for (std::size_t i = 0; i < n;) {
      const std::uint8_t b = body[i++];
      if (b < 128) {
        out.push_back(b);
        continue;
      }
      if (i >= n) return std::nullopt;
      out.insert(out.end(), body[i++], static_cast<std::uint8_t>(b - 128));
    }
    return out;
  }
  if (n < 2) return std::nullopt;
  const std::uint8_t e0 = body[0], e1 = body[1];
  for (std::size_t i = 2; i < n;) {
    const std::uint8_t b = body[i];
    if (b != e0) {
      out.push_back(b);
      ++i;
    } else if (e1 == 0) {
      if (i + 3 > n) return std::nullopt;
      out.insert(out.end(), body[i + 1], body[i + 2]);
      i += 3;
    } else if (i + 1 < n && body[i + 1] == e1) {
      if (i + 4 > n) return std::nullopt;
      out.insert(out.end(), body[i + 2], body[i + 3]);
      i += 4;
    } else {
      out.push_back(b);  // a lone E0 is an ordinary value
      ++i;
    }
  }
  return out;
}

void AppendStream(std::vector<std::uint8_t>& out, std::uint8_t method, const std::vector<std::uint8_t>& body) {
  out.push_back(method);
  out.push_back(static_cast<std::uint8_t>(body.size() & 0xFF));
  out.push_back(static_cast<std::uint8_t>(body.size() >> 8));
  out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> StoredStream(std::span<const std::uint8_t> values) {
  std::vector<std::uint8_t> out;
  AppendStream(out, 0, std::vector<std::uint8_t>(values.begin(), values.end()));
  return out;
}

// Length of the run of equal values starting at i.
std::size_t RunLength(std::span<const std::uint8_t> v, std::size_t i) {
  std::size_t j = i + 1;
  while (j < v.size() && v[j] == v[i]) ++j;
  return j - i;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeScreenStream(std::span<const std::uint8_t> block, std::size_t& pos) {
  if (pos > block.size() || block.size() - pos < 3) return std::nullopt;
  const std::uint8_t method = block[pos];
  const std::size_t length = block[pos + 1] | (static_cast<std::size_t>(block[pos + 2]) << 8);
  if (block.size() - pos - 3 < length) return std::nullopt;
  auto values = DecodeBody(method, block.subspan(pos + 3, length));
  if (values) pos += 3 + length;
  return values;
}

std::optional<DecodedScreenForm> DecodeScreenForm(ScreenForm form) {
  if (form.size() < kScreenFormHeaderSize) return std::nullopt;
  DecodedScreenForm d;
  d.row = form[0];
  d.col = form[1];
  d.width = form[2];
  d.height = form[3];
  const bool hasTable = form[4] != 0;
  std::size_t pos = kScreenFormHeaderSize;
  std::span<const std::uint8_t> table;
  if (hasTable) {
    if (form.size() < pos + kAttributeTableSize) return std::nullopt;
    table = form.subspan(pos, kAttributeTableSize);
    pos += kAttributeTableSize;
  }
  const auto chars = DecodeScreenStream(form, pos);
  if (!chars) return std::nullopt;
  const auto attrs = DecodeScreenStream(form, pos);
  if (!attrs) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height);
  if (chars->size() != count || attrs->size() != count) return std::nullopt;
  d.cells.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t a = (*attrs)[i];
    if (hasTable) {
      if (a < 1 || a > kAttributeTableSize) return std::nullopt;
      a = table[a - 1];
    }
    d.cells[i] = Cell{(*chars)[i], a};
  }
  return d;
}

std::vector<std::uint8_t> EncodeCharacterStream(std::span<const std::uint8_t> values) {
  constexpr std::uint8_t kEscape = 0;
  std::vector<std::uint8_t> body{kEscape, 0};
  for (std::size_t i = 0; i < values.size();) {
    const std::uint8_t v = values[i];
    const std::size_t run = RunLength(values, i);
    if (run < kMinRun && v != kEscape) {
      body.insert(body.end(), run, v);
      i += run;
      continue;
    }
    for (std::size_t left = run; left > 0;) {
      const std::size_t n = std::min(left, kMaxRun);
      if (n < kMinRun && v != kEscape) {
        body.insert(body.end(), n, v);
      } else {
        body.insert(body.end(), {kEscape, static_cast<std::uint8_t>(n), v});
      }
      left -= n;
    }
    i += run;
  }
  if (body.size() > 0xFFFF) return StoredStream(values);
  std::vector<std::uint8_t> out;
  AppendStream(out, 2, body);
  return out;
}

std::vector<std::uint8_t> EncodeAttributeStream(std::span<const std::uint8_t> values) {
  if (std::ranges::any_of(values, [](std::uint8_t v) { return v >= 128; })) return StoredStream(values);
  std::vector<std::uint8_t> body;
  for (std::size_t i = 0; i < values.size();) {
    const std::uint8_t v = values[i];
    const std::size_t run = RunLength(values, i);
    if (run == 1) {
      body.push_back(v);
    } else {
      for (std::size_t left = run; left > 0;) {
        const std::size_t n = std::min(left, kMaxRun);
        body.insert(body.end(), {static_cast<std::uint8_t>(v + 128), static_cast<std::uint8_t>(n)});
        left -= n;
      }
    }
    i += run;
  }
  if (body.size() > 0xFFFF) return StoredStream(values);
  std::vector<std::uint8_t> out;
  AppendStream(out, 1, body);
  return out;
}

std::vector<std::uint8_t> EncodeScreenForm(int row, int col, int width, int height, std::span<const Cell> cells) {
  std::vector<std::uint8_t> chars, attrs;
  chars.reserve(cells.size());
  attrs.reserve(cells.size());
  for (const Cell& c : cells) {
    chars.push_back(c.ch);
    attrs.push_back(c.attr);
  }
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col),
                                static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 0};
  const auto cs = EncodeCharacterStream(chars);
  const auto as = EncodeAttributeStream(attrs);
  out.insert(out.end(), cs.begin(), cs.end());
  out.insert(out.end(), as.begin(), as.end());
  return out;
}

}  // namespace quirno
