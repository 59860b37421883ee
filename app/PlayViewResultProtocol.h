#pragma once

#include <string>

#include "platform/foundation/Image.h"

// How a closing live view hands back its last picture (null when it had none) for the camera of
// that DID, or address.
class PlayViewResultProtocol {
 public:
  virtual ~PlayViewResultProtocol() = default;
  virtual void playViewExitResultImg(orvella::ImagePtr img, const std::string& did) = 0;
};
