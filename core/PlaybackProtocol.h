#pragma once

#include "platform/foundation/Image.h"

// What the local recording player tells its screen. Every method is required; calls come on the
// player's threads, and pointed-to bytes live only during the call.
class PlaybackProtocol {
 public:
  virtual ~PlaybackProtocol() = default;

  // The end of the recording was shown, or the file is broken.
  virtual void PlaybackStop() = 0;
  // Once, at start: the total from the index trailer, 0 without one.
  virtual void PlaybackTotalTime(int seconds) = 0;
  // Once a second: elapsed play time.
  virtual void PlaybackPos(int seconds) = 0;
  // A JPEG picture with the camera's timestamp (seconds since 1970) and time-zone offset (seconds).
  virtual void PlaybackData(orvella::ImagePtr image, unsigned timestamp, int timeZone) = 0;
  // A decoded H.264 picture as a YUV frame of length width * height * 3 / 2.
  virtual void PlaybackData(const unsigned char* yuv, int length, int width, int height,
                            unsigned timestamp, int timeZone) = 0;
};
