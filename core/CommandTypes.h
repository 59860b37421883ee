#pragma once

#include <cstdint>

// P2P channels of a camera session.
enum SESSION_CHANNEL {
  SESSION_CHANNEL_COMMAND = 0,  // CMD_HEAD + request text out, CMD_HEAD + reply body in
  SESSION_CHANNEL_LIVESTREAM = 1,
  SESSION_CHANNEL_AUDIO = 2,
  SESSION_CHANNEL_TALK = 3,
  SESSION_CHANNEL_PLAYBACK = 4,
};

// Head of every request and reply on the command channel: four 16-bit little-endian words.
struct CMD_HEAD {
  static constexpr int kSize = 8;
  static constexpr uint16_t kMagic = 0x0A01;

  uint16_t magic = kMagic;
  uint16_t msgtype = 0;  // 0 in requests, CMD_MSG_TYPE in replies
  uint16_t len = 0;      // body length; 0 = no body
  uint16_t reserved = 0;

  void Store(uint8_t out[kSize]) const;
  static CMD_HEAD Load(const uint8_t in[kSize]);
};

// Head of a record in the session's command ring: four 32-bit host-order words
// {0x00FFFFFF, n, 0, 0} in front of the n bytes to send.
struct CMD_QUEUE_HEAD {
  static constexpr int kSize = 16;
  static constexpr uint32_t kMark = 0x00FFFFFF;

  uint32_t head = kMark;
  uint32_t len = 0;

  void Store(uint8_t out[kSize]) const;
  static CMD_QUEUE_HEAD Load(const uint8_t in[kSize]);
};

enum LIVESTREAM_ID {
  LIVESTREAM_START = 10,
  LIVESTREAM_STOP = 16,
  PLAYBACK_START = 4,
  PLAYBACK_STOP = 17,
  AUDIOSTREAM_START = 1,
  AUDIOSTREAM_STOP = 16,
};

// The command and onestep values that decoder_control.cgi is sent with for a screen's command.
struct DECODER_CONTROL_COMMAND {
  int command;
  int onestep;
  static DECODER_CONTROL_COMMAND From(int command);
};

// Reply types on the command channel.
enum CMD_MSG_TYPE {
  CGI_IEGET_STATUS = 0x6001,
  CGI_IEGET_PARAM = 0x6002,
  CGI_IEGET_CAM_PARAMS_REPLY = 0x6003,
  CGI_IEGET_LOG = 0x6004,
  CGI_IEGET_PTZ = 0x6005,
  CGI_IEGET_RECORD = 0x6006,
  CGI_IEGET_RECORD_FILE = 0x6007,
  CGI_IESET_RESULT = 0x6011,
  CGI_IESET_SNAPSHOT = 0x6015,
  CGI_IEGET_WIFI_SCAN = 0x602A,
  CGI_CHECK_USER = 0x60A0,
};

// Request types of SetSystemParams.
enum CGI_REQUEST_TYPE {
  MSG_TYPE_GET_CAMERA_PARAMS = 2,
  MSG_TYPE_GET_PARAMS = 4,
  MSG_TYPE_SNAPSHOT = 5,
  MSG_TYPE_REBOOT_DEVICE = 8,
  MSG_TYPE_RESTORE_FACTORY = 9,
  MSG_TYPE_SET_USER = 10,
  MSG_TYPE_SET_WIFI = 11,
  MSG_TYPE_SET_DATETIME = 12,
  MSG_TYPE_GET_STATUS = 13,
  MSG_TYPE_GET_MISC = 14,
  MSG_TYPE_SET_MAIL = 16,
  MSG_TYPE_SET_FTP = 17,
  MSG_TYPE_SET_ALARM = 18,
  MSG_TYPE_WIFI_SCAN = 20,
  MSG_TYPE_GET_ALARMLOG = 21,
  MSG_TYPE_GET_RECORD = 22,
  MSG_TYPE_GET_RECORD_FILE = 23,
  MSG_TYPE_SET_RECORD_SCH = 28,
  MSG_TYPE_FORMAT_SD = 41,
};
