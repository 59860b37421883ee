#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"

// A rounded black label on a view the caller names, 40 points above the bottom of a landscape
// screen or 50 above a portrait one. It shows at once, starts fading out after 1.2 s and is gone
// from the view 2.0 s after it was shown.
class CustomToast {
 public:
  static void showWithText(const std::string& text, orvella::View* superView, bool bLandScap);

 private:
  static void show(const std::shared_ptr<orvella::Label>& label);
  static void hide(const std::shared_ptr<orvella::Label>& label);
  static void hideThread(const std::shared_ptr<orvella::Label>& label);
};
