#include "core/APICommon.h"

#include <pixman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CH264Decoder.h"
#include "core/CRecordFileReader.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace {

constexpr int kThumbnailSize = 75;

// Folder and file names come from the camera list and the indexes; they must not lead out of the
// documents folder.
bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](unsigned char c) { return c == '/' || c < 0x20 || c == 0x7F; });
}

std::string documentsFile(const std::string& folder, const std::string& filename) {
  return orvella::documentsPath() + "/" + folder + "/" + filename;
}

// Downscaling averages every source pixel a target pixel covers (pixman's separable convolution:
// box reconstruction and sampling), so fine detail turns to its mean instead of aliasing.
orvella::ImagePtr stretch(const orvella::Image& source, int width, int height) {
  std::vector<uint8_t> pixels = source.rgba();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // Bytes R, G, B, A in memory.
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8b8g8r8, source.width(), source.height(),
                               reinterpret_cast<uint32_t*>(pixels.data()), source.width() * 4);
  pixman_image_t* dst = pixman_image_create_bits(
      PIXMAN_a8b8g8r8, width, height, reinterpret_cast<uint32_t*>(rgba.data()), width * 4);
  const pixman_fixed_t sx = pixman_double_to_fixed(static_cast<double>(source.width()) / width);
  const pixman_fixed_t sy = pixman_double_to_fixed(static_cast<double>(source.height()) / height);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, sx, sy);
  pixman_image_set_transform(src, &scale);
  int count = 0;
  pixman_fixed_t* filter = pixman_filter_create_separable_convolution(
      &count, sx, sy, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4,
      4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, filter, count);
  free(filter);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return std::make_shared<orvella::Image>(width, height, std::move(rgba));
}

// The RGB565 conversion's coefficients, (value - 128) times a constant truncated toward zero, as
// 16-bit arithmetic the compiler vectorises where table reads could not be: with the constant's
// fraction scaled by 65536 and rounded down, every one of the 256 values comes out as in the
// tables. Their entries lie within -226..225, so 16 bits hold them and every sum below.
struct Coefficient {
  uint16_t whole;     // 1 or 0
  uint16_t fraction;  // of 65536
};
constexpr Coefficient kUBlue{1, 50593};   // 1.772
constexpr Coefficient kUGreen{0, 22553};  // 0.34414
constexpr Coefficient kVGreen{0, 46801};  // 0.71414
constexpr Coefficient kVRed{1, 26345};    // 1.402

int16_t times(int16_t centred, Coefficient c) {
  const auto magnitude = static_cast<uint16_t>(centred < 0 ? -centred : centred);
  const auto product = static_cast<int16_t>(
      magnitude * c.whole + static_cast<uint16_t>((uint32_t{magnitude} * c.fraction) >> 16));
  return centred < 0 ? static_cast<int16_t>(-product) : product;
}

// What a clamp table of the RGB565 step and then the RGB888 step make of a component's sum: 0..255
// with the low bits RGB565 drops cleared.
uint16_t component(int16_t sum, uint16_t keptBits) {
  return static_cast<uint16_t>(std::clamp<int16_t>(sum, 0, 255)) & keptBits;
}

// What a pair of rows adds to luma for each component, per column: each U and V pair is looked up
// once and spread over the two columns it covers.
struct ChromaOffsets {
  std::vector<int16_t> red, green, blue;
};

void spreadChroma(const unsigned char* u, const unsigned char* v, int width, ChromaOffsets& out) {
  int16_t* red = out.red.data();
  int16_t* green = out.green.data();
  int16_t* blue = out.blue.data();
  for (int i = 0; i < width / 2; ++i) {
    const auto cu = static_cast<int16_t>(u[i] - 128);
    const auto cv = static_cast<int16_t>(v[i] - 128);
    red[2 * i] = red[2 * i + 1] = times(cv, kVRed);
    green[2 * i] = green[2 * i + 1] =
        static_cast<int16_t>(-times(cu, kUGreen) - times(cv, kVGreen));
    blue[2 * i] = blue[2 * i + 1] = times(cu, kUBlue);
  }
}

