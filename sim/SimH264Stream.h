// The video a simulated camera sends: real H.264 made by the ffmpeg command line from its moving
// test pattern, cut into access units as a camera sends them.
#pragma once

#include <string>
#include <vector>

#include "sim/AnnexB.h"

namespace orvella {

// Encodes `frames` frames of the test pattern into a raw Annex-B file (libx264, yuv420p, a key
// frame every 12 frames); extraArgs (options separated by spaces) go to the encoder. False when
// ffmpeg failed.
bool makeTestPatternH264(const std::string& path, int width, int height, int frames,
                         const std::string& extraArgs = "");

}  // namespace orvella
