#pragma once

#include <string>

// Receives the rows of a snapshot or recording table as they are read: camera id, day, file name.
class PathSelectResultProtocol {
 public:
  virtual ~PathSelectResultProtocol() = default;
  virtual void PathSelectResult(const std::string& did, const std::string& date,
                                const std::string& path) = 0;
};
