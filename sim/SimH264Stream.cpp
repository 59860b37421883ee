#include "sim/SimH264Stream.h"

#include <cstdlib>
#include <sstream>

namespace orvella {

bool makeTestPatternH264(const std::string& path, int width, int height, int frames,
                         const std::string& extraArgs) {
  std::ostringstream cmd;
  cmd << "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" << width
      << "x" << height << ":rate=25 -frames:v " << frames
      << " -c:v libx264 -pix_fmt yuv420p -g 12 -threads 1 " << extraArgs << " -f h264 '" << path
      << "'";
  return std::system(cmd.str().c_str()) == 0;
}

}  // namespace orvella
