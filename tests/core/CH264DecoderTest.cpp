#include "core/CH264Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "tests/core/MediaFixtures.h"

using orvella::test::TempDir;

namespace {

struct Picture {
  int width;
  int height;
  std::string md5;
};

// Feeds every access unit to one decoder and follows the hand-over for each picture. Every other
// unit arrives in the decoder's own room, as the consumers read their rings, the rest in the
// caller's bytes; the picture handed out equals the one copied out.
std::vector<Picture> decodeAll(CH264Decoder& decoder, const std::vector<std::string>& units) {
  std::vector<Picture> pictures;
  bool inOwnRoom = true;
  for (const std::string& unit : units) {
    std::string bytes = unit;
    const int n = static_cast<int>(bytes.size());
    unsigned char* data = reinterpret_cast<unsigned char*>(bytes.data());
    if (inOwnRoom) {
      data = decoder.AccessUnitBuffer(n);
      std::memcpy(data, bytes.data(), bytes.size());
    }
    inOwnRoom = !inOwnRoom;
    int width = -1;
    int height = -1;
    if (decoder.DecoderFrame(data, n, width, height) == 0) {
      continue;
    }
    int length = 0;
    const unsigned char* yuv = decoder.GetYUVFrame(length);
    EXPECT_EQ(length, width * height * 3 / 2);
    std::vector<uint8_t> copy(length);
    EXPECT_EQ(decoder.GetYUVBuffer(copy.data(), length), 1);
    EXPECT_TRUE(yuv != nullptr && std::equal(copy.begin(), copy.end(), yuv));
    pictures.push_back({width, height, orvella::test::md5Hex(copy.data(), copy.size())});
  }
  return pictures;
}

std::vector<std::string> accessUnits(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(orvella::readFile(path, bytes)) << path;
  return orvella::test::splitAccessUnits(bytes);
}

struct StreamCase {
  const char* name;
  int width;
  int height;
  const char* x264Args;
  // Pictures still held for reordering when the stream ends (B-frames).
  int maxHeldBack;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class H264DecoderStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(H264DecoderStreams, EveryPictureEqualsFfmpegsOwnDecode) {
  const StreamCase& c = GetParam();
  TempDir dir;
  const std::string path =
      orvella::test::makeH264(dir, "s.h264", c.width, c.height, 30, c.x264Args);
  ASSERT_FALSE(path.empty());
  const std::vector<std::string> expected = orvella::test::ffmpegFrameMd5s(path);
  ASSERT_EQ(expected.size(), 30u);

  CH264Decoder decoder;
  const std::vector<Picture> pictures = decodeAll(decoder, accessUnits(path));

  ASSERT_GE(pictures.size() + c.maxHeldBack, expected.size());
  ASSERT_LE(pictures.size(), expected.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].width, c.width);
    EXPECT_EQ(pictures[i].height, c.height);
    EXPECT_EQ(pictures[i].md5, expected[i]) << "picture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, H264DecoderStreams,
    testing::Values(
        StreamCase{"Baseline480", 640, 480, "-profile:v baseline", 0},
        StreamCase{"Main720WithBFrames", 1280, 720, "-profile:v main", 3},
        StreamCase{"Main720NoBFrames", 1280, 720, "-profile:v main -bf 0", 0},
        StreamCase{"Baseline720", 1280, 720, "-profile:v baseline", 0},
        StreamCase{"FourSlicesPerFrame", 640, 480, "-profile:v main -bf 0 -x264-params slices=4",
                   0},
        // Rows narrower than FFmpeg's aligned line size: the hand-over drops the padding.
        StreamCase{"PaddedRows", 352, 288, "-profile:v baseline", 0},
        // Decoded 368 rows high, shown 360: the rows below the picture are not handed over, and
        // the chroma laid over them at hand-over must not reach the pictures decoded after it.
        StreamCase{"TallerDecodedThanShown", 640, 360, "-profile:v main -bf 0", 0},
        // The same with reordering: pictures handed out while they are still references.
        StreamCase{"TallerDecodedThanShownWithBFrames", 640, 360, "-profile:v high -bf 3", 3}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// Sizes decoded straight into the hand-over layout (two of them, one after the other) and one whose
// rows FFmpeg pads: pictures of the old size are let go while the new size is decoded.
TEST(H264Decoder, FollowsResolutionChangesMidStream) {
  const struct {
    int width;
    int height;
  } sizes[] = {{640, 480}, {1280, 720}, {352, 288}};
  TempDir dir;
  std::vector<std::string> units;
  std::vector<std::string> expected;
  for (const auto& size : sizes) {
    const std::string path =
        orvella::test::makeH264(dir, std::to_string(size.width) + ".h264", size.width, size.height,
                                12, "-profile:v baseline");
    ASSERT_FALSE(path.empty());
    for (const std::string& unit : accessUnits(path)) units.push_back(unit);
    for (const std::string& md5 : orvella::test::ffmpegFrameMd5s(path)) expected.push_back(md5);
  }

  CH264Decoder decoder;
  const std::vector<Picture> pictures = decodeAll(decoder, units);

  ASSERT_EQ(pictures.size(), 36u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].width, sizes[i / 12].width) << i;
    EXPECT_EQ(pictures[i].height, sizes[i / 12].height) << i;
    EXPECT_EQ(pictures[i].md5, expected[i]) << "picture " << i;
  }
}

TEST(H264Decoder, NoPictureReportsTheSizeItKnows) {
  CH264Decoder decoder;
  unsigned char garbage[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33};
  int width = -1;
  int height = -1;
  EXPECT_EQ(decoder.DecoderFrame(garbage, sizeof garbage, width, height), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(decoder.DecoderFrame(nullptr, 0, width, height), 0);

  TempDir dir;
  const std::vector<std::string> units =
      accessUnits(orvella::test::makeH264(dir, "s.h264", 352, 288, 2, "-profile:v baseline"));
  ASSERT_EQ(units.size(), 2u);
  std::string unit = units[0];
  ASSERT_EQ(decoder.DecoderFrame(reinterpret_cast<unsigned char*>(unit.data()),
                                 static_cast<int>(unit.size()), width, height),
            1);
  // A later unit without a picture still reports the decoder's size.
  EXPECT_EQ(decoder.DecoderFrame(garbage, 5, width, height), 0);
  EXPECT_EQ(width, 352);
  EXPECT_EQ(height, 288);
}

TEST(H264Decoder, GetYUVBufferRefusesNullOrShortBuffers) {
  TempDir dir;
  std::vector<std::string> units =
      accessUnits(orvella::test::makeH264(dir, "s.h264", 352, 288, 1, "-profile:v baseline"));
  ASSERT_EQ(units.size(), 1u);
  CH264Decoder decoder;
  int width = 0;
  int height = 0;
  ASSERT_EQ(decoder.DecoderFrame(reinterpret_cast<unsigned char*>(units[0].data()),
                                 static_cast<int>(units[0].size()), width, height),
            1);
  const int length = width * height * 3 / 2;
  std::vector<uint8_t> yuv(length + 1, 0xAB);
  EXPECT_EQ(decoder.GetYUVBuffer(nullptr, length), 0);
  EXPECT_EQ(decoder.GetYUVBuffer(yuv.data(), length - 1), 0);
  EXPECT_EQ(yuv[0], 0xAB);
  EXPECT_EQ(decoder.GetYUVBuffer(yuv.data(), length), 1);
  EXPECT_EQ(yuv[length], 0xAB);  // exactly the three planes, nothing beyond
}

struct Damage {
  const char* name;
  size_t unit;  // which access unit of the stream is damaged
  std::string (*apply)(std::string unit);
};

std::string truncateToHalf(std::string unit) { return unit.substr(0, unit.size() / 2); }
std::string flipSliceBytes(std::string unit) {
  for (size_t i = unit.size() / 3; i < unit.size(); i += 7) {
    unit[i] = static_cast<char>(unit[i] ^ 0x5A);
  }
  return unit;
}
std::string startCodeOnly(std::string) { return std::string("\0\0\0\1", 4); }

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class H264DecoderDamage : public testing::TestWithParam<Damage> {};

// Key frames at units 0 and 12. The damaged unit gives no picture; every picture after it equals
// ffmpeg's own decode of the same damaged stream: the decoder keeps its references.
TEST_P(H264DecoderDamage, DropsOnlyTheDamagedPicture) {
  const Damage& d = GetParam();
  TempDir dir;
  const std::string path =
      orvella::test::makeH264(dir, "s.h264", 640, 480, 24, "-profile:v baseline");
  std::vector<std::string> units = accessUnits(path);
  ASSERT_EQ(units.size(), 24u);
  units[d.unit] = d.apply(units[d.unit]);
  std::string damagedStream;
  for (const std::string& unit : units) {
    damagedStream += unit;
  }
  ASSERT_TRUE(orvella::writeFileAtomically(dir.file("damaged.h264"), damagedStream));
  const std::vector<std::string> expected =
      orvella::test::ffmpegFrameMd5s(dir.file("damaged.h264"));

  CH264Decoder decoder;
  const auto slice = [&units](size_t from, size_t to) {
    return std::vector<std::string>(units.begin() + from, units.begin() + to);
  };
  EXPECT_EQ(decodeAll(decoder, slice(0, d.unit)).size(), d.unit);
  EXPECT_EQ(decodeAll(decoder, slice(d.unit, d.unit + 1)).size(), 0u);
  const std::vector<Picture> after = decodeAll(decoder, slice(d.unit + 1, 24));
  ASSERT_EQ(after.size(), 23 - d.unit);
  ASSERT_GE(expected.size(), after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].md5, expected[expected.size() - after.size() + i])
        << "picture " << d.unit + 1 + i;
  }
}

