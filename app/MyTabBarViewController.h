#pragma once

#include "platform/ui/TabBarController.h"

// The application's tab-bar controller: portrait only, and the tab screens show no bar of the
// navigation controller that holds it.
class MyTabBarViewController : public orvella::TabBarController {
 public:
  unsigned supportedOrientations() const override { return orvella::kPortrait; }
  void viewDidAppear(bool animated) override;
};
