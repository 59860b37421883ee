/*
 * Checks how camera frames and recordings become pictures and thumbnails. The colour tests compare
 * YUV420ToImage with fixed values and with the two-step route through CH264Decoder and
 * RGB565toRGB888, which serves as the reference. The file tests build recordings byte by byte with
 * fileHead() and record(), store them through writeDocument() under a temporary home, and compare
 * the resulting picture and the captured log lines. The log is shared by all cases of a test, so
 * it is cleared before each one.
 */
#include "core/APICommon.h"

#include <unistd.h>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CH264Decoder.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "tests/core/MediaFixtures.h"

namespace {

using orvella::ImagePtr;

struct RGB {
  int r, g, b;
  bool operator==(const RGB&) const = default;
};

// Rows follow each other without padding, four bytes to a pixel. Alpha is dropped, so tests that
// care about it read rgba() directly; x and y are not range-checked.
RGB pixelAt(const orvella::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2]};
}

// Planes follow each other as Y, U, V, with each chroma plane a quarter of the luma size. A 4 x 2
// frame has 12 bytes: 8 of Y, then U at 8 and 9, then V at 10 and 11. Width and height must be
// even for the sizes to come out whole.
std::vector<unsigned char> plainYUV(int width, int height, uint8_t y, uint8_t u, uint8_t v) {
  std::vector<unsigned char> frame(width * height * 3 / 2, y);
  std::fill(frame.begin() + width * height, frame.begin() + width * height * 5 / 4, u);
  std::fill(frame.begin() + width * height * 5 / 4, frame.end(), v);
  return frame;
}

TEST(APICommonTest, YUVFrameConvertsThroughRGB565) {
  // Expected values are multiples of 8 for red and blue and of 4 for green, since RGB565 keeps 5,
  // 6 and 5 bits and the lost low bits come back as zero. White is therefore 31 * 8 = 248 and 63 *
  // 4 = 252, not 255.
  struct Case {
    uint8_t y, u, v;
    RGB rgb;
  } cases[] = {
      {255, 128, 128, {248, 252, 248}},  // white keeps the low bits at zero
      {128, 128, 128, {128, 128, 128}},  // 0x8410
      {0, 128, 0, {0, 88, 0}},           // red below zero clamps; green takes V's share
      {0, 0, 128, {0, 44, 0}},           // blue below zero clamps
      {200, 255, 255, {248, 64, 248}},   // red and blue above 255 clamp
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.y) << "," << int(c.u) << "," << int(c.v));
    std::vector<unsigned char> frame = plainYUV(4, 2, c.y, c.u, c.v);
    ImagePtr image = APICommon::YUV420ToImage(frame.data(), 4, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(*image, x, y), c.rgb);
  }
}

TEST(APICommonTest, EveryYUVValueGivesTheColourOfTheRGB565Steps) {
  // Every Y, U and V value appears, at every position in its 2x2 block.
  constexpr int kWidth = 64, kHeight = 48;
  std::vector<unsigned char> frame(kWidth * kHeight * 3 / 2);
  // The i / 251 term breaks the tie between value and column. With i * 37 alone, the low bit of a
  // luma value would equal that of its column, so odd values would never stand in even columns.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 37 + i / 251);
  std::vector<unsigned char> rgb565(kWidth * kHeight * 2), rgb888(kWidth * kHeight * 3);
  CH264Decoder steps;
  steps.YUV4202RGB565(frame.data(), rgb565.data(), kWidth, kHeight);
  RGB565toRGB888(rgb565.data(), rgb888.data(), kWidth, kHeight);

  ImagePtr image = APICommon::YUV420ToImage(frame.data(), kWidth, kHeight);
  ASSERT_TRUE(image);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &rgb888[(static_cast<size_t>(y) * kWidth + x) * 3];
      ASSERT_EQ(pixelAt(*image, x, y), (RGB{p[0], p[1], p[2]})) << x << "," << y;
    }
  }
}

