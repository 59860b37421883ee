#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvella {

// A picture in memory: rows of RGBA bytes, top row first. Immutable once made; shared by pointer.
class Image {
 public:
  Image(int width, int height, std::vector<uint8_t> rgba);

  // Decodes JPEG bytes; nullptr when they are not a JPEG picture, or when its scans would cost
  // far more decoding than any camera picture does.
  static std::shared_ptr<const Image> fromJPEG(const std::string& bytes);
  // The same for a picture only shown small: decoded at the smallest of libjpeg's DCT scales
  // (1/8 to 1/1) that still gives at least atLeastWidth x atLeastHeight pixels.
  static std::shared_ptr<const Image> fromJPEG(const std::string& bytes, int atLeastWidth,
                                               int atLeastHeight);
  // Decodes PNG bytes; nullptr when they are not a PNG picture.
  static std::shared_ptr<const Image> fromPNG(const std::string& bytes);
  // Reads and decodes a JPEG or PNG file; nullptr when it is missing or unreadable.
  static std::shared_ptr<const Image> fromFile(const std::string& path);
  // The same for a picture only shown small; a JPEG file is decoded as fromJPEG does with a size.
  static std::shared_ptr<const Image> fromFile(const std::string& path, int atLeastWidth,
                                               int atLeastHeight);
  // The application's picture of that name ("back.png" or "back"), decoded once and kept;
  // nullptr when there is none.
  static std::shared_ptr<const Image> named(const std::string& name);
  // quality runs from 0.0 (smallest) to 1.0 (best), as the screens ask for it.
  std::string toJPEG(double quality) const;

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& rgba() const { return m_rgba; }

 private:
  int m_width;
  int m_height;
  std::vector<uint8_t> m_rgba;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace orvella
