// Shared by the tests of the HTTP road to a camera: waiting on the main loop or on a condition,
// bounded in time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/foundation/MainLoop.h"

namespace orvella::test {

// Pumps the main loop until done() or seconds have passed; done()'s last answer.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MainLoop::main().pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orvella::test
