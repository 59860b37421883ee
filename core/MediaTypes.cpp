#include "core/MediaTypes.h"

namespace {

void store32(uint8_t* out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(v >> (8 * b));
}

uint32_t load32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

}  // namespace

void AV_HEAD::Store(uint8_t out[kSize]) const {
  store32(out, 0);
  out[4] = type;
  out[5] = streamid;
  out[6] = static_cast<uint8_t>(militime);
  out[7] = static_cast<uint8_t>(militime >> 8);
  store32(out + 8, sectime);
  store32(out + 12, frameno);
  store32(out + 16, len);
  store32(out + 20, 0);
  store32(out + 24, nowframe);
  store32(out + 28, allframe);
}

AV_HEAD AV_HEAD::Load(const uint8_t in[kSize]) {
  AV_HEAD h;
  h.type = in[4];
  h.streamid = in[5];
  h.militime = static_cast<uint16_t>(in[6] | in[7] << 8);
  h.sectime = load32(in + 8);
  h.frameno = load32(in + 12);
  h.len = load32(in + 16);
  h.nowframe = load32(in + 24);
  h.allframe = load32(in + 28);
  return h;
}