// Frames whose luma runs through all 256 values under every value of one chroma plane, laid out so
// that each 2x2 block takes four of them: every (Y, U) or every (Y, V) pair occurs.
std::vector<unsigned char> everyLumaUnderEveryChroma(bool chromaIsU) {
  constexpr int kWidth = 512, kHeight = 128;
  std::vector<unsigned char> frame(kWidth * kHeight * 3 / 2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      frame[y * kWidth + x] = static_cast<unsigned char>(x / 2 + (y / 2) * 4 + (y % 2) * 2 + x % 2);
  // U lies directly after the luma and V a quarter of the luma size later, so the flag only swaps
  // which plane is swept. The other plane varies too, with row and column.
  unsigned char* swept = frame.data() + kWidth * kHeight + (chromaIsU ? 0 : kWidth * kHeight / 4);
  unsigned char* other = frame.data() + kWidth * kHeight + (chromaIsU ? kWidth * kHeight / 4 : 0);
  for (int row = 0; row < kHeight / 2; ++row) {
    for (int column = 0; column < kWidth / 2; ++column) {
      swept[row * kWidth / 2 + column] = static_cast<unsigned char>(column);
      other[row * kWidth / 2 + column] = static_cast<unsigned char>(row * 4 + column * 7);
    }
  }
  return frame;
}

std::vector<unsigned char> patterned(int width, int height) {
  std::vector<unsigned char> frame(width * height * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 53 + i / 7);
  return frame;
}

TEST(APICommonTest, OnePassMatchesTheStepsForEveryWidthAndValuePair) {
  struct Case {
    const char* name;
    int width, height;
    // Each frame must be built for the width and height beside it, as the conversions get only a
    // bare pointer and those two numbers.
    std::vector<unsigned char> frame;
  } cases[] = {
      {"smallest", 2, 2, patterned(2, 2)},
      {"one chroma column past a multiple of two", 6, 2, patterned(6, 2)},
      {"past a multiple of eight", 18, 4, patterned(18, 4)},
      {"past a multiple of sixteen", 46, 6, patterned(46, 6)},
      {"every Y under every U", 512, 128, everyLumaUnderEveryChroma(true)},
      {"every Y under every V", 512, 128, everyLumaUnderEveryChroma(false)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t pixels = static_cast<size_t>(c.width) * c.height;
    std::vector<unsigned char> rgb565(pixels * 2), rgb888(pixels * 3);
    CH264Decoder steps;
    steps.YUV4202RGB565(c.frame.data(), rgb565.data(), c.width, c.height);
    RGB565toRGB888(rgb565.data(), rgb888.data(), c.width, c.height);

    ImagePtr image = APICommon::YUV420ToImage(c.frame.data(), c.width, c.height);
    ASSERT_TRUE(image);
    // The size is settled before the loop indexes into the pixels; a short buffer would otherwise
    // be read past its end.
    ASSERT_EQ(image->rgba().size(), pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      const uint8_t* p = &image->rgba()[4 * i];
      // All four channels are compared at once so that a failure prints the whole pixel, including
      // the alpha that the three-byte reference lacks and that must be 0xFF.
      ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                (std::vector<int>{rgb888[3 * i], rgb888[3 * i + 1], rgb888[3 * i + 2], 0xFF}))
          << "pixel " << i % c.width << "," << i / c.width;
    }
  }
}

TEST(APICommonTest, RGB888RowsKeepTheirOrder) {
  const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  ImagePtr image = APICommon::RGB888toImage(rgb, 2, 2);
  ASSERT_TRUE(image);
  // Pixel (1, 0) starts at byte 3 and pixel (0, 1) at byte 6. A bottom-up image would give 1, 2, 3
  // for the latter, and swapped red and blue would give 6, 5, 4 for the former.
  EXPECT_EQ(pixelAt(*image, 1, 0), (RGB{4, 5, 6}));
  EXPECT_EQ(pixelAt(*image, 0, 1), (RGB{7, 8, 9}));
  EXPECT_EQ(image->rgba()[3], 0xFF);
}

// Shifting out the low byte first fixes the order whatever the host's own: 0xFF00FF00 is written
// as 00 FF 00 FF.
void appendLE32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Builds a 64-byte head with the magic at offset 0 and the video format at offset 8. The resize
// has to precede the replace, because offset 20 does not exist while only 12 bytes are written;
// the nine characters replace nine zeros, so the size stays 64.
std::string fileHead(uint32_t videoFormat, uint32_t magic = 0xFF00FF00) {
  std::string head;
  appendLE32(head, magic);
  appendLE32(head, 0);
  appendLE32(head, videoFormat);
  head.resize(64, '\0');
  head.replace(20, 9, "ABCD-1234");
  return head;
}

// Seven 32-bit fields make a 28-byte head in front of the payload. UINT32_MAX as length stands for
// the payload's real size, so a case that wants a false length must pass another value, such as
// 0xFFFFFFF0.
std::string record(uint32_t frameType, const std::string& payload, uint32_t magic = 0xFFFF0000,
                   uint32_t length = UINT32_MAX) {
  std::string out;
  appendLE32(out, magic);
  appendLE32(out, 0);
  appendLE32(out, frameType);
  appendLE32(out, length == UINT32_MAX ? payload.size() : length);
  appendLE32(out, 123456);
  appendLE32(out, static_cast<uint32_t>(-28800));
  appendLE32(out, 1700000000);
  return out + payload;
}

class APICommonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ORVELLA_HOME", m_dir.path().c_str(), 1);
    // The sink captures this fixture, so TearDown() must remove it before the object is destroyed;
    // a later log line would otherwise write into a dead vector.
    orvella::setLogSink([this](const std::string& line) { m_logs.push_back(line); });
    // The JPEG is 160 wide and the H.264 clip 320, so the width of a result tells which source it
    // was decoded from.
    m_jpeg = orvella::Image(160, 120, std::vector<uint8_t>(160 * 120 * 4, 200)).toJPEG(0.9);
    std::string h264 =
        orvella::test::makeH264(m_dir, "clip.h264", 320, 240, 2, "-profile:v baseline");
    ASSERT_FALSE(h264.empty());
    std::string stream;
    ASSERT_TRUE(orvella::readFile(h264, stream));
    m_accessUnits = orvella::test::splitAccessUnits(stream);
    ASSERT_GE(m_accessUnits.size(), 2u);
  }
  void TearDown() override { orvella::setLogSink(nullptr); }

  std::string writeDocument(const std::string& folder, const std::string& name,
                            const std::string& bytes) {
    std::string dir = orvella::documentsPath() + "/" + folder;
    orvella::createFolder(dir);
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the path is returned. An existing file of that name is replaced, which lets the cases reuse
    // r.rec.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  }

  orvella::test::TempDir m_dir;
  std::vector<std::string> m_logs;
  std::string m_jpeg;
  std::vector<std::string> m_accessUnits;
};

