#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace orvella {
namespace {

std::mutex& sinkLock() {
  static std::mutex lock;
  return lock;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void log(const char* format, ...) {
  char buffer[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string line(buffer);
  while (!line.empty() && line.back() == '\n') line.pop_back();

  std::lock_guard<std::mutex> guard(sinkLock());
  if (currentSink()) {
    currentSink()(line);
  } else {
    fprintf(stderr, "%s\n", line.c_str());
  }
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> guard(sinkLock());
  return std::exchange(currentSink(), std::move(sink));
}

}  // namespace orvella
