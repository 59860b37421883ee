// The video a simulated camera sends: real H.264 made by the ffmpeg command line from its moving
// test pattern, cut into access units as a camera sends them.
#pragma once

#include <string>
#include <vector>

namespace orvella {

// Encodes `frames` frames of the test pattern into a raw Annex-B file (libx264, yuv420p, a key
// frame every 12 frames); extraArgs go to the encoder. False when ffmpeg failed.
bool makeTestPatternH264(const std::string& path, int width, int height, int frames,
                         const std::string& extraArgs = "");

// Splits an Annex-B stream into access units, each with its start codes.
std::vector<std::string> splitAccessUnits(const std::string& annexB);

// True when the access unit holds an IDR slice (a key frame).
bool isKeyFrame(const std::string& unit);

}  // namespace orvella
