#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A worker thread's run flag whose waits end the moment the flag drops, so that stopping never
// waits out a worker's pause.
class CRunFlag {
 public:
  void Start() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bRunning = true;
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_bRunning = false;
    }
    m_wake.notify_all();
  }
  bool Running() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bRunning;
  }
  // Waits for d while running; false when the flag is (or drops) down.
  bool Sleep(std::chrono::microseconds d) {
    std::unique_lock<std::mutex> guard(m_lock);
    return !m_wake.wait_for(guard, d, [this] { return !m_bRunning; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_bRunning = false;
};
