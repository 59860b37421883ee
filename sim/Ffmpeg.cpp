/*
 * Runs ffmpeg as a child process: puts fixed batch options before the caller's arguments and
 * leaves the launch to runProgram.
 */
#include "sim/Ffmpeg.h"

#include "platform/foundation/Process.h"

namespace orvella {

bool runFfmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-hide_banner",
                                   "-loglevel", "error",    "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv);
}

}  // namespace orvella
