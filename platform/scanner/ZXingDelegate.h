#pragma once

#include <string>

class ZXingWidgetController;

// What the QR scanner answers: the decoded text, or that the user cancelled.
class ZXingDelegate {
 public:
  virtual ~ZXingDelegate() = default;
  virtual void zxingController(ZXingWidgetController& controller, const std::string& result) = 0;
  virtual void zxingControllerDidCancel(ZXingWidgetController& controller) = 0;
};
