/*
 * Decides a datagram's fate as a list of delivery delays in milliseconds: empty means lost, two
 * entries mean duplicated.
 */
#include "sim/FaultyLink.h"

namespace orvella {

namespace {

constexpr int kReorderHoldMs = 5;

}  // namespace

bool FaultyLink::roll(double share) {
  // A share of 0 draws no random number, so a disabled fault leaves the random sequence alone.
  return share > 0 && std::uniform_real_distribution<double>(0, 1)(m_rng) < share;
}

std::vector<int> FaultyLink::fate() {
  if (roll(m_faults.loss)) return {};
  int delay = m_faults.delayMs + (roll(m_faults.reorder) ? kReorderHoldMs : 0);
  if (roll(m_faults.duplicate)) return {delay, delay + 1};
  return {delay};
}

}  // namespace orvella
