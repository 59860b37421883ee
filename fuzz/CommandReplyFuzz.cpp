// The command channel's reply reader over an outside byte stream: CMD_HEAD, body, dispatch to
// receivers in every slot, until the reader stops.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/CCommandProtocol.h"
#include "platform/foundation/Log.h"

namespace {

class Receiver : public PPPPObjectProtocol, public SDCardRecordFileSearchProtocol {
 public:
  void SnapshotNotify(const char*, const uint8_t* jpeg, int length) override {
    if (length > 0) sum += jpeg[length - 1];
  }
  void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT ap) override { sum += strlen(ap.ssid); }
  void SDCardRecordFileSearchResult(const char* name, int, bool, int) override {
    sum += strlen(name);
  }
  void UserProtocolResult(tag_STRU_USER_INFO u) override { sum += strlen(u.DID); }
  size_t sum = 0;
};

class Channel : public CCommandProtocol {
 public:
  Channel() : CCommandProtocol("ORVA-000123-XYZAB", "admin", "pw") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (orvella::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  Channel ch;
  Receiver r;
  ch.SetStatusDelegate(&r);
  ch.SetPlayViewDelegate(&r);
  ch.SetWifiParamDelegate(&r);
  ch.SetUserPwdParamDelegate(&r);
  ch.SetDateTimeDelegate(&r);
  ch.SetAlarmDelegate(&r);
  ch.SetSDCardSearchDelegate(&r);
  ch.SetFTPDelegate(&r);
  ch.SetMailDelegate(&r);
  ch.SetSDcardScheduleDelegate(&r);
  ch.SetResultDelegate(&r);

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
