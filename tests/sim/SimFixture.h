// A library initialised against an in-process camsim, one per test process (each test runs in a
// network namespace of its own).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "sim/CamSim.h"

inline std::string initStringFor(int servers) {
  std::string plain = std::to_string(servers);
  for (int i = 1; i <= servers; ++i) plain += ";127.0.0." + std::to_string(i);
  return encStr(plain);
}

// Polls done() every 10 ms until it holds; false when it still does not after `seconds`.
inline bool pollUntil(const std::function<bool()>& done, double seconds) {
  const auto t0 = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - t0 > std::chrono::duration<double>(seconds))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SimTest : public ::testing::Test {
 protected:
  void start(const orvella::SimConfig& config) {
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok()) << sim->error();
    ASSERT_EQ(PPPP_Initialize(initStringFor(static_cast<int>(config.servers.size())).c_str()), 0);
  }
  void TearDown() override {
    PPPP_DeInitialize();
    sim.reset();
  }

  static double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  }

  // Polls the session's status until it turns negative; returns it (0 when it never did).
  static int waitForFailure(int handle, double maxSeconds) {
    auto t0 = std::chrono::steady_clock::now();
    while (secondsSince(t0) < maxSeconds) {
      PPPP_Session info{};
      int r = PPPP_Check(handle, &info);
      if (r < 0) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }

  // The first n bytes the client reads on a channel within about 10 seconds (fewer if they don't
  // all come).
  static std::string readFromDevice(int handle, unsigned char channel, size_t n) {
    std::string got(n, '\0');
    size_t done = 0;
    for (int i = 0; i < 500 && done < n; ++i) {
      int size = static_cast<int>(n - done);
      const int r = PPPP_Read(handle, channel, got.data() + done, &size, 20000);
      done += static_cast<size_t>(size);
      if (r != 0 && r != PPPP_ERR_TIME_OUT) break;
    }
    got.resize(done);
    return got;
  }
  // What the device has received on a channel once it holds n bytes, or after about 3 seconds.
  static std::string receivedByDevice(orvella::SimDevice* device, int channel, size_t n) {
    for (int i = 0; i < 300 && device->receivedSize(channel) < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto got = device->received(channel);
    return std::string(got.begin(), got.end());
  }

  std::unique_ptr<orvella::CamSim> sim;
};

inline orvella::DeviceConfig lanDevice(const char* did) { return {.did = did, .lan = true}; }
inline orvella::DeviceConfig punchDevice(const char* did) { return {.did = did, .punch = true}; }
// Found both by LAN search and by punching: the two connect paths race.
inline orvella::DeviceConfig lanPunchDevice(const char* did) {
  return {.did = did, .lan = true, .punch = true};
}
inline orvella::DeviceConfig relayDevice(const char* did) { return {.did = did, .relay = true}; }
