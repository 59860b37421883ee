#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Tells a reader waiting on one slot's channel that bytes came in. It lives as long as the library,
// so a reader may wait on it while the session behind the slot is closed and deleted.
class CReadArrival {
 public:
  // A number that changes on every Post.
  unsigned Seen();
  void Post();
  // Waits until a Post after `seen`, at most until `deadline`.
  void WaitPast(unsigned seen, std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  unsigned m_posts = 0;
};
