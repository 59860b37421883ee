/*
 * Keeps a post in a flag, so one made before Wait isn't lost.
 */
#include "p2p/WakeSignal.h"

void CWakeSignal::Post() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_posted = true;
  }
  m_cv.notify_one();
}

void CWakeSignal::Wait() {
  std::unique_lock<std::mutex> g(m_mutex);
  m_cv.wait(g, [this] { return m_posted; });
  m_posted = false;
}
