// Sound helpers of the tests that follow camera audio and talk-back through IMA ADPCM.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CAdpcm.h"

namespace orvella::test {

// One ADPCM block decoded on its own into 16-bit PCM bytes, as the session and camera do.
inline std::string decodeBlock(const std::string& adpcm) {
  std::string pcm(adpcm.size() * 4, '\0');
  CAdpcm().ADPCMDecode(reinterpret_cast<const unsigned char*>(adpcm.data()),
                       static_cast<int>(adpcm.size()),
                       reinterpret_cast<unsigned char*>(pcm.data()));
  return pcm;
}

// Little-endian 16-bit samples of PCM bytes.
inline std::vector<int16_t> samplesOf(const std::string& pcm) {
  std::vector<int16_t> s(pcm.size() / 2);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * i]) | pcm[2 * i + 1] << 8);
  return s;
}

// What a microphone captures: a 300 Hz tone of this many samples, as 16-bit PCM bytes.
inline std::string toneOf300Hz(int samples) {
  std::string pcm(static_cast<size_t>(samples) * 2, '\0');
  for (int i = 0; i < samples; ++i) {
    const auto v = static_cast<int16_t>(5000 * std::sin(2 * M_PI * 300 * i / 8000.0));
    pcm[2 * i] = static_cast<char>(v & 0xFF);
    pcm[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  return pcm;
}

// The samples a camera hears of one 64 ms talk frame (1024 PCM bytes from frame): encoded on
// its own and decoded again.
inline std::vector<int16_t> talkRoundTrip(const char* frame) {
  unsigned char adpcm[256];
  CAdpcm().ADPCMEncode(reinterpret_cast<const unsigned char*>(frame), 1024, adpcm);
  return samplesOf(decodeBlock(std::string(reinterpret_cast<char*>(adpcm), 256)));
}

}  // namespace orvella::test
