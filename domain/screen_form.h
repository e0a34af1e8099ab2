// Stored, run-length compressed screen images (ScreenForm): decoding and encoding.
//
// A ScreenForm is a byte block: default row, default column, width, height,
// table flag, the 20-byte attribute table when the flag is set, then the
// character stream and the attribute stream. Each stream is a method byte, a
// little-endian body length and the body:
//   method 0   the values, one byte each;
//   method 1   b < 128 is the value b; b >= 128 is followed by a count n and
//              stands for n copies of b - 128;
//   method 2+  the body starts with the escape pair E0 E1. With E1 = 0 a run
//              is E0 n v; with E1 != 0 it is E0 E1 n v; any other byte is a
//              value. A count of 0 stands for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/console.h"

namespace quirno {

using ScreenForm = std::span<const std::uint8_t>;

inline constexpr std::size_t kScreenFormHeaderSize = 5;
inline constexpr std::size_t kAttributeTableSize = 20;

struct DecodedScreenForm {
  int row = 1, col = 1;       // default top-left cell, 1-based
  int width = 0, height = 0;  // in cells
  std::vector<Cell> cells;    // width x height, row-major
};

// Decodes the stream that starts at `pos` and moves `pos` past it. Returns
// nothing when the stream is cut short by the end of the block.
std::optional<std::vector<std::uint8_t>> DecodeScreenStream(std::span<const std::uint8_t> block, std::size_t& pos);

// Decodes a whole image. Returns nothing for a malformed block: cut short, a
// stream with another number of values than width x height, or an attribute
// index outside the table.
std::optional<DecodedScreenForm> DecodeScreenForm(ScreenForm form);

// Character stream: method 2 with the escape 0, 0; a character repeated at
// least 4 times (and every character 0) becomes a run, runs split at 255.
std::vector<std::uint8_t> EncodeCharacterStream(std::span<const std::uint8_t> values);
// Attribute stream: method 1 with runs (every value below 128), else method 0.
std::vector<std::uint8_t> EncodeAttributeStream(std::span<const std::uint8_t> values);
// A whole image without an attribute table; `cells` holds width x height cells.
std::vector<std::uint8_t> EncodeScreenForm(int row, int col, int width, int height, std::span<const Cell> cells);

}  // namespace quirno
