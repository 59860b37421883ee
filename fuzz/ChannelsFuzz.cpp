// The eight channels of a session fed data messages and acknowledgements, writes, reads and timer
// passes in the order the input gives: everything they send is a whole message, a read never
// reports more than it was asked for, and what waits for a full receive queue stays bounded.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzRecords.h"
#include "p2p/DataQueue.h"
#include "p2p/P2PChannels.h"
#include "p2p/P2PMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CP2PChannels channels;
  channels.setFarGapPause([] {});
  const CP2PChannels::Sink sink = [](const uint8_t* d, int len) {
    p2p_view v;
    if (p2p_decode(d, len, &v) != P2P_DECODE_OK) abort();
  };
  FuzzRecords records(data, size);
  uint8_t kind = 0;
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  char buffer[4096];
  for (int i = 0; i < 2000 && records.next(kind, bytes, length); ++i) {
    const int channel = kind >> 4 & 7;
    switch (kind % 6) {
      case 0:
        if (length <= P2P_MAX_DATAGRAM) channels.Receive(bytes, static_cast<int>(length));
        break;
      case 1:
        for (int k = 0; k < 300 && channels.EncProcess(); ++k) {
        }
        break;
      case 2:
        channels.TimerTick();
        channels.TimerTick();
        channels.doSendData(sink);
        channels.doRespData(sink);
        break;
      case 3:
        channels.WriteData(channel, reinterpret_cast<const char*>(bytes), static_cast<int>(length));
        break;
      case 4: {
        const int want = static_cast<int>(length % sizeof buffer);
        unsigned short next = 0;
        const int missing = channels.ReadData(channel, buffer, want, &next);
        if (missing < 0 || missing > want) abort();
        break;
      }
      default:
        channels.setSesstionDataQueue(length % 2 ? 1024 : 512);
        break;
    }
    if (channels.parked(channel) > CDataQueue::kCapacity) abort();
  }
  return 0;
}
