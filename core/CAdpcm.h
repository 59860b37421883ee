#pragma once

#include <cstdint>

// IMA ADPCM at 4 bits a sample, as the cameras speak it. PCM is 16-bit signed in host order.
// Both directions restart from predicted 0, index 0 at every call, so each call's output decodes
// on its own.
class CAdpcm {
 public:
  // Encodes byteCount / 4 pairs of samples into byteCount / 4 bytes; the first sample of a pair
  // goes to the high nibble.
  void ADPCMEncode(const unsigned char* pcm, int byteCount, unsigned char* out);
  // Decodes byteCount bytes, high nibble first, into 2 * byteCount samples (4 * byteCount bytes).
  void ADPCMDecode(const unsigned char* adpcm, int byteCount, unsigned char* out);

 private:
  int32_t m_nEncoderPredicted = 0;
  int32_t m_nEncoderIndex = 0;
  int32_t m_nDecoderPredicted = 0;
  int32_t m_nDecoderIndex = 0;
};