INSTANTIATE_TEST_SUITE_P(Damages, H264DecoderDamage,
                         testing::Values(Damage{"TruncatedKeyFrame", 0, truncateToHalf},
                                         Damage{"TruncatedPFrame", 5, truncateToHalf},
                                         Damage{"FlippedBytesInKeyFrame", 0, flipSliceBytes},
                                         Damage{"StartCodeOnly", 3, startCodeOnly}),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return info.param.name;
                         });

TEST(H264Decoder, AFormatItCannotHandOverIsToldOnceInTheLog) {
  const struct {
    const char* name;
    const char* args;
    const char* format;
  } cases[] = {
      {"4:4:4", "-pix_fmt yuv444p", "yuv444p"},
      {"10 bits", "-pix_fmt yuv420p10le", "yuv420p10le"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = orvella::test::makeH264(dir, "s.h264", 320, 240, 6, c.args);
    ASSERT_FALSE(path.empty());
    std::vector<std::string> lines;
    auto previous = orvella::setLogSink([&](const std::string& line) { lines.push_back(line); });
    CH264Decoder decoder;
    const size_t pictures = decodeAll(decoder, accessUnits(path)).size();
    orvella::setLogSink(previous);
    EXPECT_EQ(pictures, 0u);
    EXPECT_EQ(lines, std::vector<std::string>{std::string("CH264Decoder: picture format ") +
                                              c.format + " is not supported, only 8-bit 4:2:0"});
  }
}

// B-frames make the decoder hold pictures back; the end of the stream hands them out in order.
TEST(H264Decoder, TheEndOfAStreamHandsOutTheHeldPictures) {
  TempDir dir;
  const std::string path =
      orvella::test::makeH264(dir, "s.h264", 320, 240, 10, "-profile:v high -bf 2");
  const std::vector<std::string> expected = orvella::test::ffmpegFrameMd5s(path);
  ASSERT_EQ(expected.size(), 10u);
  CH264Decoder decoder;
  std::vector<Picture> pictures = decodeAll(decoder, accessUnits(path));
  const size_t shownWhileStreaming = pictures.size();
  ASSERT_LT(shownWhileStreaming, expected.size()) << "nothing was held back";
  int width = 0, height = 0;
  for (int i = 0; i < 20 && decoder.DecoderFlush(width, height); ++i) {
    std::vector<uint8_t> yuv(static_cast<size_t>(width) * height * 3 / 2);
    ASSERT_EQ(decoder.GetYUVBuffer(yuv.data(), static_cast<int>(yuv.size())), 1);
    pictures.push_back({width, height, orvella::test::md5Hex(yuv.data(), yuv.size())});
  }
  ASSERT_EQ(pictures.size(), expected.size());
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].md5, expected[i]) << i;
  EXPECT_EQ(decoder.DecoderFlush(width, height), 0) << "nothing is left";
  EXPECT_EQ(decodeAll(decoder, accessUnits(path)).size(), shownWhileStreaming)
      << "the decoder takes a new stream from its start";
}

