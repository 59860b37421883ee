#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Image.h"

// Finds a QR code in a picture and reads its text (zxing-cpp).
class QRCodeReader {
 public:
  virtual ~QRCodeReader() = default;
  // The code's text, or nothing when the picture holds no readable QR code.
  virtual std::optional<std::string> decode(const orvella::Image& picture) const;
};
