#pragma once

#include "platform/ui/ViewController.h"

// The full-screen SD-card recording player as the application delegate drives it.
class RemotePlaybackViewController : public orvella::ViewController {
 public:
  using ViewController::ViewController;
  virtual void StopPlayback() = 0;
};
