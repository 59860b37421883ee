#include "platform/foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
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

// A value from outside (a camera's name, a reply) may hold a line break or a terminal control;
// written as it is, it would forge a line of its own.
std::string escapeControls(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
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
  line = escapeControls(line);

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
