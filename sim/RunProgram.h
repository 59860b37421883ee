#pragma once

#include <string>
#include <vector>

namespace orvella {

// Runs argv[0] (looked up on PATH) with argv, without a shell, and waits for it: true when it
// exited with status 0. Paths with quotes or spaces pass through as they are.
bool runProgram(const std::vector<std::string>& argv);

// ffmpeg's quiet batch options followed by args.
bool runFfmpeg(const std::vector<std::string>& args);

}  // namespace orvella
