/*
 * Hands a picture's pixels to ZXing, limited to QR codes, and turns an invalid result into
 * nothing.
 */
#include "platform/scanner/QRCodeReader.h"

// Texts come back as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

std::optional<std::string> QRCodeReader::decode(const orvella::Image& picture) const {
  if (picture.width() <= 0 || picture.height() <= 0) return std::nullopt;
  // RGBX makes ZXing skip the fourth byte of each pixel, so alpha has no part in the reading.
  const ZXing::ImageView view(picture.rgba().data(), picture.width(), picture.height(),
                              ZXing::ImageFormat::RGBX);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  return result.text();
}
