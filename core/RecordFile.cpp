/*
 * Converts a recording's file head, frame heads and index trailer to their bytes on disk, and the
 * two heads back. Numbers pass one word at a time through the little-endian helpers, so the host's
 * byte order doesn't matter. Loading copies the magic without checking it, which leaves that test
 * to the caller.
 */
#include "core/RecordFile.h"

#include <cstring>

#include "core/LittleEndian.h"

using orvella::loadLE32;
using orvella::storeLE32;

void REC_FILE_HEAD::Store(uint8_t out[kSize]) const {
  const uint32_t words[] = {head, reserved1, videoformat, reserved2, reserved3};
  for (int i = 0; i < 5; ++i) storeLE32(out + 4 * i, words[i]);
  std::memcpy(out + 20, did, kDidSize);
  out[kSize - 1] = 0;  // the device ID stays terminated whatever the field held
}

REC_FILE_HEAD REC_FILE_HEAD::Load(const uint8_t in[kSize]) {
  REC_FILE_HEAD h;
  h.head = loadLE32(in);
  h.reserved1 = loadLE32(in + 4);
  h.videoformat = loadLE32(in + 8);
  h.reserved2 = loadLE32(in + 12);
  h.reserved3 = loadLE32(in + 16);
  std::memcpy(h.did, in + 20, kDidSize);
  // A damaged file may fill all 44 bytes without a NUL; the ID is then cut to 43 characters.
  h.did[kDidSize - 1] = 0;
  return h;
}

void REC_DATA_HEAD::Store(uint8_t out[kSize]) const {
  const uint32_t words[] = {
      head, reserved, frametype, len, timestamp, static_cast<uint32_t>(timezone), camtimestamp};
  for (int i = 0; i < 7; ++i) storeLE32(out + 4 * i, words[i]);
}

REC_DATA_HEAD REC_DATA_HEAD::Load(const uint8_t in[kSize]) {
  REC_DATA_HEAD h;
  h.head = loadLE32(in);
  h.reserved = loadLE32(in + 4);
  h.frametype = loadLE32(in + 8);
  h.len = loadLE32(in + 12);
  h.timestamp = loadLE32(in + 16);
  // The casts keep the bits: -3600 is stored as 0xFFFFF1F0 and loads as -3600.
  h.timezone = static_cast<int32_t>(loadLE32(in + 20));
  h.camtimestamp = loadLE32(in + 24);
  return h;
}

std::vector<uint8_t> REC_INDEX_TRAILER::Store() const {
  // Three offsets take 26 + 12 = 38 bytes.
  std::vector<uint8_t> out(kFixedSize + 4 * index.size());
  uint8_t* p = out.data();
  std::memcpy(p, kBegin, kBeginSize);
  p += kBeginSize;
  for (uint32_t offset : index) {
    storeLE32(p, offset);
    p += 4;
  }
  storeLE32(p, static_cast<uint32_t>(index.size()));
  storeLE32(p + 4, totaltime);
  std::memcpy(p + 8, kEnd, kEndSize);
  return out;
}
