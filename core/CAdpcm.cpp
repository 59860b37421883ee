/*
 * Turns 16-bit samples into 4-bit codes and back by coding the distance between a sample and a
 * running prediction. Both directions go through step(), which moves the prediction and the step
 * index; the encoder runs it on its own codes, so it holds the state a decoder will have after the
 * same codes. The encoder's and the decoder's state are separate, so one object can serve both
 * directions in turn.
 */
#include "core/CAdpcm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Applies one 4-bit code to the predictor state and returns the new predicted sample.
int32_t step(int32_t& predicted, int32_t& index, int code) {
  // At index 0 the step is 7, so code 7 gives 7 / 8 + 49 / 4 = 12 and moves the index to 8, where
  // the step is 16.
  const int stepSize = kStepTable[index];
  const int magnitude = code & 7;
  const int delta = stepSize / 8 + (magnitude * stepSize) / 4;
  predicted += (code & 8) ? -delta : delta;
  predicted = std::clamp<int32_t>(predicted, -32768, 32767);
  // Keeps the next lookup inside the 89 entries.
  index = std::clamp<int32_t>(index + kIndexTable[magnitude], 0, 88);
  return predicted;
}

int encodeSample(int32_t& predicted, int32_t& index, int16_t sample) {
  const int diff = sample - predicted;
  // With predicted 0 and index 0, sample 20 gives 80 / 7 = 11, cut to 7; the prediction reaches 12
  // and later codes close the gap.
  int code = std::min(7, (std::abs(diff) * 4) / kStepTable[index]);
  if (diff < 0) {
    code += 8;
  }
  step(predicted, index, code);
  return code;
}

int16_t readSample(const unsigned char* pcm, int i) {
  int16_t sample;
  // memcpy, as the byte buffer need not be aligned for int16_t.
  std::memcpy(&sample, pcm + 2 * i, sizeof sample);
  return sample;
}

void writeSample(unsigned char* out, int i, int32_t value) {
  const int16_t sample = static_cast<int16_t>(value);
  std::memcpy(out + 2 * i, &sample, sizeof sample);
}

}  // namespace

void CAdpcm::ADPCMEncode(const unsigned char* pcm, int byteCount, unsigned char* out) {
  m_nEncoderPredicted = 0;
  m_nEncoderIndex = 0;
  // Trailing bytes short of a full group of four are not encoded.
  for (int k = 0; k < byteCount / 4; ++k) {
    const int high = encodeSample(m_nEncoderPredicted, m_nEncoderIndex, readSample(pcm, 2 * k));
    const int low = encodeSample(m_nEncoderPredicted, m_nEncoderIndex, readSample(pcm, 2 * k + 1));
    out[k] = static_cast<unsigned char>((high << 4) | low);
  }
}

void CAdpcm::ADPCMDecode(const unsigned char* adpcm, int byteCount, unsigned char* out) {
  m_nDecoderPredicted = 0;
  m_nDecoderIndex = 0;
  // out must not be the input buffer: the first sample written would cover the low nibble still to
  // be read.
  for (int k = 0; k < byteCount; ++k) {
    writeSample(out, 2 * k, step(m_nDecoderPredicted, m_nDecoderIndex, adpcm[k] >> 4));
    writeSample(out, 2 * k + 1, step(m_nDecoderPredicted, m_nDecoderIndex, adpcm[k] & 0x0F));
  }
}
