#include "platform/foundation/Image.h"

#include <stb/stb_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "platform/foundation/Documents.h"
#include "platform/foundation/JpegScanCost.h"
#include "platform/foundation/Resources.h"

namespace orvella {

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : m_width(width), m_height(height), m_rgba(std::move(rgba)) {}

namespace {

// Sizes no camera, picture file or screen comes near (8K UHD is 33 megapixels): a header claiming
// more is refused before anything is allocated for its pixels.
constexpr int kMaxSide = 8192;
constexpr int64_t kMaxPixels = 40'000'000;
// Blocks decoded over all scans of a JPEG. The usual ten-scan progression of the largest picture
// accepted (40 Mpx, full colour) comes to 8.75 million, a camera's 1080p snapshot to 0.5 million;
// at some 50 ns a block this is at most half a second of work. A progressive file that repeats
// refinement scans over the whole picture asks for hundreds of millions in a few hundred KiB.
constexpr int64_t kMaxBlockScans = 10'000'000;
// Deflate expands at most 1032 to 1, so a PNG's rows cannot come out of fewer bytes than this.
constexpr int64_t kMaxDeflateRatio = 1032;
constexpr char kPNGSignature[] = "\x89PNG\r\n\x1a\n";

bool plausibleSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         int64_t{width} * height <= kMaxPixels;
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// The filtered row bytes the PNG's header promises, or -1 when it holds no plain IHDR.
int64_t pngRawBytes(const std::string& bytes) {
  if (bytes.size() < 29 || bytes.compare(12, 4, "IHDR") != 0) return -1;
  const int64_t width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
  if (!plausibleSize(static_cast<int>(std::min<int64_t>(width, INT_MAX)),
                     static_cast<int>(std::min<int64_t>(height, INT_MAX))))
    return -1;
  const int depth = static_cast<uint8_t>(bytes[24]);
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const int type = static_cast<uint8_t>(bytes[25]);
  if (type > 6 || kChannels[type] == 0) return -1;
  return height * ((width * kChannels[type] * depth + 7) / 8 + 1);
}

// True when every chunk's declared length fits in the bytes that came: the decoder grows its
// buffer for compressed data by what a chunk declares before reading it.
bool pngChunksFit(const std::string& bytes) {
  size_t at = 8;  // after the signature
  while (at + 12 <= bytes.size()) {
    const uint64_t length = bigEndian32(bytes, at);
    if (length > bytes.size() - at - 12) return false;
    if (bytes.compare(at + 4, 4, "IEND") == 0) return true;
    at += 12 + static_cast<size_t>(length);
  }
  return at == bytes.size();
}

// The smallest of the decoder's DCT scales (at most 1/1) that still gives width x height or more.
tjscalingfactor scaleCovering(int width, int height, int atLeastWidth, int atLeastHeight) {
  tjscalingfactor best{1, 1};
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom || TJSCALED(width, f) < atLeastWidth || TJSCALED(height, f) < atLeastHeight)
      continue;
    if (int64_t{f.num} * best.denom < int64_t{best.num} * f.denom) best = f;
  }
  return best;
}

}  // namespace

std::shared_ptr<const Image> Image::fromJPEG(const std::string& bytes) {
  // No smaller scale covers this, so the picture is decoded whole.
  return fromJPEG(bytes, INT_MAX, INT_MAX);
}

std::shared_ptr<const Image> Image::fromJPEG(const std::string& bytes, int atLeastWidth,
                                             int atLeastHeight) {
  if (jpegScanCost(bytes) > kMaxBlockScans) return nullptr;
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return nullptr;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  std::shared_ptr<const Image> image;
  if (tjDecompressHeader3(decoder, data, bytes.size(), &width, &height, &subsampling,
                          &colorspace) == 0 &&
      plausibleSize(width, height)) {
    const tjscalingfactor scale = scaleCovering(width, height, atLeastWidth, atLeastHeight);
    width = TJSCALED(width, scale);
    height = TJSCALED(height, scale);
    // Left unfilled and decoded with a stop at the first damage, so a picture whose data runs
    // out touches only the rows it really holds; the image keeps a copy only once it decoded.
    const size_t n = static_cast<size_t>(width) * height * 4;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[n]);
    if (pixels && tjDecompress2(decoder, data, bytes.size(), pixels.get(), width, 0, height,
                                TJPF_RGBA, TJFLAG_STOPONWARNING) == 0)
      image = std::make_shared<Image>(width, height,
                                      std::vector<uint8_t>(pixels.get(), pixels.get() + n));
  }
  tjDestroy(decoder);
  return image;
}

std::shared_ptr<const Image> Image::fromPNG(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.size() > INT_MAX ||
      std::memcmp(bytes.data(), kPNGSignature, 8) != 0)
    return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header's size is checked before anything is allocated for the rows: the decoder reserves
  // them all before it inflates.
  const int64_t raw = pngRawBytes(bytes);
  if (!stbi_info_from_memory(data, size, &width, &height, &channels) ||
      !plausibleSize(width, height) || raw < 0 || raw > kMaxDeflateRatio * size ||
      !pngChunksFit(bytes))
    return nullptr;
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_shared<Image>(width, height, std::move(rgba));
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path) {
  return fromFile(path, INT_MAX, INT_MAX);
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path, int atLeastWidth,
                                             int atLeastHeight) {
  std::string bytes;
  if (!readFile(path, bytes)) return nullptr;
  if (auto png = fromPNG(bytes)) return png;
  return fromJPEG(bytes, atLeastWidth, atLeastHeight);
}

std::shared_ptr<const Image> Image::named(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Image>> cache;
  const std::string path = imagePath(name);
  if (path.empty()) return nullptr;
  std::lock_guard lock(mutex);
  auto [it, added] = cache.try_emplace(path);
  if (added) it->second = fromFile(path);
  return it->second;
}

std::string Image::toJPEG(double quality) const {
  tjhandle encoder = tjInitCompress();
  if (!encoder) return {};
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int q = std::clamp(static_cast<int>(quality * 100.0 + 0.5), 1, 100);
  std::string bytes;
  if (tjCompress2(encoder, m_rgba.data(), m_width, 0, m_height, TJPF_RGBA, &out, &size, TJSAMP_420,
                  q, 0) == 0)
    bytes.assign(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(encoder);
  return bytes;
}

}  // namespace orvella
