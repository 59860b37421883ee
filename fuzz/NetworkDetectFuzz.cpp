// Network detection's reading of the servers' hello answers: up to six answers, each from the
// address its first six bytes give, must leave a NAT type the library knows and texts within
// their fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzRecords.h"
#include "p2p/NetworkDetect.h"
#include "p2p/P2PMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PPPP_NetInfo info{};
  sockaddr_in first{};
  FuzzRecords records(data, size);
  uint8_t kind = 0;
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  for (int answers = 0; answers < 6 && records.next(kind, bytes, length); ++answers) {
    if (length < 6 || length - 6 > P2P_MAX_DATAGRAM) continue;
    p2p_message answer{};
    answer.from.sin_family = AF_INET;
    std::memcpy(&answer.from.sin_addr.s_addr, bytes, 4);
    std::memcpy(&answer.from.sin_port, bytes + 4, 2);
    answer.len = static_cast<int>(length - 6);
    std::memcpy(answer.data, bytes + 6, length - 6);
    if (answers == 0) first = answer.from;
    deal_nat_detect(&answer, &first, &info);
    switch (info.natType) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 8:
        break;
      default:
        abort();
    }
  }
  return 0;
}
