#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvella {

struct FileSystemSpace {
  uint64_t freeBytes = 0;  // what an ordinary user may still write
  uint64_t totalBytes = 0;
};

// The figures of the file system that holds path; false when they cannot be read.
bool fileSystemSpace(const std::string& path, FileSystemSpace& space);

// Lets tests stand in for the file system's figures; an empty source reads the real ones again.
using FileSystemSpaceSource = std::function<bool(const std::string& path, FileSystemSpace&)>;
void setFileSystemSpaceSource(FileSystemSpaceSource source);

}  // namespace orvella
