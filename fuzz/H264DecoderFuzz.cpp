// Arbitrary bytes as a camera's access units: each unit is a 2-byte little-endian length and
// that many bytes. Every picture that comes out goes through the hand-over and RGB565 paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/CH264Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CH264Decoder decoder;
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    const int n = static_cast<int>(std::min(length, size - at));
    // The decoder's own room, as the consumers read their rings into it.
    unsigned char* unit = decoder.AccessUnitBuffer(n);
    if (unit != nullptr) std::memcpy(unit, data + at, n);
    at += n;
    int width = 0;
    int height = 0;
    if (decoder.DecoderFrame(unit, n, width, height) == 0) {
      continue;
    }
    int yuvLength = 0;
    if (const unsigned char* yuv = decoder.GetYUVFrame(yuvLength)) {
      std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 2);
      decoder.YUV4202RGB565(const_cast<unsigned char*>(yuv), rgb.data(), width, height);
    }
  }
  return 0;
}