TEST(H264Decoder, DecodersOnSeveralThreadsAtOnce) {
  TempDir dir;
  const std::string path =
      orvella::test::makeH264(dir, "s.h264", 352, 288, 12, "-profile:v baseline");
  const std::vector<std::string> units = accessUnits(path);
  const std::vector<std::string> expected = orvella::test::ffmpegFrameMd5s(path);
  std::vector<std::vector<Picture>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&units, &result] {
      CH264Decoder decoder;
      result = decodeAll(decoder, units);
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  for (const auto& result : results) {
    ASSERT_EQ(result.size(), expected.size());
    for (size_t i = 0; i < result.size(); ++i) {
      EXPECT_EQ(result[i].md5, expected[i]);
    }
  }
}

struct ColourCase {
  uint8_t y, u, v;
  uint16_t rgb565;
};

TEST(H264Decoder, RGB565Pixels) {
  const ColourCase cases[] = {
      {128, 128, 128, 0x8410},  // mid grey
      {255, 128, 128, 0xFFFF},  // white
      {0, 128, 128, 0x0000},    // black
      {0, 128, 0, 0x02C0},      // red index below zero clamps to 0
      {255, 128, 0, 0x4FFF},    // red 255 - 179, green clamps at the top
      {0, 128, 255, 0xB000},    // red 178, green below zero
      {76, 85, 255, 0xF800},    // pure red
  };
  CH264Decoder decoder;
  for (const ColourCase& c : cases) {
    // A 2x2 picture of one colour; every pixel converts the same.
    uint8_t yuv[6] = {c.y, c.y, c.y, c.y, c.u, c.v};
    uint16_t rgb[4] = {};
    EXPECT_EQ(decoder.YUV4202RGB565(yuv, reinterpret_cast<unsigned char*>(rgb), 2, 2), 1);
    for (uint16_t pixel : rgb) {
      EXPECT_EQ(pixel, c.rgb565) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    }
  }
}

TEST(H264Decoder, RGB565LeavesAnOddLastColumnAndRowAlone) {
  CH264Decoder decoder;
  // 3x3 luma; chroma planes of 1x1 sit at 9 and 9*5/4 = 11.
  uint8_t yuv[14] = {255, 255, 0, 255, 255, 0, 0, 0, 0, 128, 0, 128, 0, 0};
  uint16_t rgb[10];
  std::fill(std::begin(rgb), std::end(rgb), 0x1234);
  EXPECT_EQ(decoder.YUV4202RGB565(yuv, reinterpret_cast<unsigned char*>(rgb), 3, 3), 1);
  // Output stride is width words per pair of rows: row 1 starts 3/2 = 1 word (2 pixels) in.
  EXPECT_EQ(rgb[0], 0xFFFF);
  EXPECT_EQ(rgb[1], 0xFFFF);
  EXPECT_EQ(rgb[2], 0xFFFF);
  EXPECT_EQ(rgb[3], 0xFFFF);
  for (int i = 4; i < 10; ++i) {
    EXPECT_EQ(rgb[i], 0x1234) << i;
  }
}

}  // namespace
