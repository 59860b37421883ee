#pragma once

// The live view opened from the four-pane view, as the application delegate sees it: entering the
// background closes it.
class MoreViewPlayProtocol {
 public:
  virtual ~MoreViewPlayProtocol() = default;
  virtual void stopMoreViewPlay() {}
};
