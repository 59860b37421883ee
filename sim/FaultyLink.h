// Seeded faults for the simulator's datagrams: loss, duplication, reordering and delay.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace orvella {

struct Faults {
  uint64_t seed = 1;
  double loss = 0;       // share of datagrams dropped
  double duplicate = 0;  // share delivered twice
  double reorder = 0;    // share held back so that later ones overtake them
  int delayMs = 0;       // added to every datagram
};

class FaultyLink {
 public:
  explicit FaultyLink(const Faults& faults) : m_faults(faults), m_rng(faults.seed) {}
  // The delays, in milliseconds, after which copies of one datagram go through: none when it is
  // lost, two when it is duplicated.
  std::vector<int> fate();
  bool clean() const {
    return m_faults.loss <= 0 && m_faults.duplicate <= 0 && m_faults.reorder <= 0 &&
           m_faults.delayMs <= 0;
  }

 private:
  bool roll(double share);

  Faults m_faults;
  std::mt19937_64 m_rng;
};

}  // namespace orvella
