/*
 * Supplies time in seconds, from the steady clock or set by hand.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace orvella {

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::set(double seconds) {
  double current = m_now.load();
  // A failed exchange reloads current, so a later time stored by another thread ends the loop
  // unwritten.
  while (seconds > current && !m_now.compare_exchange_weak(current, seconds)) {
  }
}

}  // namespace orvella
