/*
 * Reports free and total bytes from statvfs, or from a replacement source while one is set.
 */
#include "platform/foundation/FileSystemSpace.h"

#include <sys/statvfs.h>

#include <mutex>

namespace orvella {

namespace {

std::mutex g_sourceLock;
FileSystemSpaceSource g_source;

bool statvfsSpace(const std::string& path, FileSystemSpace& space) {
  struct statvfs figures {};
  if (statvfs(path.c_str(), &figures) != 0) return false;
  // Block counts are in units of f_frsize; widening first keeps the product in 64 bits.
  space.freeBytes = static_cast<uint64_t>(figures.f_bavail) * figures.f_frsize;
  space.totalBytes = static_cast<uint64_t>(figures.f_blocks) * figures.f_frsize;
  return true;
}

}  // namespace

bool fileSystemSpace(const std::string& path, FileSystemSpace& space) {
  // The lock stays held while g_source runs, so a source must not call back into these functions.
  std::lock_guard<std::mutex> lock(g_sourceLock);
  return g_source ? g_source(path, space) : statvfsSpace(path, space);
}

void setFileSystemSpaceSource(FileSystemSpaceSource source) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  g_source = std::move(source);
}

}  // namespace orvella
