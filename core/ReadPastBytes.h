#pragma once

#include <cstdint>
#include <functional>

// Fills buffer with exactly n bytes: 0, or a non-zero failure.
using ReadExactlyFn = std::function<int(void* buffer, int n)>;

// Reads `length` bytes through `readExactly` and drops them, in pieces of at most `pieceSize`, so
// that a frame too long to keep is read past without ever being held whole. Returns 0, or the
// first failure of `readExactly`.
int ReadPastBytes(const ReadExactlyFn& readExactly, uint32_t length, uint32_t pieceSize);
