// Pictures from cameras and files: a header that lies about the picture's size must cost no more
// memory than the bytes that came.
#include "platform/foundation/Image.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/JpegScanCost.h"
#include "platform/render/Renderer.h"
#include "tests/platform/ProgressiveJpeg.h"

namespace orvella {
namespace {

Image gradient(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : i * 7 % 251;
  return Image(width, height, std::move(rgba));
}

std::string pngOf(const Image& image) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("orvella-image-" + std::to_string(getpid()) + ".png");
  std::string bytes;
  EXPECT_TRUE(Renderer::writePNG(image, path.string()));
  EXPECT_TRUE(readFile(path.string(), bytes));
  std::filesystem::remove(path);
  return bytes;
}

void put16(std::string& bytes, size_t at, int value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value);
}

// The same picture data under a header that claims width x height.
std::string jpegClaiming(int width, int height) {
  std::string bytes = gradient(64, 48).toJPEG(0.8);
  const size_t sof = bytes.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  put16(bytes, sof + 5, height);
  put16(bytes, sof + 7, width);
  return bytes;
}

std::string pngClaiming(int width, int height) {
  std::string bytes = pngOf(gradient(16, 16));
  put16(bytes, 18, width);
  put16(bytes, 22, height);
  return bytes;
}

long statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

// How far the resident memory rose above where it stood while decode ran.
long peakGrowthKiB(const std::function<void()>& decode) {
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const long before = statusKiB("VmRSS:");
  decode();
  return statusKiB("VmHWM:") - before;
}

TEST(Image, ALyingSizeCostsNoMoreThanTheBytesThatCame) {
  struct Case {
    const char* name;
    std::string bytes;
    bool png;
  };
  const Case cases[] = {
      {"JPEG claiming 16384 x 16384", jpegClaiming(16384, 16384), false},
      {"JPEG claiming 4000 x 3000", jpegClaiming(4000, 3000), false},
      {"PNG claiming 16384 x 16384", pngClaiming(16384, 16384), true},
      {"PNG claiming 4000 x 3000", pngClaiming(4000, 3000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr image;
    const long growth =
        peakGrowthKiB([&] { image = c.png ? Image::fromPNG(c.bytes) : Image::fromJPEG(c.bytes); });
    EXPECT_FALSE(image);
    EXPECT_LT(growth, 32 * 1024) << "KiB touched for " << c.bytes.size() << " bytes";
  }
}

TEST(Image, TruePicturesStillDecode) {
  const Image picture = gradient(64, 48);
  const ImagePtr png = Image::fromPNG(pngOf(picture));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->rgba(), picture.rgba());
  const ImagePtr jpeg = Image::fromJPEG(picture.toJPEG(0.9));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width(), 64);
  EXPECT_EQ(jpeg->height(), 48);
  EXPECT_FALSE(Image::fromJPEG(jpegClaiming(64, 4800))) << "data that runs out is no picture";
}

double threadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every coefficient of a grey 1280 x 1024 picture in a band of its own, refined bit by bit: 704
// scans over 20,480 blocks, 14 million blocks to decode from some 100 KiB. Decoding it took most of
// a second; it is refused from its markers, before that work or its memory.
TEST(Image, AProgressiveScanBombIsRefusedBeforeItsWork) {
  const std::string bomb = test::progressiveJpeg(1280, 1024, 1, test::longestProgression(1));
  ASSERT_FALSE(bomb.empty());
  EXPECT_EQ(jpegScanCost(bomb), int64_t{704} * 20'480);
  ImagePtr image;
  const double cpuBefore = threadCpuSeconds();
  const long growth = peakGrowthKiB([&] { image = Image::fromJPEG(bomb, 160, 120); });
  const double cpu = threadCpuSeconds() - cpuBefore;
  EXPECT_FALSE(image);
  EXPECT_LT(cpu, 0.2) << "CPU seconds for a refusal";
  EXPECT_LT(growth, 8 * 1024) << "KiB touched for a refusal";
  EXPECT_FALSE(Image::fromJPEG(bomb));
}

// A camera's usual progressive picture still decodes whole; shown small, it decodes at the
// smallest DCT scale that still covers the size asked for.
TEST(Image, UsualProgressivePicturesDecodeAndSmallOnesAtADCTScale) {
  const std::string picture = test::progressiveJpeg(1920, 1080, 3, {});
  // Ten scans over 32,640 luma and twice 8,160 chroma blocks: luma in six, each chroma in four.
  EXPECT_EQ(jpegScanCost(picture), 6 * 32'640 + 8 * 8'160);
  EXPECT_EQ(jpegScanCost(gradient(64, 48).toJPEG(0.9)), 48 + 2 * 12) << "one baseline scan";
  const ImagePtr whole = Image::fromJPEG(picture);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width(), 1920);
  struct Case {
    int atLeastWidth, atLeastHeight, width, height;
  };
  const Case cases[] = {
      {160, 120, 240, 135},
      {300, 120, 480, 270},
      {1920, 1080, 1920, 1080},
      {4000, 3000, 1920, 1080},  // never enlarged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.atLeastWidth) + " x " + std::to_string(c.atLeastHeight));
    const ImagePtr image = Image::fromJPEG(picture, c.atLeastWidth, c.atLeastHeight);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
  }
}

}  // namespace
}  // namespace orvella
