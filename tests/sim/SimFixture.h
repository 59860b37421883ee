// A library initialised against an in-process camsim, one per test process (each test runs in a
// network namespace of its own).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "p2p/InitString.h"
#include "p2p/PPPP_API.h"
#include "sim/CamSim.h"

inline std::string initStringFor(int servers) {
  std::string plain = std::to_string(servers);
  for (int i = 1; i <= servers; ++i) plain += ";127.0.0." + std::to_string(i);
  return encStr(plain);
}

class SimTest : public ::testing::Test {
 protected:
  void start(const orvella::SimConfig& config) {
    sim = std::make_unique<orvella::CamSim>(config);
    ASSERT_TRUE(sim->ok());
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

  std::unique_ptr<orvella::CamSim> sim;
};

inline orvella::DeviceConfig lanDevice(const char* did) { return {.did = did, .lan = true}; }
inline orvella::DeviceConfig punchDevice(const char* did) { return {.did = did, .punch = true}; }
inline orvella::DeviceConfig relayDevice(const char* did) { return {.did = did, .relay = true}; }
