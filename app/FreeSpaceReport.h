#pragma once

#include <string>

#include "platform/foundation/FileSystemSpace.h"

// What the recording label says of the free space, and whether it is too short to record:
// "12.3G/58.0G" above 1 GB free, else "512.0M/58.0G", short below 100 MB.
struct FreeSpaceReport {
  std::string text;
  bool isShort = false;
};

FreeSpaceReport freeSpaceReport(const orvella::FileSystemSpace& space);
