// p2p-initstring SERVERLIST [TAIL]: prints the init string for a plain server list such as
// "2;127.0.0.1;127.0.0.2", followed by "-" and TAIL scrambled the same way when given (the
// library reads only the first piece).
#include <cstdio>
#include <string>

#include "p2p/InitString.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s SERVERLIST [TAIL]\n", argv[0]);
    return 2;
  }
  std::string out = encStr(argv[1]);
  if (out.empty()) {
    std::fprintf(stderr, "the server list must be printable ASCII\n");
    return 1;
  }
  if (argc == 3) {
    const std::string tail = encStr(argv[2]);
    if (tail.empty()) {
      std::fprintf(stderr, "the tail must be printable ASCII\n");
      return 1;
    }
    out += "-" + tail;
  }
  if (out.size() > P2P_MAX_INIT_STRING) {
    std::fprintf(stderr, "the init string would be %zu characters; at most %zu are read\n",
                 out.size(), P2P_MAX_INIT_STRING);
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
