#pragma once

#include <cstdint>

#include "p2p/P2PMessage.h"

// One packet of a reliable channel, queued until the peer acknowledges it (send side) or until the
// reader takes its bytes (receive side).
struct data_Packet {
  uint16_t sn;  // sequence number, host order (big-endian only on the wire)
  uint8_t payload[P2P_MAX_DATAGRAM];
  uint32_t len;  // payload bytes used
  data_Packet* prev;
  data_Packet* next;
};
