// Feeds arbitrary datagrams to the P2P message parser; every field and list entry it reports must
// lie within the datagram, and a data message must build back into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "p2p/DataPacket.h"
#include "p2p/P2PMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > P2P_MAX_DATAGRAM) return 0;  // the receive buffer holds no more
  const int len = static_cast<int>(size);
  p2p_view v;
  if (p2p_decode(data, len, &v) != P2P_DECODE_OK) return 0;

  volatile uint32_t sink = 0;
  for (int i = 0; i < v.listCount; ++i) {
    sink = sink + (v.type == MSG_LIST_REQ_ACK ? p2p_view_relay(v, i).sin_addr.s_addr
                                              : p2p_view_ack_sn(v, i));
  }
  if (v.listCount > 0 && v.list + (v.type == MSG_LIST_REQ_ACK ? 16 : 2) * v.listCount > data + size)
    std::abort();

  if (v.type == MSG_DRW) {
    data_Packet pkt{};
    pkt.sn = v.sn;
    pkt.len = static_cast<uint32_t>(v.payloadLen);
    std::memcpy(pkt.payload, v.payload, pkt.len);
    p2p_message m{};
    // Byte 4 is the marker, which the parser does not insist on; bytes 2-3 are the head's own
    // length claim, which the parser does not trust.
    if (pack_drw(&m, v.channel, &pkt) != 1 || m.len != len || std::memcmp(m.data, data, 2) != 0 ||
        std::memcmp(m.data + 5, data + 5, size - 5) != 0)
      std::abort();
  }
  return 0;
}
