#pragma once

#include <functional>
#include <string>

namespace orvella {

// Plain log lines, no levels. Control characters inside a line are written escaped ("\\n",
// "\\x1b"), so a value from outside cannot start a line of its own. Lines go to standard error
// unless a sink is installed (tests capture them to check, for one, that no password ever reaches
// a line).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Installs sink (or restores standard error with nullptr); returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace orvella
