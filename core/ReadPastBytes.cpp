/*
 * Discards stream bytes through one reused buffer.
 */
#include "core/ReadPastBytes.h"

#include <algorithm>
#include <vector>

int ReadPastBytes(const ReadExactlyFn& readExactly, uint32_t length, uint32_t pieceSize) {
  std::vector<uint8_t> piece(std::min(length, pieceSize));
  for (uint32_t left = length; left > 0;) {
    // Length 10 with pieceSize 4 reads 4, 4, then 2; pieceSize must be above 0, or left never
    // shrinks.
    const uint32_t step = std::min(left, pieceSize);
    const int r = readExactly(piece.data(), static_cast<int>(step));
    if (r != 0) return r;
    left -= step;
  }
  return 0;
}
