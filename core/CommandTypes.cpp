/*
 * Turns the command channel's two heads into bytes and back with shifts, so struct padding and
 * buffer alignment play no part, and maps a screen's command to the pair of values the camera is
 * sent.
 */
#include "core/CommandTypes.h"

namespace {

void store16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t load16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | in[1] << 8); }

}  // namespace

void CMD_HEAD::Store(uint8_t out[kSize]) const {
  store16(out, magic);
  store16(out + 2, msgtype);
  store16(out + 4, len);
  store16(out + 6, reserved);
}

// The magic is loaded as it came; comparing it with kMagic is left to the caller.
CMD_HEAD CMD_HEAD::Load(const uint8_t in[kSize]) {
  return CMD_HEAD{load16(in), load16(in + 2), load16(in + 4), load16(in + 6)};
}

void CMD_QUEUE_HEAD::Store(uint8_t out[kSize]) const {
  // Words 2 and 3 are always 0; only the length is read back.
  const uint32_t words[4] = {head, len, 0, 0};
  for (int w = 0; w < 4; ++w) {
    for (int b = 0; b < 4; ++b) out[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  }
}

CMD_QUEUE_HEAD CMD_QUEUE_HEAD::Load(const uint8_t in[kSize]) {
  auto word = [in](int w) {
    uint32_t v = 0;
    // Starts at the highest byte, so byte 0 ends up lowest: 10 01 00 00 gives 0x110.
    for (int b = 3; b >= 0; --b) v = v << 8 | in[4 * w + b];
    return v;
  };
  return CMD_QUEUE_HEAD{word(0), word(1)};
}

DECODER_CONTROL_COMMAND DECODER_CONTROL_COMMAND::From(int command) {
  static const int kOnestep[7] = {1, 0, 1, 0, 1, 0, 1};
  if (command >= 0 && command <= 6) return {command, kOnestep[command]};
  // 100 gives {4, 0} where 4 gives {4, 1}: the same command without the onestep.
  switch (command) {
    case 100:
      return {4, 0};
    case 101:
      return {6, 0};
    case 102:
      return {2, 0};
    case 103:
      return {0, 0};
    default:
      return {command, 0};
  }
}
