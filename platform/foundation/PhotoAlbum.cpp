#include "platform/foundation/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/foundation/Documents.h"

namespace orvella {

namespace {
constexpr double kQuality = 0.92;
// Names taken by another writer between the look and the write are skipped, this many at most.
constexpr int kMaxTakenNames = 100;

// XDG_PICTURES_DIR as user-dirs.dirs gives it ("$HOME/Bilder" or an absolute path); empty when
// the file has none.
std::string userPicturesFolder() {
  std::ifstream dirs(xdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=";
  for (std::string line; std::getline(dirs, line);) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) return userHomePath() + value.substr(5);
    if (value.rfind("/", 0) == 0) return value;
  }
  return {};
}

// The n of a name "IMG_n.jpg", or 0.
int pictureNumber(const std::string& name) {
  constexpr std::string_view prefix = "IMG_", suffix = ".jpg";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != digits.npos)
    return 0;
  return std::stoi(digits);
}

// The highest picture number in folder, read in one pass; 0 when there is none.
int highestPictureNumber(const std::string& folder) {
  int highest = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    highest = std::max(highest, pictureNumber(entry.path().filename().string()));
  return highest;
}

std::string pictureName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/IMG_%04d.jpg", number);
  return name;
}

}  // namespace

std::string photoAlbumPath() {
  const std::string pictures = userPicturesFolder();
  return (pictures.empty() ? userHomePath() + "/Pictures" : pictures) + "/Orvella";
}

void saveImageToPhotoAlbum(const Image& image, const std::function<void(bool)>& completion) {
  bool saved = false;
  const std::string folder = photoAlbumPath();
  const std::string jpeg = image.toJPEG(kQuality);
  if (!jpeg.empty() && createFolder(folder)) {
    const int next = highestPictureNumber(folder) + 1;
    for (int n = next; !saved && n < next + kMaxTakenNames; ++n)
      saved = createFileAtomically(folder + pictureName(n), jpeg);
  }
  if (completion) completion(saved);
}

}  // namespace orvella
