#pragma once

#include <string>

// How the camera form hands an added or edited camera to the list; true when it was stored.
class EditCameraProtocol {
 public:
  virtual ~EditCameraProtocol() = default;
  virtual bool EditR2ODoderaInfo(bool bAdd, const std::string& name, const std::string& did,
                                 const std::string& user, const std::string& pwd,
                                 const std::string& oldDID, const std::string& ip,
                                 const std::string& oldIP, const std::string& port) = 0;
};
