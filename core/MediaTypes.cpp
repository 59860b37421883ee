/*
 * Writes and reads the 32-byte frame head at fixed offsets and sorts frame types by codec. Store
 * zeroes the words at 0 and 20 and Load skips them, as they have no field.
 */
#include "core/MediaTypes.h"

#include "core/LittleEndian.h"

using orvella::loadLE32;
using orvella::storeLE32;

STREAM_CODEC StreamCodecOf(int frameType) {
  if (frameType == AV_FRAME_TYPE_I || frameType == AV_FRAME_TYPE_P) return STREAM_CODEC_H264;
  if (frameType == AV_FRAME_TYPE_JPEG) return STREAM_CODEC_JPEG;
  return STREAM_CODEC_UNKNOWN;
}

void AV_HEAD::Store(uint8_t out[kSize]) const {
  storeLE32(out, 0);
  out[4] = type;
  out[5] = streamid;
  out[6] = static_cast<uint8_t>(militime);
  out[7] = static_cast<uint8_t>(militime >> 8);
  storeLE32(out + 8, sectime);
  storeLE32(out + 12, frameno);
  storeLE32(out + 16, len);
  storeLE32(out + 20, 0);
  storeLE32(out + 24, nowframe);
  storeLE32(out + 28, allframe);
}

// len comes back unchecked; a caller has to hold it against its limit before allocating.
AV_HEAD AV_HEAD::Load(const uint8_t in[kSize]) {
  AV_HEAD h;
  h.type = in[4];
  h.streamid = in[5];
  // Low byte first: E8 03 gives 1000.
  h.militime = static_cast<uint16_t>(in[6] | in[7] << 8);
  h.sectime = loadLE32(in + 8);
  h.frameno = loadLE32(in + 12);
  h.len = loadLE32(in + 16);
  h.nowframe = loadLE32(in + 24);
  h.allframe = loadLE32(in + 28);
  return h;
}
