#pragma once

#include <atomic>
#include <functional>

// The browser's thumbnail makers: each job runs on a detached thread of its own, reading the
// documents folder; the count of those still running lets their owners' owners wait them out.
class ThumbnailThreads {
 public:
  static void start(std::function<void()> job);
  static int running() { return s_running.load(); }

 private:
  static std::atomic<int> s_running;
};
