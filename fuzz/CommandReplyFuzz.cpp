// The command channel's reply reader over an outside byte stream: CMD_HEAD, body, dispatch to
// receivers in every slot, until the reader stops.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/foundation/Log.h"
#include "tests/core/CommandProtocolFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orvella::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  CapturingChannel ch("ORVA-000123-XYZAB", "admin", "pw");
  RecordingReceiver r;
  ReceiveEverything(ch, r);

  size_t at = 0;
  auto read = [&](void* buffer, int n) {
    if (n < 0 || size - at < static_cast<size_t>(n)) return -3;
    memcpy(buffer, data + at, n);
    at += n;
    return 0;
  };
  for (int i = 0; i < 64 && ch.ReceiveOneReply(read) == 1; ++i) {
  }
  return 0;
}
