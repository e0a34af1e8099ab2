// Fuzz harness: the screen-image decoder on any bytes, and the encoder on what it decodes.
//
// Input: a screen image block as the program stores one. Invariants: reading
// its streams one after another never goes past the block; a block that
// decodes encodes to one that decodes to the same position, size and cells.
#include <span>
#include <string>
#include <vector>

#include "domain/screen_form.h"
#include "fuzz/harnesses.h"

namespace quirno::fuzz {
namespace {

std::string Shape(const DecodedScreenForm& d) {
  return std::to_string(d.width) + "x" + std::to_string(d.height) + " at " + std::to_string(d.row) + ":" +
         std::to_string(d.col);
}

}  // namespace

int FuzzScreenForm(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> block(data, size);

  // The streams after the header (and the table, if the flag says so), each read from where the last one stopped.
  std::size_t pos = kScreenFormHeaderSize + (size > 4 && data[4] != 0 ? kAttributeTableSize : 0);
  for (std::size_t before = pos; DecodeScreenStream(block, pos); before = pos) {
    if (pos > size || pos < before + 3) {
      throw Violation("a stream read from " + std::to_string(before) + " ends at " + std::to_string(pos) +
                      " in a block of " + std::to_string(size));
    }
  }

  const auto first = DecodeScreenForm(block);
  if (!first) return 0;
  const std::size_t count = static_cast<std::size_t>(first->width) * static_cast<std::size_t>(first->height);
  if (first->cells.size() != count) {
    throw Violation("decoded " + std::to_string(first->cells.size()) + " cells for " + Shape(*first));
  }
  const std::vector<std::uint8_t> encoded =
      EncodeScreenForm(first->row, first->col, first->width, first->height, first->cells);
  const auto second = DecodeScreenForm(encoded);
  if (!second) throw Violation("the encoding of a decoded " + Shape(*first) + " image does not decode");
  if (second->row != first->row || second->col != first->col || second->width != first->width ||
      second->height != first->height) {
    throw Violation("decoded " + Shape(*first) + ", encoded and decoded again " + Shape(*second));
  }
  if (second->cells != first->cells) {
    std::size_t i = 0;
    while (i < count && second->cells[i] == first->cells[i]) ++i;
    throw Violation("cell " + std::to_string(i) + " of " + Shape(*first) + " changed by encoding and decoding");
  }
  return 0;
}

}  // namespace quirno::fuzz
