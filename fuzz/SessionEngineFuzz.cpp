// A connecting session engine (client or device mode) fed datagrams from a server, its device and
// a stranger, idle seconds and heartbeat ticks in the order the input gives: everything it sends
// is a whole message, its status stays one of the library's and a negative status stays final.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzRecords.h"
#include "p2p/P2PUtils.h"
#include "p2p/SessionEngine.h"

namespace {

sockaddr_in address(const char* ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, ip, &a.sin_addr);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  PPPP_extSession rec{};
  _Utils_str2did("ABCD-123456-EFGH", &rec.devId);
  rec.status = PPPP_CONNECTING;
  rec.deadline = 5;
  rec.tick = 50000;
  rec.svrNmb = 2;
  rec.svrAddr[0] = address("127.0.0.1", 32100);
  rec.svrAddr[1] = address("127.0.0.2", 32100);
  rec.info.mode = data[0] % 2;
  rec.info.connectionKind = 2;
  CSessionEngine engine(rec, [](const sockaddr_in&) { return false; });
  engine.start();

  const sockaddr_in senders[3] = {address("127.0.0.1", 32100), address("10.0.0.7", 4000),
                                  address("10.0.0.66", 4000)};
  FuzzRecords records(data + 1, size - 1);
  uint8_t kind = 0;
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  int previous = engine.status();
  for (int i = 0; i < 2000 && records.next(kind, bytes, length); ++i) {
    if (kind % 5 < 3) {
      if (length > P2P_MAX_DATAGRAM) continue;  // the receive buffer holds no more
      engine.datagramArrived();
      engine.handle(bytes, static_cast<int>(length), senders[kind % 5]);
    } else if (kind % 5 == 3) {
      engine.idleSecond();
    } else {
      engine.heartbeatTick();
    }
    const int status = engine.status();
    if (status > PPPP_CONNECTING || status < PPPP_ERR_OUT_OF_MEMORY) abort();
    if (previous < 0 && status != previous) abort();
    if (status == 0 && engine.record().info.remoteAddr.sin_port == 0) abort();
    previous = status;
    for (const auto& out : engine.takeOutgoing()) {
      p2p_view v;
      if (p2p_decode(out.bytes.data(), static_cast<int>(out.bytes.size()), &v) != P2P_DECODE_OK)
        abort();
    }
  }
  return 0;
}
