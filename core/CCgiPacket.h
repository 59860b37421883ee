#pragma once

#include <cstddef>

#include "core/CgiParamRecords.h"

// Reads a camera's CGI reply text (key=123 and key="text" items) into the parameter records. Keys
// are found by plain first-occurrence substring search, so a key that is the tail of a longer key
// earlier in the text is found inside it. Texts must be NUL-terminated; records must be zeroed by
// the caller first (a missing optional key leaves 0 or an empty text).
class CCgiPacket {
 public:
  virtual ~CCgiPacket() = default;

  // 1 when key followed by a double quote is found with a closing quote and a value of at most
  // 128 bytes; the value is cut to fit out (NUL included). 0 otherwise, out untouched.
  static int SscanfString(const char* text, const char* key, char* out, size_t outSize);
  template <size_t N>
  static int SscanfString(const char* text, const char* key, char (&out)[N]) {
    return SscanfString(text, key, out, N);
  }
  // 1 when key is found; the decimal int right after it goes to out (untouched without digits).
  static int SscanfInt(const char* text, const char* key, int& out);

  int UnpacketCameraParam(const char* text, tag_STRU_CAMERA_PARAMS& record);
  int UnpacketWifiParams(const char* text, tag_STRU_WIFI_PARAMS& record);
  int UnpacketWifiSearchResult(const char* text, tag_STRU_WIFI_SEARCH_RESULT_LIST& record);
  int UnpacketUserinfo(const char* text, tag_STRU_USER_INFO& record);
  int UnpacketDatetimeParam(const char* text, tag_STRU_DATETIME_PARAMS& record);
  int UnpacketDDNSDatetimeParam(const char* text, tag_STRU_DATETIME_PARAMS& record);
  int UppacketAlarmParams(const char* text, tag_STRU_ALARM_PARAMS& record);
  int UnpacketFtpParam(const char* text, tag_STRU_FTP_PARAMS& record);
  int UnpacketMailParam(const char* text, tag_STRU_MAIL_PARAMS& record);
  int UnpacketSdCardRecordParam(const char* text, tag_STRU_SD_RECORD_PARAM& record);
  int UnpacketSdCardRecordFileList(const char* text, tag_STRU_RECORD_FILE_LIST& record);
  // The int after "result=", -1 when the key is missing.
  int UnpacketSetResult(const char* text);

  // Day names of the 21 schedule words, three per day from Sunday: "sun_0" … "sat_2".
  static const char* ScheduleSuffix(int word);
};
