/*
 * Sizes the picture for the mode, then centres it by integer halves; out stays untouched on false.
 */
#include "app/VideoLayout.h"

bool videoRectForMode(int mode, int videoWidth, int videoHeight, int areaWidth, int areaHeight,
                      orvella::Rect& out) {
  if (videoWidth == 0 || videoHeight == 0) return false;
  int w = videoWidth;
  int h = videoHeight;
  const bool fits = w <= areaWidth && h <= areaHeight;
  if (mode == 1 || (mode == 0 && !fits)) {
    // Width at full area height: 1280 x 720 in 320 x 240 gives 426, too wide, so the result is 320
    // x 180 at y 30.
    const int f = w * areaHeight / h;
    if (areaWidth < f) {
      h = h * areaWidth / w;
      w = areaWidth;
    } else {
      w = f;
      h = areaHeight;
    }
  } else if (mode == 2) {
    w = areaWidth;
    h = areaHeight;
  } else if (mode != 0) {
    w = 0;
    h = 0;
  }
  out = {static_cast<double>(areaWidth / 2 - w / 2), static_cast<double>(areaHeight / 2 - h / 2),
         static_cast<double>(w), static_cast<double>(h)};
  return true;
}
