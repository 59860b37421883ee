// Long two-way transfers over the simulated link. ORVELLA_SOAK_MIB sets the size of each stream
// (default 64 MiB: a few seconds per case even under the sanitizers).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/p2p/ChannelLink.h"

namespace {

uint64_t soakBytes() {
  const char* mib = std::getenv("ORVELLA_SOAK_MIB");
  const long value = mib != nullptr ? std::strtol(mib, nullptr, 10) : 0;
  return static_cast<uint64_t>(value > 0 ? value : 64) << 20;
}

struct SoakCase {
  const char* name;
  LinkFaults faults;
};

class ChannelSoak : public testing::TestWithParam<SoakCase> {};

TEST_P(ChannelSoak, TwoChannelsBothWaysArriveByteIdentical) {
  ChannelLink link(GetParam().faults);
  const uint64_t size = soakBytes();
  // Channel 1 also sends at once on every write; channel 2 waits for the Send thread.
  ChannelStreams streams(link, {1, 2}, size);
  // Generous: even the lossy link moves a stream far faster than 1 KiB per 20 virtual ms.
  const bool arrived = streams.run(size / 1024 * 20 + 100000);
  EXPECT_FALSE(streams.corrupt());
  EXPECT_TRUE(arrived) << streams.delivered() << " of " << 4 * size << " bytes after "
                       << link.steps() << " ms";
}

INSTANTIATE_TEST_SUITE_P(Link, ChannelSoak,
                         testing::Values(SoakCase{"Clean", {0, 0, 1, 7}},
                                         SoakCase{"DuplicatedAndReordered", {0, 0.05, 8, 7}},
                                         SoakCase{"Lossy", {0.10, 0.05, 8, 7}},
                                         SoakCase{"LossyOtherSeed", {0.10, 0.05, 8, 20240611}}),
                         [](const testing::TestParamInfo<SoakCase>& info) {
                           return info.param.name;
                         });

// Writes of at most 200 bytes make packets of at most 200 bytes, so 16 MiB wrap the numbers; short
// reads stop part-way through packets. Lost acknowledgements make the sender repeat packets the
// reader already took, also just before a wrap while the reader is already past it, late by up to
// 120 ms: every byte must still come once.
TEST(ChannelSoakPastTheWrap, ShortPiecesOverALossyLinkArriveOnceInOrder) {
  ChannelLink link({0.20, 0.05, 8, 7, 120});
  const uint64_t size = 16ull << 20;
  ChannelStreams streams(link, {1, 2}, size, true, 200);
  const bool arrived = streams.run(4000000);
  EXPECT_FALSE(streams.corrupt());
  EXPECT_TRUE(arrived) << streams.delivered() << " of " << 2 * size << " bytes after "
                       << link.steps() << " ms";
}

}  // namespace
