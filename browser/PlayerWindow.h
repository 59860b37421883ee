#pragma once

#include <memory>

class PlaybackViewController;
class RemotePlaybackViewController;

// How the players take the whole window and hand it back; the application delegate does it.
class PlayerWindow {
 public:
  virtual ~PlayerWindow() = default;
  virtual void switchPlaybackView(std::shared_ptr<PlaybackViewController> screen) = 0;
  virtual void switchRemotePlaybackView(std::shared_ptr<RemotePlaybackViewController> screen) = 0;
  virtual void switchBack() = 0;

  // The application's delegate, when it switches players.
  static PlayerWindow* shared();
};
