#pragma once

#include <cstdint>
#include <string>

namespace orvella {

// The decoding work a JPEG's markers promise, before any of it is done: the sum over its scans of
// the 8 x 8 blocks each scan covers. A progressive picture may repeat refinement scans over the
// whole frame, so a small file can ask for far more work than its size or pixel count tell.
// Entropy-coded data is skipped, not decoded; a scan before any frame header counts nothing (the
// decoder refuses such a file).
int64_t jpegScanCost(const std::string& bytes);

}  // namespace orvella
