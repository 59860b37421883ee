#pragma once

#include <string>

// How the LAN search picker hands the chosen camera back to the camera form.
class SearchAddCameraInfoProtocol {
 public:
  virtual ~SearchAddCameraInfoProtocol() = default;
  virtual void AddCameraInfo(const std::string& name, const std::string& did, const std::string& ip,
                             const std::string& port) = 0;
};
