#pragma once

#include <string>

#include "platform/foundation/Image.h"

// How the HTTP client answers the camera list: snapshots, the login check and connection failure.
// Calls arrive on the main thread.
class NetworkUtilesProtocol {
 public:
  virtual ~NetworkUtilesProtocol() = default;
  virtual void snapShotResult(const std::string& ip, orvella::ImagePtr img) = 0;
  virtual void connectFailed(const std::string& /*ip*/) {}
  // result: 1 accepted, 0 refused; type is always 0.
  virtual void checkUserResult(const std::string& /*ip*/, const std::string& /*port*/,
                               const std::string& /*user*/, const std::string& /*pwd*/,
                               int /*result*/, int /*type*/) {}
};
