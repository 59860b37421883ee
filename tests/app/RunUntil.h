#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/test/UiHarness.h"

namespace orvella::test {

// Runs the main loop on real time, moving the virtual clock along, until pred holds; false when
// it still does not after seconds (real time).
inline bool runUntil(UiHarness& ui, const std::function<bool()>& pred, double seconds) {
  const auto t0 = std::chrono::steady_clock::now();
  while (!pred()) {
    if (std::chrono::steady_clock::now() - t0 > std::chrono::duration<double>(seconds))
      return false;
    ui.advance(0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace orvella::test
