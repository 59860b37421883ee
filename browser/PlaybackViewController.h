#pragma once

#include "platform/ui/ViewController.h"

// The full-screen local recording player as the application delegate drives it.
class PlaybackViewController : public orvella::ViewController {
 public:
  using ViewController::ViewController;
  virtual void StopPlayback() = 0;
};
