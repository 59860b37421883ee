#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/AnnexB.h"

namespace orvella::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Runs a shell command line; true when it exited with status 0.
bool run(const std::string& commandLine);

// Encodes `frames` frames of ffmpeg's moving test pattern as a raw Annex-B H.264 file with libx264,
// yuv420p, key frame every 12 frames; x264Args are extra encoder options ("-profile:v main").
// Returns the file's path, or "" when ffmpeg failed.
std::string makeH264(const TempDir& dir, const std::string& name, int width, int height, int frames,
                     const std::string& x264Args);

// Splits an Annex-B stream into access units, each with its start codes, as a camera sends them.
using orvella::splitAccessUnits;

// The per-picture MD5s (hex) of ffmpeg's own single-threaded decode of an H.264 file.
std::vector<std::string> ffmpegFrameMd5s(const std::string& path);

std::string md5Hex(const uint8_t* data, size_t size);

// An access unit made `extra` bytes longer by a filler-data NAL after its slices: it decodes as
// before, and a frame that long can be made of any picture.
std::string withFillerData(const std::string& unit, size_t extra);

}  // namespace orvella::test
