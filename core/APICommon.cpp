#include "core/APICommon.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The RGB565 conversion's tables, made once: its coefficients, and a clamp of every sum it can
// form (-256 to 511) to 0..255 with the bits RGB565 drops cleared, per component.
struct YUVTables {
  int32_t uBlue[256], uGreen[256], vGreen[256], vRed[256];
  uint8_t red[768], green[768], blue[768];
};

const YUVTables& yuvTables() {
  static const YUVTables tables = [] {
    YUVTables t{};
    CH264Decoder::YUVCoefficients(t.uBlue, t.uGreen, t.vGreen, t.vRed);
    for (int e = 0; e < 768; ++e) {
      const int i = std::clamp(e - 256, 0, 255);
      t.red[e] = t.blue[e] = static_cast<uint8_t>(i & 0xF8);
      t.green[e] = static_cast<uint8_t>(i & 0xFC);
    }
    return t;
  }();
  return tables;
}

// Straight to RGBA in one pass, with the colours the RGB565 and RGB888 steps give (even sizes):
// each U and V pair is looked up once for the 2x2 pixels it covers.
orvella::ImagePtr convertYUVOnePass(const unsigned char* yuv, int width, int height) {
  const YUVTables& t = yuvTables();
  const size_t pixels = static_cast<size_t>(width) * height;
  const unsigned char* u = yuv + pixels;
  const unsigned char* v = u + pixels / 4;
  std::vector<uint8_t> rgba(pixels * 4);
  for (int row = 0; row < height; row += 2) {
    const unsigned char* y0 = yuv + static_cast<size_t>(row) * width;
    const unsigned char* y1 = y0 + width;
    uint8_t* out0 = rgba.data() + static_cast<size_t>(row) * width * 4;
    uint8_t* out1 = out0 + static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; x += 2, ++u, ++v) {
      // The tables start at -256.
      const uint8_t* red = t.red + 256 + t.vRed[*v];
      const uint8_t* green = t.green + 256 - t.uGreen[*u] - t.vGreen[*v];
      const uint8_t* blue = t.blue + 256 + t.uBlue[*u];
      const auto pixel = [&](uint8_t* out, int luma) {
        out[0] = red[luma];
        out[1] = green[luma];
        out[2] = blue[luma];
        out[3] = 0xFF;
      };
      pixel(out0 + 4 * x, y0[x]);
      pixel(out0 + 4 * x + 4, y0[x + 1]);
      pixel(out1 + 4 * x, y1[x]);
      pixel(out1 + 4 * x + 4, y1[x + 1]);
    }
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
    image = orvella::Image::fromFile(documentsFile(folder, filename));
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
