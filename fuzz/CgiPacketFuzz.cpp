// Every reply parser over the same outside text; the records are checked for terminated texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/CCgiPacket.h"
#include "platform/foundation/Log.h"

namespace {

// N is deduced from the array, so the search covers exactly the field and never runs into its
// neighbour. Aborting makes the fuzzer report the input.
template <size_t N>
void mustBeTerminated(const char (&field)[N]) {
  if (memchr(field, '\0', N) == nullptr) abort();
}

// Zeroed fields start out terminated, so a parser that leaves one alone passes the check; only one
// filled to its last byte without a NUL fails.
template <class Record>
std::unique_ptr<Record> zeroed() {
  auto r = std::make_unique<Record>();
  memset(r.get(), 0, sizeof *r);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initializer runs once per process, so the log sink is replaced on the first input
  // only. The comma operator supplies the value for the bool.
  static const bool quiet = (orvella::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  // The copy gives the parsers a terminator just after the input; a zero byte inside the input
  // ends the text earlier for them.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();
  CCgiPacket p;

  auto cam = zeroed<tag_STRU_CAMERA_PARAMS>();
  p.UnpacketCameraParam(t, *cam);
  auto wifi = zeroed<tag_STRU_WIFI_PARAMS>();
  p.UnpacketWifiParams(t, *wifi);
  mustBeTerminated(wifi->ssid);
  mustBeTerminated(wifi->wpa_psk);
  auto scan = zeroed<tag_STRU_WIFI_SEARCH_RESULT_LIST>();
  if (p.UnpacketWifiSearchResult(t, *scan) == 1) {
    // The count is checked before it bounds the loop, as a bad one would send the checks
    // themselves outside the array. Other return values leave the list unexamined.
    if (scan->count < 1 || scan->count > tag_STRU_WIFI_SEARCH_RESULT_LIST::kMax) abort();
    for (int i = 0; i < scan->count; ++i) {
      mustBeTerminated(scan->wifi[i].ssid);
      mustBeTerminated(scan->wifi[i].dbm0);
    }
  }
  auto users = zeroed<tag_STRU_USER_INFO>();
  p.UnpacketUserinfo(t, *users);
  mustBeTerminated(users->pwd3);
  auto dt = zeroed<tag_STRU_DATETIME_PARAMS>();
  p.UnpacketDatetimeParam(t, *dt);
  // Runs on the record the previous parser has already filled, so the check below covers what both
  // leave behind.
  p.UnpacketDDNSDatetimeParam(t, *dt);
  mustBeTerminated(dt->ntp_svr);
  auto alarm = zeroed<tag_STRU_ALARM_PARAMS>();
  p.UppacketAlarmParams(t, *alarm);
  auto ftp = zeroed<tag_STRU_FTP_PARAMS>();
  p.UnpacketFtpParam(t, *ftp);
  mustBeTerminated(ftp->svr);
  auto mail = zeroed<tag_STRU_MAIL_PARAMS>();
  p.UnpacketMailParam(t, *mail);
  mustBeTerminated(mail->receiver4);
  auto sd = zeroed<tag_STRU_SD_RECORD_PARAM>();
  p.UnpacketSdCardRecordParam(t, *sd);
  auto files = zeroed<tag_STRU_RECORD_FILE_LIST>();
  if (p.UnpacketSdCardRecordFileList(t, *files) == 1) {
    if (files->count < 1 || files->count > tag_STRU_RECORD_FILE_LIST::kMax) abort();
    for (int i = 0; i < files->count; ++i) mustBeTerminated(files->recordfile[i].name);
  }
  p.UnpacketSetResult(t);
  return 0;
}
