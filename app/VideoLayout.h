#pragma once

#include "platform/ui/Geometry.h"

// Where the live picture goes in an area of areaWidth x areaHeight: mode 0 natural size (fitted
// when larger), 1 fitted, 2 stretched, any other nothing; centred, in whole points. An unknown
// video size (0) gives no rectangle (false).
bool videoRectForMode(int mode, int videoWidth, int videoHeight, int areaWidth, int areaHeight,
                      orvella::Rect& out);
