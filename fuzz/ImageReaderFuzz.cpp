// The JPEG and PNG readers over any bytes (camera snapshots, live JPEG frames, recordings, picture
// files): a picture that comes out has a size within the readers' limits and all of its pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/Image.h"

namespace {

void check(const orvella::ImagePtr& image) {
  if (!image) return;
  const int64_t w = image->width(), h = image->height();
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || w * h > 40'000'000) abort();
  if (image->rgba().size() != static_cast<size_t>(w * h * 4)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check(orvella::Image::fromJPEG(bytes));
  check(orvella::Image::fromPNG(bytes));
  return 0;
}