TEST_F(APICommonFileTest, FirstPictureOfARecording) {
  // The second record holds no picture, so a width of 160 can only come from the first.
  const std::string jpegRecording = fileHead(3) + record(1, m_jpeg) + record(3, "not this one");
  const std::string h264Recording =
      fileHead(2) + record(0, m_accessUnits[0]) + record(1, m_accessUnits[1]);
  struct Case {
    const char* name;
    std::string bytes;
    int width;  // 0: no picture
    // A nullptr leaves the log unchecked here, unlike in NoThumbnailWithoutAPicture, where it
    // demands that nothing is logged.
    const char* log;
  } cases[] = {
      {"JPEG recording, whatever the frame type", jpegRecording, 160, nullptr},
      {"H.264 recording starting at a key frame", h264Recording, 320, nullptr},
      {"H.264 recording starting elsewhere", fileHead(2) + record(1, m_accessUnits[0]), 0, nullptr},
      {"H.264 key frame that does not decode", fileHead(2) + record(0, "\0\0\0\1garbage"), 0,
       nullptr},
      {"video format 0", fileHead(0) + record(3, m_jpeg), 0, nullptr},
      {"shorter than a file head", fileHead(3).substr(0, 63), 0,
       "GetFirstImageFromRecordFile..读取头文件失败"},
      {"foreign file head", fileHead(3, 0x12345678) + record(3, m_jpeg), 0,
       "GetFirstImageFromRecordFile..文件头不是0xff00ff00"},
      {"no first record", fileHead(3) + "BEGIN", 0,
       "GetFirstImageFromRecordFile..读取录像文件第一帧头部失败"},
      {"first record without its magic", fileHead(3) + record(3, m_jpeg, 0xFFFF0001), 0,
       "GetFirstImageFromRecordFile..读取录像文件第一帧头部不是0xffff0000"},
      {"payload longer than the file", fileHead(3) + record(3, m_jpeg, 0xFFFF0000, 0xFFFFFFF0), 0,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_logs.clear();
    // For H.264 the frame type decides: the same access unit gives a picture under type 0 and none
    // under type 1. The JPEG recording is accepted with type 1.
    ImagePtr image = APICommon::GetFirstImageFromRecordFile(writeDocument("CAM", "r.rec", c.bytes));
    EXPECT_EQ(image ? image->width() : 0, c.width);
    if (c.log) {
      ASSERT_EQ(m_logs.size(), 1u);
      EXPECT_EQ(m_logs[0], c.log);
    }
  }
  m_logs.clear();
  EXPECT_FALSE(APICommon::GetFirstImageFromRecordFile(m_dir.file("missing.rec")));
  EXPECT_EQ(m_logs, std::vector<std::string>{"GetFirstImageFromRecordFile..打开文件失败"});
}

TEST_F(APICommonFileTest, ThumbnailsAre75By75) {
  writeDocument("ABCD-1234", "snap.jpg", m_jpeg);
  writeDocument("ABCD-1234", "rec.rec", fileHead(2) + record(0, m_accessUnits[0]));
  for (ImagePtr thumbnail : {APICommon::GetImageByNameFromImage("ABCD-1234", "snap.jpg"),
                             APICommon::GetImageByName("ABCD-1234", "rec.rec")}) {
    ASSERT_TRUE(thumbnail);
    // The 160 x 120 and 320 x 240 sources both become square, so the thumbnail does not keep their
    // proportions.
    EXPECT_EQ(thumbnail->width(), 75);
    EXPECT_EQ(thumbnail->height(), 75);
  }
  EXPECT_TRUE(m_logs.empty());
}

// One-pixel black and white stripes, shrunk four times, average to mid grey on every pixel instead
// of aliasing into light and dark bands; a plain colour stays that colour.
TEST(APICommonTest, ShrinkingAveragesFineDetail) {
  struct Case {
    const char* name;
    std::function<uint8_t(int x, int y)> pixel;
    // Each thumbnail pixel covers 4 x 4 source pixels, half of them black and half white, so the
    // mean is 127.5. Picking every fourth column instead would hit the same parity each time and
    // give a solid 0 or 255, well outside 120 to 135.
    int low, high;  // every channel of every thumbnail pixel lies in [low, high]
  };
  const Case cases[] = {
      {"vertical stripes", [](int x, int) { return x % 2 ? 255 : 0; }, 120, 135},
      {"horizontal stripes", [](int, int y) { return y % 2 ? 255 : 0; }, 120, 135},
      {"plain colour", [](int, int) { return 200; }, 199, 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rgba(300 * 300 * 4);
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        uint8_t* p = &rgba[(y * 300 + x) * 4];
        p[0] = p[1] = p[2] = c.pixel(x, y);
        p[3] = 255;
      }
    ImagePtr thumbnail = APICommon::imageWithImage(
        std::make_shared<orvella::Image>(300, 300, std::move(rgba)), 75, 75);
    ASSERT_TRUE(thumbnail);
    int lowest = 255, highest = 0;
    const std::vector<uint8_t>& out = thumbnail->rgba();
    for (size_t i = 0; i < out.size(); ++i) {
      // Alpha is 255 throughout and would push the highest value past every upper limit.
      if (i % 4 == 3) continue;  // alpha
      lowest = std::min<int>(lowest, out[i]);
      highest = std::max<int>(highest, out[i]);
    }
    EXPECT_GE(lowest, c.low) << highest;
    EXPECT_LE(highest, c.high) << lowest;
  }
}

TEST_F(APICommonFileTest, NoThumbnailWithoutAPicture) {
  writeDocument("CAM", "text.jpg", "not a picture");
  struct Case {
    std::string folder, file;
    const char* log;  // nullptr: no line
  } snapshots[] = {
      {"CAM", "text.jpg", "APICommon...image==nil"},
      {"CAM", "missing.jpg", "APICommon...image==nil"},
      {"..", "CAM/text.jpg", "APICommon...image==nil"},
      {"", "text.jpg", nullptr},
      {"CAM", "", nullptr},
  };
  for (const Case& c : snapshots) {
    SCOPED_TRACE(c.folder + "|" + c.file);
    m_logs.clear();
    EXPECT_FALSE(APICommon::GetImageByNameFromImage(c.folder, c.file));
    // The whole log is compared, so a case with nullptr fails on any line at all. Empty folder or
    // file names are turned down silently, while a missing file and an undecodable one log the
    // same line.
    EXPECT_EQ(m_logs, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
  }
  m_logs.clear();
  EXPECT_FALSE(APICommon::GetImageByName("CAM", "text.jpg"));
  // Only the last line is compared, so other lines may be logged before it.
  EXPECT_EQ(m_logs.back(), "APICommon GetImageByName()  image==nil");
}

}  // namespace
