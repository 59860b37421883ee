/*
 * Checks how deal_initString turns a scrambled init string into socket addresses, and how encStr
 * and decStr convert text both ways. Strings built with encStr go through deal, which returns the
 * address array together with the result code, so a test can look at slots that were filled and
 * slots that were not. Refused strings show up as a negative count, -5 or -7 here.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "p2p/InitString.h"
#include "tests/p2p/P2PTestSupport.h"

namespace {

struct Servers {
  sockaddr_in at[P2P_MAX_SERVERS];
  // Holds the return value of deal_initString: the declared number of servers, or a negative code
  // on refusal.
  int count;
};

Servers deal(const std::string& initString) {
  Servers s;
  std::memset(s.at, 0xAB, sizeof s.at);
  s.count = deal_initString(initString.c_str(), s.at);
  return s;
}

TEST(InitString, BuiltInStringNamesTheThreeLoopbackServers) {
  const std::string builtIn = P2P_DEFAULT_INIT_STRING;
  ASSERT_EQ(builtIn.size(), 133u);
  EXPECT_EQ(builtIn[92], '-');
  for (size_t i = 0; i < builtIn.size(); ++i)
    if (i != 92) EXPECT_TRUE(builtIn[i] >= 'A' && builtIn[i] <= 'Z') << i;

  const Servers s = deal(builtIn);
  ASSERT_EQ(s.count, 3);
  const char* expected[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dotted(s.at[i]), expected[i]);
    EXPECT_EQ(ntohs(s.at[i].sin_port), 32100);
    EXPECT_EQ(s.at[i].sin_family, AF_INET);
  }
}

TEST(InitString, ServerListsAreReadAsDeclared) {
  // Two names in the order listed; "localhost" goes through the system resolver.
  Servers s = deal(encStr("2;localhost;127.0.0.9") + "-" + encStr("ignored"));
  ASSERT_EQ(s.count, 2);
  EXPECT_EQ(dotted(s.at[0]), "127.0.0.1");
  EXPECT_EQ(dotted(s.at[1]), "127.0.0.9");
  EXPECT_EQ(dotted(s.at[2]), "0.0.0.0");  // zeroed, not left as it was

  // Declaring 2 and naming 3 keeps the count; the third address is there but unused.
  s = deal(encStr("2;127.0.0.1;127.0.0.2;127.0.0.3"));
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(dotted(s.at[2]), "127.0.0.3");

  // Declaring 3 and naming one: the missing addresses stay zero.
  s = deal(encStr("3;127.0.0.1"));
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(dotted(s.at[1]), "0.0.0.0");
}

TEST(InitString, UnusableStringsAreRefused) {
  const struct {
    const char* name;
    std::string initString;
    int result;
  } cases[] = {
      {"empty", "", -5},
      {"empty first piece", "-" + encStr("1;127.0.0.1"), -5},
      {"1024 characters", encStr("1;127.0.0.1") + "-" + std::string(1023 - 22, 'A'), -5},
      {"count 0", encStr("0;127.0.0.1"), -7},
      {"count 4", encStr("4;127.0.0.1;127.0.0.2;127.0.0.3;127.0.0.4"), -7},
      {"negative count", encStr("-2;127.0.0.1"), -7},
      {"no count", encStr("x;127.0.0.1"), -7},
      {"not capital letters", "ab12", -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deal(c.initString).count, c.result);
  }
  sockaddr_in servers[3];
  EXPECT_EQ(deal_initString(nullptr, servers), -5);
  // One character less is still read.
  EXPECT_EQ(deal(encStr("1;127.0.0.1") + "-" + std::string(1022 - 22, 'A')).count, 1);
}

TEST(InitString, LetterPairOutsideTheTablePrintsDecodeError) {
  const char* table = initCodeTable();
  std::string missing;
  for (char a = 'A'; a <= 'Z' && missing.empty(); ++a)
    for (char b = 'A'; b <= 'Z' && missing.empty(); ++b) {
      bool found = false;
      for (int i = 0; i < P2P_CODE_TABLE_ENTRIES && !found; ++i)
        found = table[2 * i] == a && table[2 * i + 1] == b;
      if (!found) missing = {a, b};
    }
  ASSERT_FALSE(missing.empty()) << "the table should leave some pairs out";

  const std::string good = encStr("1;127.0.0.1");
  testing::internal::CaptureStdout();
  // The insertion point must be even: after 4 letters the unknown pair sits between two whole
  // pairs, while an odd offset would shift the pairing of the letters around it.
  const int result = deal(good.substr(0, 4) + missing + good.substr(4)).count;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "decode error!!!\n");
  EXPECT_EQ(result, -7);
}

TEST(InitString, EveryPrintableCharacterRoundTrips) {
  std::string plain;
  for (int c = 32; c < 127; ++c) plain += static_cast<char>(c);
  // Doubling the 95 characters puts each one at two positions an odd distance apart, so it is
  // encoded at both an even and an odd index.
  const std::string scrambled = encStr(plain + plain);
  ASSERT_EQ(scrambled.size(), 4 * plain.size());
  // An odd last letter is ignored.
  const auto back = decStr((scrambled + "Q").c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back.get()), plain + plain);
  EXPECT_EQ(encStr("tab\there"), "");
}

}  // namespace
