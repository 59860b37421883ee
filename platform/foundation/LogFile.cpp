/*
 * Chooses the folder for the log and points the log sink at a fresh file there. routeLogToFile()
 * moves the old file aside first and installs the sink last, so a failure at any step leaves the
 * sink in use as it was and the reason in error.
 */
#include "platform/foundation/LogFile.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella {

namespace {

std::string timeStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[40];
  const size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  snprintf(text + length, sizeof text - length, ".%03d", static_cast<int>(now.tv_usec / 1000));
  return text;
}

}  // namespace

std::string logFolderPath() {
  if (const char* home = getenv("ORVELLA_HOME"); home && *home) return home;
  return xdgFolder("XDG_STATE_HOME", ".local/state") + "/orvella";
}

bool routeLogToFile(const std::string& folder, std::string& error) {
  const std::string path = folder + "/orvella.log";
  if (!createFolder(folder)) {
    error = "cannot make the folder " + folder;
    return false;
  }
  // ENOENT passes, since a first run has no log to keep. Other failures stop here, before O_TRUNC
  // below would empty the old log.
  if (rename(path.c_str(), (path + ".1").c_str()) != 0 && errno != ENOENT) {
    error = "cannot keep " + path + " as orvella.log.1: " + strerror(errno);
    return false;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FILE* opened = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!opened) {
    // The text is built before close(), which could change errno.
    error = "cannot write " + path + ": " + strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  auto file = std::shared_ptr<FILE>(opened, fclose);
  // The sink's shared pointer keeps the file open until the last copy of the sink is gone.
  // Flushing each line lets it survive a crash of the process.
  setLogSink([file](const std::string& line) {
    fprintf(file.get(), "%s %s\n", timeStamp().c_str(), line.c_str());
    fflush(file.get());
  });
  return true;
}

}  // namespace orvella
