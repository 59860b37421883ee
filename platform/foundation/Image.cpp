#include "platform/foundation/Image.h"

#include <stb/stb_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Resources.h"

namespace orvella {

Image::Image(int width, int height, std::vector<uint8_t> rgba)
    : m_width(width), m_height(height), m_rgba(std::move(rgba)) {}

std::shared_ptr<const Image> Image::fromJPEG(const std::string& bytes) {
  tjhandle decoder = tjInitDecompress();
  if (!decoder) return nullptr;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  std::shared_ptr<const Image> image;
  if (tjDecompressHeader3(decoder, data, bytes.size(), &width, &height, &subsampling,
                          &colorspace) == 0 &&
      width > 0 && height > 0 && width <= 16384 && height <= 16384) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    if (tjDecompress2(decoder, data, bytes.size(), rgba.data(), width, 0, height, TJPF_RGBA, 0) ==
        0)
      image = std::make_shared<Image>(width, height, std::move(rgba));
  }
  tjDestroy(decoder);
  return image;
}

namespace {
constexpr int kMaxSide = 16384;
constexpr char kPNGSignature[] = "\x89PNG\r\n\x1a\n";
}  // namespace

std::shared_ptr<const Image> Image::fromPNG(const std::string& bytes) {
  if (bytes.size() < 8 || bytes.size() > INT_MAX ||
      std::memcmp(bytes.data(), kPNGSignature, 8) != 0)
    return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header's size is checked before anything is allocated for the pixels.
  if (!stbi_info_from_memory(data, size, &width, &height, &channels) || width <= 0 || height <= 0 ||
      width > kMaxSide || height > kMaxSide)
    return nullptr;
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) return nullptr;
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return std::make_shared<Image>(width, height, std::move(rgba));
}

std::shared_ptr<const Image> Image::fromFile(const std::string& path) {
  std::string bytes;
  if (!readFile(path, bytes)) return nullptr;
  if (auto png = fromPNG(bytes)) return png;
  return fromJPEG(bytes);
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
