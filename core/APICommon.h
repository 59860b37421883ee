#pragma once

#include <string>

#include "platform/foundation/Image.h"

// Media to pictures: snapshot and recording thumbnails, the first picture of a recording file, and
// the CPU conversion of a YUV frame for screens without the GL view. No state; safe on any thread.
// Every operation answers failure with nullptr (no picture), after the log line where there is one.
class APICommon {
 public:
  // The image stretched to width x height, passed once through JPEG at quality (1.0 keeps the
  // most; the camera list's row thumbnails ask for the smallest).
  static orvella::ImagePtr imageWithImage(const orvella::ImagePtr& image, int width, int height,
                                          double quality = 1.0);
  // Thumbnail (75 x 75) of the snapshot Documents/<folder>/<filename>; an empty name is no name.
  static orvella::ImagePtr GetImageByNameFromImage(const std::string& folder,
                                                   const std::string& filename);
  // Thumbnail (75 x 75) of the first picture of the recording Documents/<folder>/<filename>.
  static orvella::ImagePtr GetImageByName(const std::string& folder, const std::string& filename);
  // The first picture of a recording file: its decoded H.264 key frame or its JPEG picture.
  static orvella::ImagePtr GetFirstImageFromRecordFile(const std::string& path);
  // A YUV 4:2:0 frame in the hand-over layout through RGB565 and RGB888 to an image.
  static orvella::ImagePtr YUV420ToImage(const unsigned char* yuv, int width, int height);
  // Packed RGB rows (width * 3 bytes each, top row first) to an opaque image.
  static orvella::ImagePtr RGB888toImage(const unsigned char* rgb, int width, int height);
};

// RGB565 pixels (little-endian 16-bit) to RGB888 bytes; the low bits of each component stay 0.
void RGB565toRGB888(const unsigned char* src, unsigned char* dst, int width, int height);
