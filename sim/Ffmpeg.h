#pragma once

#include <string>
#include <vector>

namespace orvella {

// ffmpeg's quiet batch options followed by args, run without a shell: true when it succeeded.
bool runFfmpeg(const std::vector<std::string>& args);

}  // namespace orvella
