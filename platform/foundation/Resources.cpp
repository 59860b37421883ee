#include "platform/foundation/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace orvella {

std::string resourcesPath() {
  if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
  return ORVELLA_RESOURCE_DIR;
}

std::string imagePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  std::vector<std::string> folders;
  if (const char* env = std::getenv("ORVELLA_IMAGES"); env && *env) folders.emplace_back(env);
  folders.emplace_back(ORVELLA_IMAGES_DIR);
  folders.push_back(resourcesPath() + "/images");
  bool hasSuffix = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
  std::string file = hasSuffix ? name : name + ".png";
  std::error_code error;
  for (const auto& folder : folders) {
    std::string path = folder + "/" + file;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

}  // namespace orvella