// One row of RGBA pixels. Plain element-wise work the compiler vectorises; each pixel is written
// as two 16-bit halves, red and green then blue and alpha (little-endian).
[[gnu::always_inline]] inline void convertRowIn(const unsigned char* luma,
                                                const ChromaOffsets& chroma, int width,
                                                uint8_t* out) {
  static_assert(std::endian::native == std::endian::little);
  const int16_t* red = chroma.red.data();
  const int16_t* green = chroma.green.data();
  const int16_t* blue = chroma.blue.data();
  for (int x = 0; x < width; ++x) {
    const int16_t y = luma[x];
    const uint16_t redGreen =
        static_cast<uint16_t>(component(static_cast<int16_t>(y + red[x]), 0xF8) |
                              component(static_cast<int16_t>(y + green[x]), 0xFC) << 8);
    const uint16_t blueAlpha =
        static_cast<uint16_t>(component(static_cast<int16_t>(y + blue[x]), 0xF8) | 0xFF00);
    std::memcpy(out + 4 * x, &redGreen, 2);
    std::memcpy(out + 4 * x + 2, &blueAlpha, 2);
  }
}

#if defined(__x86_64__)
// The same in twice as wide vectors, where the processor has them. Chosen when first called: a
// function the loader chose would run before a sanitizer's runtime is up.
__attribute__((target("avx2"))) void convertRowAVX2(const unsigned char* luma,
                                                    const ChromaOffsets& chroma, int width,
                                                    uint8_t* out) {
  convertRowIn(luma, chroma, width, out);
}

void convertRow(const unsigned char* luma, const ChromaOffsets& chroma, int width, uint8_t* out) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    convertRowAVX2(luma, chroma, width, out);
  } else {
    convertRowIn(luma, chroma, width, out);
  }
}
#else
void convertRow(const unsigned char* luma, const ChromaOffsets& chroma, int width, uint8_t* out) {
  convertRowIn(luma, chroma, width, out);
}
#endif

// Straight to RGBA in one pass, with the colours the RGB565 and RGB888 steps give (even sizes).
orvella::ImagePtr convertYUVOnePass(const unsigned char* yuv, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * height;
  const unsigned char* u = yuv + pixels;
  const unsigned char* v = u + pixels / 4;
  ChromaOffsets chroma{std::vector<int16_t>(width), std::vector<int16_t>(width),
                       std::vector<int16_t>(width)};
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // Each pair of rows is made in a small buffer that stays in cache and appended, so the picture's
  // pixels are written once instead of being zero-filled first.
  std::vector<uint8_t> rows(2 * rowBytes);
  std::vector<uint8_t> rgba;
  rgba.reserve(pixels * 4);
  for (int row = 0; row < height; row += 2, u += width / 2, v += width / 2) {
    spreadChroma(u, v, width, chroma);
    const unsigned char* y = yuv + static_cast<size_t>(row) * width;
    convertRow(y, chroma, width, rows.data());
    convertRow(y + width, chroma, width, rows.data() + rowBytes);
    rgba.insert(rgba.end(), rows.begin(), rows.end());
  }
  return std::make_shared<orvella::Image>(width, height, std::move(rgba));
}

orvella::ImagePtr convertYUV(CH264Decoder& decoder, const unsigned char* yuv, int width,
                             int height) {
  if (!yuv || width <= 0 || height <= 0) return nullptr;
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<unsigned char> rgb565(pixels * 2);
  std::vector<unsigned char> rgb888(pixels * 3);
  // The conversion only reads the frame.
  decoder.YUV4202RGB565(const_cast<unsigned char*>(yuv), rgb565.data(), width, height);
  RGB565toRGB888(rgb565.data(), rgb888.data(), width, height);
  return APICommon::RGB888toImage(rgb888.data(), width, height);
}

orvella::ImagePtr decodeKeyFrame(std::vector<unsigned char>& accessUnit) {
  CH264Decoder decoder;
  int width = 0, height = 0;
  if (!decoder.DecoderFrame(accessUnit.data(), static_cast<int>(accessUnit.size()), width, height))
    return nullptr;
  std::vector<unsigned char> yuv(static_cast<size_t>(width) * height * 3 / 2);
  if (!decoder.GetYUVBuffer(yuv.data(), static_cast<int>(yuv.size()))) return nullptr;
  return convertYUV(decoder, yuv.data(), width, height);
}

}  // namespace

