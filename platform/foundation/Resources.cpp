/*
 * Finds the folders that hold the application's resources and pictures, and says in words what is
 * wrong with them. imagePath() and resourcesProblem() both start from resourcesPath(), so they
 * agree on the folder. The environment is read again on each call, while the installed path is
 * worked out once.
 */
#include "platform/foundation/Resources.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orvella {

namespace {

// What the first screens and the video view read before anything else: without them the
// application cannot show a thing.
constexpr const char* kRequiredFiles[] = {"layouts/StartView.layout", "strings/en/Orvella.strings",
                                          "Shader.vsh", "Shader.fsh"};
// Checked through imagePath(), because pictures may lie outside the resource folder.
constexpr const char* kRequiredPicture = "bottom.png";

// bin/../share/orvella of the running executable (the relative part follows the install
// directories this build was configured with).
const std::string& installedResourcesPath() {
  // Worked out on the first call and then kept. With "../share/orvella" as the relative part, a
  // program in /usr/bin gives /usr/share/orvella. An unreadable link gives an empty path, which
  // isFolder() takes as no folder.
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    return (exe.parent_path() / ORVELLA_INSTALLED_RESOURCES).lexically_normal().string();
  }();
  return path;
}

bool isFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// file_size() returns a huge number on failure, which passes "> 0"; the check of error after it
// catches that. An empty file counts as unreadable.
bool isReadableFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) &&
         std::filesystem::file_size(path, error) > 0 && !error && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string resourcesPath() {
  if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
  const std::string& installed = installedResourcesPath();
  // The installed folder is also returned when neither exists, so resourcesProblem() then names
  // that one.
  if (isFolder(installed) || !isFolder(ORVELLA_RESOURCE_DIR)) return installed;
  return ORVELLA_RESOURCE_DIR;
}

std::string imagePath(const std::string& name) {
  // A slash could lead out of the folders searched below, so such names find nothing.
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::vector<std::string> folders;
  if (const char* env = std::getenv("ORVELLA_IMAGES"); env && *env) folders.emplace_back(env);
  const std::string resources = resourcesPath();
  folders.push_back(resources + "/images");
  // The source tree holds no pictures: this build drew them into its own tree.
  if (resources == ORVELLA_RESOURCE_DIR) folders.emplace_back(ORVELLA_IMAGES_DIR);
  // "bottom.png" stays as it is and "bottom" becomes "bottom.png".
  bool hasSuffix = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  std::string file = hasSuffix ? name : name + ".png";
  std::error_code error;
  // The first folder with the file wins, so ORVELLA_IMAGES can replace single pictures.
  for (const auto& folder : folders) {
    std::string path = folder + "/" + file;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

std::string resourcesProblem() {
  const std::string folder = resourcesPath();
  if (!isFolder(folder)) return "the resource folder " + folder + " is missing";
  // Reports the first bad file only; an empty result means that all checks passed.
  for (const char* file : kRequiredFiles)
    if (!isReadableFile(folder + "/" + file))
      return "the resource folder " + folder + " is damaged: " + file + " is missing or unreadable";
  if (imagePath(kRequiredPicture).empty())
    return "the resource folder " + folder + " is damaged: its pictures (images/" +
           kRequiredPicture + ") are missing";
  return {};
}

}  // namespace orvella
