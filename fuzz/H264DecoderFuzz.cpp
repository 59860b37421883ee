// Arbitrary bytes as a camera's access units: each unit is a 2-byte little-endian length and
// that many bytes. Every picture that comes out goes through the hand-over and RGB565 paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CH264Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CH264Decoder decoder;
  size_t at = 0;
  while (at + 2 <= size) {
    const size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    std::vector<unsigned char> unit(data + at, data + at + std::min(length, size - at));
    at += unit.size();
    int width = 0;
    int height = 0;
    if (decoder.DecoderFrame(unit.data(), static_cast<int>(unit.size()), width, height) == 0) {
      continue;
    }
    const int yuvLength = width * height * 3 / 2;
    std::vector<unsigned char> yuv(yuvLength);
    if (decoder.GetYUVBuffer(yuv.data(), yuvLength) == 1) {
      std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 2);
      decoder.YUV4202RGB565(yuv.data(), rgb.data(), width, height);
    }
  }
  return 0;
}
