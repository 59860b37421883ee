#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// The empty bottom of a navigation stack presented modally, so that screens which leave by popping
// themselves (the settings menu) can be shown over a screen without a stack: once everything above
// it has been popped it shows, and closes the presentation.
class ModalStackBottom : public orvella::ViewController {
 public:
  // A stack, its bar hidden, with top pushed over the bottom; present it.
  static std::shared_ptr<orvella::NavigationController> stackFor(
      std::shared_ptr<orvella::ViewController> top);

  void viewDidAppear(bool animated) override;
};
