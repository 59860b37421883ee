#pragma once

#include <string>

namespace orvella {

// Where the log file goes: $ORVELLA_HOME when set, else $XDG_STATE_HOME/orvella, else
// ~/.local/state/orvella.
std::string logFolderPath();

// Sends the log lines to folder/"orvella.log", each behind the local time to the millisecond
// ("2026-12-18 05:57:58.123 line"). The last run's file is kept as "orvella.log.1": a crash's
// stack, logged there, outlives the relaunch. False, with the reason, when the file cannot be
// made; the lines then stay on standard error.
bool routeLogToFile(const std::string& folder, std::string& error);

}  // namespace orvella
