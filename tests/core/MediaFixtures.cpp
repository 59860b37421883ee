/*
 * Makes the files and digests the media tests compare a decoder against. A TempDir gives a test
 * its own folder, makeH264 writes an encoded clip into it, and ffmpegFrameMd5s and md5Hex both
 * yield lower-case hex, so ffmpeg's pictures and a test's own can be compared as strings.
 */
#include "tests/core/MediaFixtures.h"

#include "sim/SimH264Stream.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" {
#include <libavutil/md5.h>
}

namespace orvella::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvella-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards. On failure
  // m_path stays empty and the destructor removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) {
    m_path = pattern;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!m_path.empty()) {
    std::filesystem::remove_all(m_path, ignored);
  }
}

bool run(const std::string& commandLine) { return std::system(commandLine.c_str()) == 0; }

std::string makeH264(const TempDir& dir, const std::string& name, int width, int height, int frames,
                     const std::string& x264Args) {
  const std::string path = dir.file(name);
  return makeTestPatternH264(path, width, height, frames, x264Args) ? path : std::string();
}

std::vector<std::string> ffmpegFrameMd5s(const std::string& path) {
  const std::string out = path + ".framemd5";
  std::vector<std::string> md5s;
  if (!run("ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -i '" + path +
           "' -fps_mode passthrough -f framemd5 '" + out + "'")) {
    return md5s;
  }
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    // The digest is the last comma-separated field: "0, 0, 0, 1, 4608, ab12" gives " ab12", then
    // the blank is stripped.
    md5s.push_back(line.substr(line.rfind(',') + 1));
    md5s.back().erase(0, md5s.back().find_first_not_of(' '));
  }
  return md5s;
}

std::string md5Hex(const uint8_t* data, size_t size) {
  uint8_t digest[16];
  av_md5_sum(digest, data, size);
  char hex[33];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  }
  return hex;
}

std::string withFillerData(const std::string& unit, size_t extra) {
  // The explicit length 5 keeps the zero bytes of the start code, at which a plain C string would
  // end.
  return unit + std::string("\0\0\0\1\x0C", 5) + std::string(extra, '\xFF') + "\x80";
}

}  // namespace orvella::test
