// The wrapper every socket-opening test runs under: a broadcast stays inside, and nothing but
// loopback and the private veth pair exists to leak through.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Returns a bound UDP socket that the caller must close, or -1. Port 0 lets the kernel choose a
// free one. If socket() fails, bind fails on the bad descriptor too and the result is the same -1.
int udpSocketOn(uint16_t port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  int on = 1;
  // Without SO_BROADCAST the kernel refuses to send to a broadcast address.
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // Bound to any address, since on Linux a socket bound to one unicast address gets no broadcasts.
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(Netns, BroadcastReachesASocketOfTheSameTest) {
  int receiver = udpSocketOn(32108);
  int sender = udpSocketOn(0);
  ASSERT_GE(receiver, 0);
  ASSERT_GE(sender, 0);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(32108);
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  const char msg[] = "search";
  // sizeof counts the NUL, so 7 bytes travel and the received text is already terminated.
  ASSERT_EQ(sendto(sender, msg, sizeof msg, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(sizeof msg));

  pollfd p{receiver, POLLIN, 0};
  // Waits at most two seconds, so a lost broadcast fails the test here and doesn't leave recv
  // blocked.
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  char buf[64] = {};
  EXPECT_EQ(recv(receiver, buf, sizeof buf, 0), static_cast<ssize_t>(sizeof msg));
  EXPECT_STREQ(buf, msg);
  close(sender);
  close(receiver);
}

TEST(Netns, OnlyLoopbackAndThePrivateVethPairExist) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  // getifaddrs lists an interface once per address, so sets fold the repeats.
  std::set<std::string> names;
  std::set<std::string> ipv4;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    names.insert(i->ifa_name);
    // ifa_addr may be null for an interface without an address.
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
      char text[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
      ipv4.insert(text);
    }
  }
  freeifaddrs(list);
  // Whole sets are compared, so an extra interface fails as surely as a missing one.
  EXPECT_EQ(names, (std::set<std::string>{"lo", "orv0", "orv1"}));
  EXPECT_EQ(ipv4, (std::set<std::string>{"127.0.0.1", "10.99.0.1"}));
}

}  // namespace
