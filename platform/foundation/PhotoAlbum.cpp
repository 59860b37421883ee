#include "platform/foundation/PhotoAlbum.h"

#include <cstdio>
#include <filesystem>

#include "platform/foundation/Documents.h"

namespace orvella {

namespace {
constexpr int kMaxPictures = 100000;
constexpr double kQuality = 0.92;
}  // namespace

std::string photoAlbumPath() { return homePath() + "/PhotoAlbum"; }

void saveImageToPhotoAlbum(const Image& image, const std::function<void(bool)>& completion) {
  bool saved = false;
  const std::string folder = photoAlbumPath();
  if (createFolder(folder)) {
    for (int n = 1; n < kMaxPictures; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/IMG_%04d.jpg", n);
      const std::string path = folder + name;
      std::error_code error;
      if (std::filesystem::exists(path, error)) continue;
      const std::string jpeg = image.toJPEG(kQuality);
      saved = !jpeg.empty() && writeFileAtomically(path, jpeg);
      break;
    }
  }
  if (completion) completion(saved);
}

}  // namespace orvella
