#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/CCgiPacket.h"
#include "core/CCircleBuf.h"
#include "core/CommandTypes.h"
#include "core/PPPPObjectProtocol.h"
#include "core/ReceiverSlot.h"
#include "core/SDCardRecordFileSearchProtocol.h"

// The command side of a camera session: builds every request text, queues it (CMD_HEAD + text
// behind a CMD_QUEUE_HEAD) in the command ring for the session's writer thread, and dispatches
// the camera's replies to the receiver slots. The camera session derives from it and owns the
// connection: it sets m_bConnected, gives m_CmdBuf its storage, sends what the ring holds and
// feeds replies to ReceiveOneReply.
//
// Request operations return 1 when queued, 0 when not (not connected, no ring storage, ring
// full); nothing is kept for later. Every text value is percent-encoded; credentials never reach
// a log line.
class CCommandProtocol {
 public:
  static constexpr int kCommandRingSize = 32768;

  CCommandProtocol(const char* did, const char* user, const char* pwd);
  CCommandProtocol(const CCommandProtocol&) = delete;
  CCommandProtocol& operator=(const CCommandProtocol&) = delete;

  // Requests. `cgi` is the CGI name with its own query so far, ending in "?" or "&"; the
  // session's credentials are appended.
  int cgi_get_common(const std::string& cgi);
  int PTZ_Control(int command);
  int CameraControl(int param, int value);
  int Snapshot();
  int get_cgi(int type);  // only CGI_IEGET_CAM_PARAMS sends anything
  int SendLiveStream(int streamid);
  int SendPlaybackStart(const char* filename, int offset);
  int SendPlaybackStop();
  int SendAudioStream(int start);
  // The request that starts or stops the camera's sound, without the account.
  static std::string AudioStreamCgi(bool start);
  // CGI_REQUEST_TYPE with its record: 1 queued, 0 not queued or unknown type, -1 for a record of
  // the wrong size (type 23 without its two ints: 0).
  int SetSystemParams(int type, const void* data, int size);

  // Record packers: a zeroed record from the arguments, texts cut to their fields.
  int SetWifi(int enable, const char* ssid, int channel, int mode, int authtype, int encrypt,
              int keyformat, int defkey, const char* key1, const char* key2, const char* key3,
              const char* key4, int key1_bits, int key2_bits, int key3_bits, int key4_bits,
              const char* wpa_psk);
  int SetUserPwd(const char* user1, const char* pwd1, const char* user2, const char* pwd2,
                 const char* user3, const char* pwd3);
  int SetDateTime(int now, int tz, int ntp_enable, const char* ntp_svr);
  int SetFtp(const char* svr, const char* user, const char* pwd, const char* dir, int port,
             int upload_interval, int mode);
  int SetMail(const char* sender, const char* svr, int port, int ssl, int authentication,
              const char* user, const char* pwd, const char* receiver1, const char* receiver2,
              const char* receiver3, const char* receiver4);
  int SetAlarm(int motion_armed, int motion_sensitivity, int input_armed, int ioin_level,
               int presetsit, int iolinkage, int ioout_level, int mail, int upload_interval,
               int record, int enable_alarm_audio);
  int SetSDCardScheduleParams(int record_cover_enable, int record_timer, int record_time_enable,
                              int enable_record_audio, const int (&schedule)[kScheduleWords]);

  // Queues n bytes (CMD_HEAD and text) as one record of the command ring.
  int AddCommand(const void* bytes, int n);

  // Dispatches one reply body by its CMD_MSG_TYPE.
  void ProcessCommand(int type, const uint8_t* body, int length);
  // Reads one reply (CMD_HEAD, then its body) through `read` (which fills exactly n bytes and
  // returns 0, or fails with a negative value) and dispatches it. 0 when the reader must stop: a
  // failed read or a head without the magic.
  using ReadExactly = std::function<int(void* buffer, int n)>;
  int ReceiveOneReply(const ReadExactly& read);

  // Reports a status (statusType 0) or mode (1) to the status and play-view status receivers.
  void MsgNotify(int type, int value);

  // Receiver slots.
  void SetStatusDelegate(PPPPObjectProtocol* receiver);    // status and snapshot
  void SetPlayViewDelegate(PPPPObjectProtocol* receiver);  // play-view status, parameter, image
  void SetPlaybackDelegate(PPPPObjectProtocol* receiver);
  void SetWifiParamDelegate(PPPPObjectProtocol* receiver);
  void SetUserPwdParamDelegate(PPPPObjectProtocol* receiver);
  void SetDateTimeDelegate(PPPPObjectProtocol* receiver);
  void SetAlarmDelegate(PPPPObjectProtocol* receiver);
  void SetSDCardSearchDelegate(SDCardRecordFileSearchProtocol* receiver);
  void SetFTPDelegate(PPPPObjectProtocol* receiver);
  void SetMailDelegate(PPPPObjectProtocol* receiver);
  void SetSDcardScheduleDelegate(PPPPObjectProtocol* receiver);
  void SetResultDelegate(PPPPObjectProtocol* receiver);
  // 1 stops a record-file delivery in progress.
  void SetSDCardOver(int over);

 protected:
  // Requests check the flag and queue under one lock, so none taken before the flag is cleared
  // lands in the ring after the session has cleared the ring for the next connection.
  void SetConnected(int connected);

  char m_szDID[64] = {};
  char m_szUser[64] = {};
  char m_szPwd[64] = {};
  std::atomic<int> m_bConnected{0};
  std::mutex m_QueueLock;  // m_bConnected's changes and each request's check and queueing
  CCircleBuf m_CmdBuf;
  CCgiPacket m_CgiPacket;
  std::atomic<int> m_bSDCardOver{0};

  // Guarded like the others: screens clear them while sessions report.
  orvella::ReceiverSlot<PPPPObjectProtocol> m_StatusSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_SnapshotSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_PlayViewStatusSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_ParamSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_ImageSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_PlaybackSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_WifiSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_UserSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_DateTimeSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_AlarmSlot;
  orvella::ReceiverSlot<SDCardRecordFileSearchProtocol> m_SDCardSearchSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_FtpSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_MailSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_SDScheduleSlot;
  orvella::ReceiverSlot<PPPPObjectProtocol> m_ResultSlot;  // set under its lock, called without

 private:
  int QueueRequest(const std::string& text);
  int SendUsers(const void* data, int size);
  int SendWifi(const void* data, int size);
  int SendDatetime(const void* data, int size);
  int SendMail(const void* data, int size);
  int SendFtp(const void* data, int size);
  int SendAlarm(const void* data, int size);
  int SendRecordFilePage(const void* data, int size);
  int SendRecordSchedule(const void* data, int size);

  void ProcessAllParams(const char* text);
  void ProcessCameraParams(const char* text);
  void ProcessRecordFileList(const char* text);
  void ProcessWifiScan(const char* text);
  void ProcessCheckUser(const char* text);
};
