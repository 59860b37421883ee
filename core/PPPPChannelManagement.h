#pragma once

#include <memory>
#include <mutex>

#include "core/CCircleBuf.h"
#include "core/CgiParamRecords.h"
#include "core/PPPPChannel.h"
#include "core/PPPPObjectProtocol.h"
#include "core/SDCardRecordFileSearchProtocol.h"

// One slot of the manager's table.
struct _PPPP_CHANNEL {
  char szDID[64];
  std::unique_ptr<CPPPPChannel> pPPPPChannel;
  std::unique_ptr<CCircleBuf> pVideoBuf;
  std::unique_ptr<CCircleBuf> pPlaybackVideoBuf;
  int bValid;
};

// The process's table of camera sessions, keyed by device ID (exact, case-sensitive). Every
// operation holds the lock for its whole call, a session's destruction included; sessions never
// call back into the manager. Operations on a DID that is not found return 0 and do nothing.
class CPPPPChannelManagement {
 public:
  static constexpr int kMaxChannels = 64;

  CPPPPChannelManagement();
  ~CPPPPChannelManagement();
  CPPPPChannelManagement(const CPPPPChannelManagement&) = delete;
  CPPPPChannelManagement& operator=(const CPPPPChannelManagement&) = delete;

  // Copied into the status and snapshot slots of every session started from now on.
  PPPPObjectProtocol* pCameraViewController = nullptr;

  // 1 when a session was created; 0 when the DID exists (that session reconnects at once), the
  // DID is empty or longer than 63 characters, or all slots are used.
  int Start(const char* did, const char* user, const char* pwd);
  int Stop(const char* did);
  void StopAll();

  int SetStatusDelegate(const char* did, PPPPObjectProtocol* receiver);
  void SetPlaybackDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetWifiParamDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetResultDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetUserPwdParamDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetDateTimeDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetAlarmDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetSDCardSearchDelegate(const char* did, SDCardRecordFileSearchProtocol* receiver);
  int SetMailDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetFTPDelegate(const char* did, PPPPObjectProtocol* receiver);
  int SetSDcardScheduleDelegate(const char* did, PPPPObjectProtocol* receiver);

  // The counts of the DID's live or SD-card frames, shared so that they outlive the session; null
  // when the DID is not found.
  std::shared_ptr<FrameCounts> LiveFrameCounts(const char* did);
  std::shared_ptr<FrameCounts> PlaybackFrameCounts(const char* did);

  int StartPPPPLivestream(const char* did, int streamid, PPPPObjectProtocol* receiver);
  int StopPPPPLivestream(const char* did);
  int StartPPPPAudio(const char* did);
  int StopPPPPAudio(const char* did);
  int StartPPPPTalk(const char* did);
  int StopPPPPTalk(const char* did);
  int PPPPStartPlayback(const char* did, const char* filename, int offset);
  int PPPPStopPlayback(const char* did);
  int PPPPGetSDCardRecordFileList(const char* did, int pageIndex, int pageSize);
  int PPPPSetSystemParams(const char* did, int type, const void* data, int size);
  int GetCGI(const char* did, int type);
  int PTZ_Control(const char* did, int command);
  int CameraControl(const char* did, int param, int value);
  int Snapshot(const char* did);
  int SetSDCardOver(const char* did, int over);
  int SetWifi(const char* did, int enable, const char* ssid, int channel, int mode, int authtype,
              int encrypt, int keyformat, int defkey, const char* key1, const char* key2,
              const char* key3, const char* key4, int key1_bits, int key2_bits, int key3_bits,
              int key4_bits, const char* wpa_psk);
  int SetUserPwd(const char* did, const char* user1, const char* pwd1, const char* user2,
                 const char* pwd2, const char* user3, const char* pwd3);
  int SetDateTime(const char* did, int now, int tz, int ntp_enable, const char* ntp_svr);
  int SetMail(const char* did, const char* sender, const char* svr, int port, int ssl,
              int authentication, const char* user, const char* pwd, const char* receiver1,
              const char* receiver2, const char* receiver3, const char* receiver4);
  int SetFTP(const char* did, const char* svr, const char* user, const char* pwd, const char* dir,
             int port, int uploadInterval, int mode);
  int SetAlarm(const char* did, int motion_armed, int motion_sensitivity, int input_armed,
               int ioin_level, int preset, int iolinkage, int ioout_level, int mail,
               int upload_interval, int record, int enable_alarm_audio);
  int SetSDcardScheduleParams(const char* did, int record_cover_enable, int record_timer,
                              int record_time_enable, int enable_record_audio,
                              const int (&schedule)[kScheduleWords]);
  void SetPlayAlarm(const char* did, int a, int b);

 private:
  _PPPP_CHANNEL* Find(const char* did);
  void Free(_PPPP_CHANNEL& slot);
  // Runs f on the DID's session under the lock: f's result, or 0 when the DID is not found.
  template <class F>
  int WithChannel(const char* did, F&& f);
  using CountsGetter = std::shared_ptr<FrameCounts> (CPPPPChannel::*)() const;
  std::shared_ptr<FrameCounts> CountsOf(const char* did, CountsGetter counts);

  _PPPP_CHANNEL m_PPPPChannel[kMaxChannels];
  std::mutex m_Lock;
};
