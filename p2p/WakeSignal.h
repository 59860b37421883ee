#pragma once

#include <condition_variable>
#include <mutex>

// Wakes one worker thread that runs a pass per wake-up. Posts that come while a pass runs fold
// into one more pass, which does all they asked for. A waiting thread sleeps at once, without
// spinning first as the standard semaphore does.
class CWakeSignal {
 public:
  void Post();
  // Blocks until a post since the last Wait.
  void Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_posted = false;
};
