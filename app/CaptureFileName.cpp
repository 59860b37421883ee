/*
 * Tries the plain name, then numbered ones from 2 to 1000, against what is on disk, and creates
 * nothing itself.
 */
#include "app/CaptureFileName.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int kMaxSameSecond = 1000;

bool taken(const std::string& folder, const std::string& name) {
  std::error_code error;
  // An error counts as taken, so a folder that cannot be searched ends in an empty name.
  return std::filesystem::exists(folder + "/" + name, error) || error;
}

}  // namespace

std::string captureFileName(const std::string& folder, const std::string& key,
                            const std::string& time, const std::string& extension) {
  std::string name = key + "_" + time + extension;
  for (int n = 2; taken(folder, name); ++n) {
    if (n > kMaxSameSecond) return "";
    name = key + "_" + std::to_string(n) + "_" + time + extension;
  }
  return name;
}
