#pragma once

#include "platform/ui/Geometry.h"

// How the live picture fills its area.
enum VIDEO_DISPLAY_MODE {
  VIDEO_DISPLAY_NATURAL = 0,  // natural size, fitted when larger
  VIDEO_DISPLAY_FITTED = 1,
  VIDEO_DISPLAY_STRETCHED = 2,
};

// Where the live picture goes in an area of areaWidth x areaHeight for a VIDEO_DISPLAY_MODE (any
// other mode gives nothing); centred, in whole points. An unknown
// video size (0) gives no rectangle (false).
bool videoRectForMode(int mode, int videoWidth, int videoHeight, int areaWidth, int areaHeight,
                      orvella::Rect& out);