void RGB565toRGB888(const unsigned char* src, unsigned char* dst, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < pixels; ++i) {
    const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
    dst[3 * i] = (v >> 8) & 0xF8;
    dst[3 * i + 1] = (v >> 3) & 0xFC;
    dst[3 * i + 2] = (v << 3) & 0xF8;
  }
}

orvella::ImagePtr APICommon::imageWithImage(const orvella::ImagePtr& image, int width, int height,
                                            double quality) {
  if (!image || image->width() <= 0 || image->height() <= 0 || width <= 0 || height <= 0)
    return nullptr;
  return orvella::Image::fromJPEG(stretch(*image, width, height)->toJPEG(quality));
}

orvella::ImagePtr APICommon::GetImageByNameFromImage(const std::string& folder,
                                                     const std::string& filename) {
  if (folder.empty() || filename.empty()) return nullptr;
  orvella::ImagePtr image;
  if (isPlainName(folder) && isPlainName(filename))
    image =
        orvella::Image::fromFile(documentsFile(folder, filename), kThumbnailSize, kThumbnailSize);
  if (!image) {
    orvella::log("APICommon...image==nil");
    return nullptr;
  }
  return imageWithImage(image, kThumbnailSize, kThumbnailSize);
}

orvella::ImagePtr APICommon::GetImageByName(const std::string& folder,
                                            const std::string& filename) {
  if (folder.empty() || filename.empty()) return nullptr;
  orvella::ImagePtr image;
  if (isPlainName(folder) && isPlainName(filename))
    image = GetFirstImageFromRecordFile(documentsFile(folder, filename));
  if (!image) {
    orvella::log("APICommon GetImageByName()  image==nil");
    return nullptr;
  }
  return imageWithImage(image, kThumbnailSize, kThumbnailSize);
}

orvella::ImagePtr APICommon::GetFirstImageFromRecordFile(const std::string& path) {
  CRecordFileReader file;
  if (!file.Open(path)) {
    orvella::log("GetFirstImageFromRecordFile..打开文件失败");
    return nullptr;
  }
  REC_FILE_HEAD head;
  switch (file.ReadFileHead(head)) {
    case CRecordFileReader::kShort:
      orvella::log("GetFirstImageFromRecordFile..读取头文件失败");
      return nullptr;
    case CRecordFileReader::kBadMagic:
      orvella::log("GetFirstImageFromRecordFile..文件头不是0xff00ff00");
      return nullptr;
    case CRecordFileReader::kRead:
      break;
  }
  REC_DATA_HEAD first;
  switch (file.ReadDataHead(first)) {
    case CRecordFileReader::kShort:
      orvella::log("GetFirstImageFromRecordFile..读取录像文件第一帧头部失败");
      return nullptr;
    case CRecordFileReader::kBadMagic:
      orvella::log("GetFirstImageFromRecordFile..读取录像文件第一帧头部不是0xffff0000");
      return nullptr;
    case CRecordFileReader::kRead:
      break;
  }
  std::vector<unsigned char> payload;
  if (file.ReadPayload(first.len, payload) != CRecordFileReader::kRead) return nullptr;
  file.Close();

  if (head.videoformat == REC_VIDEO_FORMAT_H264)
    return first.frametype == AV_FRAME_TYPE_I ? decodeKeyFrame(payload) : nullptr;
  if (head.videoformat == REC_VIDEO_FORMAT_JPEG)
    return orvella::Image::fromJPEG(std::string(payload.begin(), payload.end()));
  return nullptr;
}

orvella::ImagePtr APICommon::YUV420ToImage(const unsigned char* yuv, int width, int height) {
  if (yuv && width >= 2 && height >= 2 && width % 2 == 0 && height % 2 == 0)
    return convertYUVOnePass(yuv, width, height);
  // Odd sizes keep the steps' own handling of the last column and row.
  CH264Decoder decoder;
  return convertYUV(decoder, yuv, width, height);
}

orvella::ImagePtr APICommon::RGB888toImage(const unsigned char* rgb, int width, int height) {
  if (!rgb || width <= 0 || height <= 0) return nullptr;
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 0xFF;
  }
  return std::make_shared<orvella::Image>(width, height, std::move(rgba));
}
