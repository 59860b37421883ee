/*
 * Puts together one ffmpeg command line, from generated picture source to raw H.264 output file,
 * and hands back the result of running it.
 */
#include "sim/SimH264Stream.h"

#include <sstream>

#include "sim/Ffmpeg.h"

namespace orvella {

bool makeTestPatternH264(const std::string& path, int width, int height, int frames,
                         const std::string& extraArgs) {
  std::vector<std::string> args = {
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25",
      "-frames:v",
      std::to_string(frames),
      "-c:v",
      "libx264",
      "-pix_fmt",
      "yuv420p",
      "-g",
      "12",
      "-threads",
      "1"};
  std::istringstream extra(extraArgs);
  // Extra words go after the defaults and before the output path, since ffmpeg applies options to
  // the output that follows them.
  for (std::string word; extra >> word;) args.push_back(word);
  args.insert(args.end(), {"-f", "h264", path});
  return runFfmpeg(args);
}

}  // namespace orvella
