#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvella {

// Starts argv[0] (looked up on PATH) with argv, without a shell, so that arguments with quotes
// or spaces pass as they are: its pid, or -1 when it could not be started.
pid_t startProgram(const std::vector<std::string>& argv);

// startProgram and wait: true when it exited with status 0.
bool runProgram(const std::vector<std::string>& argv);

}  // namespace orvella
