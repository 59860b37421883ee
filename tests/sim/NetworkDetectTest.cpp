// Network detection against 1, 2 and 3 simulated servers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SimFixture.h"
#include "sim/SimLoop.h"

namespace {

struct DetectCase {
  const char* name;
  std::vector<orvella::ServerConfig> servers;
  int natType;
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

// Its answers come 200 ms after the first server's: answers of two servers sent at once may
// arrive in either order on a loaded machine, and the type is what the last answer left.
orvella::ServerConfig reportingLater(uint32_t ip) {
  orvella::ServerConfig s;
  s.reportedIp = ip;
  s.helloDelayMs = 200;
  return s;
}

orvella::ServerConfig answeringFrom(uint32_t ip, uint16_t port) {
  orvella::ServerConfig s;
  s.helloFrom = orvella::simAddr(ip, port);
  return s;
}

class NetworkDetectTest : public SimTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(NetworkDetectTest, WorksOutTheNatType) {
  // The probe address exists only inside this test's own network namespace.
  ASSERT_EQ(std::system("ip addr add 10.10.10.10/32 dev lo 2>/dev/null || true"), 0);
  orvella::SimConfig config;
  config.servers = GetParam().servers;
  start(config);

  PPPP_NetInfo info{};
  ASSERT_EQ(PPPP_NetworkDetect(&info, 0), 0);
  EXPECT_EQ(info.helloSent, 1);
  EXPECT_EQ(info.serverAnswered, 1);
  EXPECT_EQ(info.helloAnswered, 1);
  EXPECT_EQ(info.natType, GetParam().natType);
  EXPECT_EQ(std::string(info.lanIP, strnlen(info.lanIP, 16)), "10.99.0.1");
  EXPECT_EQ(std::string(info.wanIP, strnlen(info.wanIP, 16)), "127.0.0.1") << "the first answer's";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, NetworkDetectTest,
    ::testing::Values(DetectCase{"OneServer", {orvella::ServerConfig{}}, 2},
                      DetectCase{"SecondReportsAnotherIp",
                                 {orvella::ServerConfig{}, reportingLater(0xCB007105)},
                                 8},
                      DetectCase{"ThirdAnswersFromTheProbeAddress",
                                 {orvella::ServerConfig{}, orvella::ServerConfig{},
                                  answeringFrom(0x0A0A0A0A, 32200)},
                                 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
