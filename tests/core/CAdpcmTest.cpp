#include "core/CAdpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<int16_t> decode(const std::vector<uint8_t>& adpcm) {
  std::vector<int16_t> pcm(adpcm.size() * 2);
  CAdpcm coder;
  coder.ADPCMDecode(adpcm.data(), static_cast<int>(adpcm.size()),
                    reinterpret_cast<unsigned char*>(pcm.data()));
  return pcm;
}

std::vector<uint8_t> encode(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> adpcm(pcm.size() / 2);
  CAdpcm coder;
  coder.ADPCMEncode(reinterpret_cast<const unsigned char*>(pcm.data()),
                    static_cast<int>(pcm.size() * 2), adpcm.data());
  return adpcm;
}

TEST(CAdpcm, DecodesCodesWithTheStepAndIndexTables) {
  // Code 7 with step 7 gives 0 + 49/4 = 12 and moves the index to 8; code 0 with step 16 adds 2.
  EXPECT_EQ(decode({0x70}), (std::vector<int16_t>{12, 14}));
  // Negative codes mirror them; the index never drops below 0.
  EXPECT_EQ(decode({0xF8}), (std::vector<int16_t>{-12, -14}));
  EXPECT_EQ(decode({0x00}), (std::vector<int16_t>{0, 0}));  // step 7 / 8 rounds to 0
  // The predictor clamps at the top of the 16-bit range instead of wrapping.
  const std::vector<int16_t> loud = decode(std::vector<uint8_t>(64, 0x77));
  EXPECT_EQ(loud.back(), 32767);
  for (size_t i = 1; i < loud.size(); ++i) {
    EXPECT_GE(loud[i], loud[i - 1]);
  }
}

TEST(CAdpcm, SilenceStaysSilence) {
  const std::vector<uint8_t> adpcm = encode(std::vector<int16_t>(512, 0));
  EXPECT_EQ(adpcm, std::vector<uint8_t>(256, 0));
  const std::vector<int16_t> pcm = decode(std::vector<uint8_t>(256, 0));
  // Code 0 adds step/8, which is 0 from step 7 down to the bottom index it stays at.
  EXPECT_EQ(pcm, std::vector<int16_t>(512, 0));
}

TEST(CAdpcm, SineThroughEncodeAndDecodeKeepsAbove18dBSignalToNoise) {
  // 64 ms talk-back blocks of a 440 Hz tone at half scale, each coded on its own as the session
  // does; the restart of every block costs a few samples of each. Measured: 18.4 dB.
  double signal = 0;
  double noise = 0;
  for (int block = 0; block < 16; ++block) {
    std::vector<int16_t> pcm(512);
    for (size_t i = 0; i < pcm.size(); ++i) {
      const double t = (block * 512.0 + i) / 8000.0;
      pcm[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * M_PI * 440 * t)));
    }
    const std::vector<int16_t> out = decode(encode(pcm));
    ASSERT_EQ(out.size(), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
      signal += double(pcm[i]) * pcm[i];
      noise += double(pcm[i] - out[i]) * (pcm[i] - out[i]);
    }
  }
  const double snr = 10 * std::log10(signal / noise);
  RecordProperty("snr_db", std::to_string(snr));
  EXPECT_GT(snr, 18.0) << snr;
}

TEST(CAdpcm, EncodesOnlyWholePairsOfSamples) {
  // 6 bytes are 3 samples but only one output byte: the odd sample is not written past it.
  const int16_t pcm[3] = {1000, 2000, 3000};
  uint8_t out[2] = {0xEE, 0xEE};
  CAdpcm coder;
  coder.ADPCMEncode(reinterpret_cast<const unsigned char*>(pcm), 6, out);
  EXPECT_EQ(out[0], 0x77);
  EXPECT_EQ(out[1], 0xEE);
}

}  // namespace
