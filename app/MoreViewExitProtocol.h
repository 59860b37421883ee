#pragma once

// Told by the closing four-pane view, so that its opener takes the session reports back.
class MoreViewExitProtocol {
 public:
  virtual ~MoreViewExitProtocol() = default;
  virtual void moreViewExit() = 0;
};
