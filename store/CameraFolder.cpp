/*
 * Builds paths below the documents folder from camera ids and file names, and compares such texts
 * without regard to letter case. Both path functions return an empty string for a refused
 * component, so callers must test for that.
 */
#include "store/CameraFolder.h"

#include "platform/foundation/Documents.h"

namespace orvella {
namespace {

// Folds only A to Z, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool isSafePathComponent(const std::string& text) {
  if (text.empty() || text[0] == '.' || text.find("..") != std::string::npos) return false;
  // Unsigned, because bytes of UTF-8 text could otherwise be negative and be refused as control
  // characters.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  }
  return true;
}

std::string cameraFolderPath(const std::string& id) {
  if (!isSafePathComponent(id)) return {};
  return documentsPath() + "/" + id;
}

std::string cameraFilePath(const std::string& id, const std::string& name) {
  if (!isSafePathComponent(id) || !isSafePathComponent(name)) return {};
  return documentsPath() + "/" + id + "/" + name;
}

std::string foldCase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = lower(c);
  return folded;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace orvella
