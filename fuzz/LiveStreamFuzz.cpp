// Feeds arbitrary bytes to the live-stream frame reader, in pieces as a socket delivers them, into
// a small ring, until the reader gives up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/LiveStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCircleBuf ring;
  ring.Create(4096);
  LiveStreamReader reader(&ring, ENUM_VIDEO_MODE_H264);
  size_t at = 0;
  // Piece sizes come from the data itself, so partial receives are explored too.
  const LiveStreamReader::Receive receive = [&](uint8_t* buffer, int n) {
    if (at >= size) return 0;
    const size_t piece = std::min<size_t>(
        {static_cast<size_t>(n), size - at, static_cast<size_t>(1 + data[at] % 64)});
    memcpy(buffer, data + at, piece);
    at += piece;
    return static_cast<int>(piece);
  };
  for (int frames = 0; frames < 1000 && reader.ReadFrame(receive) == LiveStreamReader::kFrame;
       ++frames) {
    VIDEO_BUF_HEAD head;
    int length = 0;
    while (ring.GetStock() > 0 && ring.ReadOneFrame1(length, head)) {
    }
  }
  return 0;
}
