#pragma once

#include <cstdint>

#include "core/CgiParamRecords.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Image.h"

// Status of a camera session (statusType 0 of PPPPStatus).
enum PPPP_STATUS {
  PPPP_STATUS_CONNECTING = 0,
  PPPP_STATUS_INITIALING = 1,
  PPPP_STATUS_ON_LINE = 2,
  PPPP_STATUS_CONNECT_FAILED = 3,
  PPPP_STATUS_DISCONNECT = 4,
  PPPP_STATUS_INVALID_ID = 5,
  PPPP_STATUS_DEVICE_NOT_ON_LINE = 6,
  PPPP_STATUS_CONNECT_TIMEOUT = 7,
  PPPP_STATUS_INVALID_USER_PWD = 8,
};

// Connection mode of a session (statusType 1 of PPPPStatus).
enum PPPP_MODE { PPPP_MODE_P2P = 1, PPPP_MODE_RELAY = 2 };

enum PPPP_STATUS_TYPE { MSG_NOTIFY_TYPE_PPPP_STATUS = 0, MSG_NOTIFY_TYPE_PPPP_MODE = 1 };

// First argument of ParamNotify.
enum PARAM_NOTIFY_TYPE {
  CGI_IEGET_CAM_PARAMS = 0x6003,  // nine ints: resolution … enc_framerate
  STREAM_CODEC_TYPE = 0x6040,     // one int: a STREAM_CODEC
};

// How a camera session and the HTTP client report to screens. Every method is optional; records
// arrive by value and pointed-to bytes live only during the call. Calls come on worker threads.
class PPPPObjectProtocol {
 public:
  virtual ~PPPPObjectProtocol() = default;

  virtual void PPPPStatus(const char* /*did*/, int /*statusType*/, int /*status*/) {}
  virtual void SnapshotNotify(const char* /*did*/, const uint8_t* /*jpeg*/, int /*length*/) {}
  virtual void ImageNotify(orvella::ImagePtr /*image*/, unsigned /*timestamp*/,
                           const char* /*did*/) {}
  virtual void ImageData(const uint8_t* /*jpeg*/, int /*length*/, unsigned /*timestamp*/) {}
  virtual void YUVNotify(const uint8_t* /*yuv*/, int /*length*/, int /*width*/, int /*height*/,
                         unsigned /*timestamp*/, const char* /*did*/) {}
  virtual void H264Data(const uint8_t* /*frame*/, int /*length*/, int /*type*/,
                        unsigned /*timestamp*/, const char* /*did*/) {}
  virtual void AudioDataBack(const uint8_t* /*pcm*/, int /*length*/) {}
  virtual void ParamNotify(int /*type*/, const void* /*params*/) {}
  virtual void CameraDefaultParams(int /*contrast*/, int /*bright*/, int /*resolution*/,
                                   int /*flip*/, int /*frame*/) {}
  virtual void AVData(const uint8_t* /*jpeg*/, int /*length*/, unsigned /*timestamp*/) {}
  virtual void setResult(int /*result*/) {}
  virtual void WifiProtocolResult(tag_STRU_WIFI_PARAMS /*params*/) {}
  virtual void WifiScanProtocolResult(tag_STRU_WIFI_SEARCH_RESULT /*ap*/) {}
  virtual void UserProtocolResult(tag_STRU_USER_INFO /*users*/) {}
  virtual void DateTimeProtocolResult(tag_STRU_DATETIME_PARAMS /*datetime*/) {}
  virtual void AlarmProtocolResult(tag_STRU_ALARM_PARAMS /*alarm*/) {}
  virtual void FtpProtocolResult(tag_STRU_FTP_PARAMS /*ftp*/) {}
  virtual void MailProtocolResult(tag_STRU_MAIL_PARAMS /*mail*/) {}
  virtual void SDCardProtocolResult(tag_STRU_SD_RECORD_PARAM /*sd*/) {}
  virtual void DDNSProtocolResult(tag_STRU_DDNS_PARAMS /*ddns*/) {}
  virtual void NetworkProtocolResult(tag_STRU_NETWORK_PARAMS /*network*/) {}
  virtual void SDCardRecordListResult(tag_STRU_SDCARD_RECORD_FILE /*file*/) {}
  virtual void CgiResultNotify(int /*result*/, const char* /*text*/) {}
};
