// What a whole process has cost so far, read the same way for every process a benchmark compares:
// from /proc, so a figure over a window is the difference of two readings.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// User and system CPU seconds of `pid` (0: this process); negative when it cannot be read.
inline double processCpuSeconds(pid_t pid) {
  std::ifstream in(pid == 0 ? std::string("/proc/self/stat")
                            : "/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name may hold spaces; the fields after it are plain numbers.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Bytes of datagram payload and datagrams sent over the loopback device of this network namespace.
struct LoopbackCount {
  double udpPayloadBytes = 0;
  double datagrams = 0;
};

inline LoopbackCount loopbackCount() {
  // Each datagram on loopback carries an Ethernet, an IPv4 and a UDP head.
  constexpr double kHeads = 14 + 20 + 8;
  std::ifstream in("/proc/net/dev");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.substr(0, colon).find("lo") == std::string::npos ||
        line.substr(0, colon).find_first_not_of(" lo") != std::string::npos)
      continue;
    std::istringstream fields(line.substr(colon + 1));
    double value[10] = {};
    for (double& v : value) fields >> v;
    // Fields 9 and 10: bytes and packets sent.
    return {value[8] - kHeads * value[9], value[9]};
  }
  return {};
}
