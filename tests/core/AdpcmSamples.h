// Sound helpers of the tests that follow camera audio and talk-back through IMA ADPCM.
#pragma once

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

}  // namespace orvella::test
