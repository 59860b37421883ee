#include "platform/foundation/Image.h"

#include <turbojpeg.h>

#include <algorithm>
#include <utility>

#include "platform/foundation/Documents.h"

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

std::shared_ptr<const Image> Image::fromFile(const std::string& path) {
  std::string bytes;
  if (!readFile(path, bytes)) return nullptr;
  return fromJPEG(bytes);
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
