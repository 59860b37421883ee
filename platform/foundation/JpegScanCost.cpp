#include "platform/foundation/JpegScanCost.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace orvella {
namespace {

// Blocks of each component of the frame, by component id.
using Frame = std::map<int, int64_t>;

unsigned byteAt(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

unsigned bigEndian16(const std::string& bytes, size_t at) {
  return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

bool isFrameHeader(unsigned marker) {
  // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Blocks per component as the decoder keeps them: whole MCUs, so padded to the sampling factors.
Frame readFrame(const std::string& bytes, size_t at, size_t end) {
  Frame frame;
  if (at + 6 > end) return frame;
  const int64_t height = bigEndian16(bytes, at + 1), width = bigEndian16(bytes, at + 3);
  const size_t count = byteAt(bytes, at + 5);
  if (at + 6 + 3 * count > end) return frame;
  int64_t hMax = 1, vMax = 1;
  for (size_t i = 0; i < count; ++i) {
    const unsigned sampling = byteAt(bytes, at + 7 + 3 * i);
    hMax = std::max<int64_t>(hMax, sampling >> 4);
    vMax = std::max<int64_t>(vMax, sampling & 0x0F);
  }
  const int64_t mcusWide = (width + 8 * hMax - 1) / (8 * hMax);
  const int64_t mcusHigh = (height + 8 * vMax - 1) / (8 * vMax);
  for (size_t i = 0; i < count; ++i) {
    const unsigned sampling = byteAt(bytes, at + 7 + 3 * i);
    frame[static_cast<int>(byteAt(bytes, at + 6 + 3 * i))] =
        mcusWide * (sampling >> 4) * mcusHigh * (sampling & 0x0F);
  }
  return frame;
}

int64_t scanBlocks(const Frame& frame, const std::string& bytes, size_t at, size_t end) {
  if (at >= end) return 0;
  const size_t count = byteAt(bytes, at);
  int64_t blocks = 0;
  for (size_t i = 0; i < count && at + 1 + 2 * i < end; ++i) {
    auto it = frame.find(static_cast<int>(byteAt(bytes, at + 1 + 2 * i)));
    if (it != frame.end()) blocks += it->second;
  }
  return blocks;
}

// The offset of the marker that ends the entropy-coded data starting at `at`: the first 0xFF
// that is neither a stuffed zero nor a restart marker.
size_t skipEntropyData(const std::string& bytes, size_t at) {
  while (at + 1 < bytes.size()) {
    const void* found = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at - 1);
    if (!found) return bytes.size();
    at = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
    const unsigned next = byteAt(bytes, at + 1);
    if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
    at += next == 0xFF ? 1 : 2;
  }
  return bytes.size();
}

}  // namespace

int64_t jpegScanCost(const std::string& bytes) {
  if (bytes.size() < 4 || byteAt(bytes, 0) != 0xFF || byteAt(bytes, 1) != 0xD8) return 0;
  Frame frame;
  int64_t cost = 0;
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byteAt(bytes, at) != 0xFF) return cost;  // not a marker where one must be
    const unsigned marker = byteAt(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9) return cost;  // end of picture
    const size_t length = bigEndian16(bytes, at + 2);
    const size_t body = at + 4, end = std::min(bytes.size(), at + 2 + length);
    if (length < 2) return cost;
    if (isFrameHeader(marker)) frame = readFrame(bytes, body, end);
    at = at + 2 + length;
    if (marker == 0xDA) {  // start of scan: its data runs to the next marker
      cost += scanBlocks(frame, bytes, body, end);
      at = skipEntropyData(bytes, at);
    }
  }
  return cost;
}

}  // namespace orvella
