#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace orvella {

class MainLoop;

// A one-shot or repeating timer on the main loop. The loop keeps a scheduled timer alive until it
// fires for the last time or is invalidated, as a run loop retains its timers.
class Timer {
 public:
  using Callback = std::function<void(Timer&)>;

  double interval() const { return m_interval; }
  bool repeats() const { return m_repeats; }
  bool isValid() const { return m_valid; }
  // Stops the timer; safe from its own callback.
  void invalidate();
  // Runs the callback now; a one-shot timer is then invalid.
  void fire();

  Timer(MainLoop& loop, double interval, bool repeats, Callback callback);

 private:
  friend class MainLoop;
  MainLoop& m_loop;
  double m_interval;
  bool m_repeats;
  bool m_valid = true;
  uint64_t m_entry = 0;
  Callback m_callback;
};

using TimerPtr = std::shared_ptr<Timer>;

}  // namespace orvella
