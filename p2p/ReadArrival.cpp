/*
 * Counts posts under a mutex, so a reader that calls Seen before it checks for data misses no Post
 * made before WaitPast.
 */
#include "p2p/ReadArrival.h"

unsigned CReadArrival::Seen() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_posts;
}

void CReadArrival::Post() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_posts;
  }
  m_cv.notify_all();
}

void CReadArrival::WaitPast(unsigned seen, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> g(m_mutex);
  m_cv.wait_until(g, deadline, [&] { return m_posts != seen; });
}
