#pragma once

#include <atomic>

namespace orvella {

// Seconds on a monotonic scale. The main loop reads time only through a Clock, so tests swap in a
// VirtualClock and move time by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class RealClock : public Clock {
 public:
  double now() const override;
};

class VirtualClock : public Clock {
 public:
  double now() const override { return m_now.load(); }
  // Never moves backwards.
  void set(double seconds);
  void advance(double seconds) { set(now() + seconds); }

 private:
  std::atomic<double> m_now{1000.0};
};

}  // namespace orvella
