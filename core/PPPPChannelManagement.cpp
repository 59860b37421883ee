/*
 * Keeps one slot per camera, with its device ID, the session talking to it and the two rings that
 * session borrows, and passes each request on to the session the ID names. Start fills a free slot
 * and Stop or StopAll empties it, so a camera has to be started before receivers or requests can
 * reach it. Forwarded calls run with m_Lock held from the look-up to their return, which keeps
 * Stop from destroying a session in use. The price is that a slow call for one camera holds up
 * calls for the others.
 */
#include "core/PPPPChannelManagement.h"

#include <cstring>

#include "p2p/PPPP_API.h"
#include "platform/foundation/Log.h"

// Brings the slots to the state Free leaves them in, since Start and Find read bValid before
// anything else has written it.
CPPPPChannelManagement::CPPPPChannelManagement() {
  for (auto& slot : m_PPPPChannel) {
    memset(slot.szDID, 0, sizeof slot.szDID);
    slot.bValid = 0;
  }
}

CPPPPChannelManagement::~CPPPPChannelManagement() { StopAll(); }

// The caller must hold m_Lock and use the result only while holding it, because Free empties the
// slot behind the pointer. Testing bValid first keeps an emptied slot, whose ID is all zeros, from
// matching an empty did. The match is exact, including case.
_PPPP_CHANNEL* CPPPPChannelManagement::Find(const char* did) {
  if (did == nullptr) return nullptr;
  for (auto& slot : m_PPPPChannel) {
    if (slot.bValid && strcmp(slot.szDID, did) == 0) return &slot;
  }
  return nullptr;
}

// The caller holds m_Lock and passes a valid slot. It blocks until the session's threads have been
// joined.
void CPPPPChannelManagement::Free(_PPPP_CHANNEL& slot) {
  memset(slot.szDID, 0, sizeof slot.szDID);
  slot.pPPPPChannel.reset();  // stops every thread and closes the P2P session
  // The rings go after the session, never before: its threads use them through raw pointers until
  // the reset above has joined them.
  slot.pVideoBuf.reset();
  slot.pPlaybackVideoBuf.reset();
  slot.bValid = 0;
}

// Runs f on the camera's session and returns its result, or 0 when the ID is null or unknown. f
// must not call a manager method that takes m_Lock: the mutex is not recursive, so the thread
// would block on itself.
template <class F>
int CPPPPChannelManagement::WithChannel(const char* did, F&& f) {
  std::lock_guard<std::mutex> guard(m_Lock);
  _PPPP_CHANNEL* slot = Find(did);
  return slot == nullptr ? 0 : f(*slot->pPPPPChannel);
}

// Returns 1 only when a new session was created. A 0 covers a null, empty or overlong ID, a full
// set of slots, and also a camera that already has a session, which is then told to reconnect.
int CPPPPChannelManagement::Start(const char* did, const char* user, const char* pwd) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (did == nullptr) return 0;
  // A longer text would not fit the slot's field, and no DID is that long.
  const size_t length = strnlen(did, sizeof m_PPPPChannel[0].szDID);
  // strnlen stops at the field's size, so a length equal to that size means no terminator was
  // found within it. The longest ID accepted is one character shorter than the field.
  if (length == 0 || length >= sizeof m_PPPPChannel[0].szDID) return 0;
  if (_PPPP_CHANNEL* found = Find(did)) {
    // The user and pwd of this call are not used here: the session keeps those it was created
    // with. New credentials take a Stop followed by a Start.
    found->pPPPPChannel->ReconnectImmediately();
    return 0;
  }
  for (auto& slot : m_PPPPChannel) {
    if (slot.bValid) continue;
    slot.bValid = 1;
    // The extra byte is the terminator; the length check above guarantees that it fits.
    memcpy(slot.szDID, did, length + 1);
    // The rings must exist before the session, whose constructor takes their raw pointers; the
    // slot stays their owner.
    slot.pVideoBuf = std::make_unique<CCircleBuf>();
    slot.pPlaybackVideoBuf = std::make_unique<CCircleBuf>();
    slot.pPPPPChannel = std::make_unique<CPPPPChannel>(
        slot.pVideoBuf.get(), slot.pPlaybackVideoBuf.get(), did, user, pwd);
    // Set before Start launches the threads, so the first status they report already has its
    // receiver.
    slot.pPPPPChannel->SetStatusDelegate(pCameraViewController);
    slot.pPPPPChannel->Start();
    orvella::log("CPPPPChannelManagement::Start....");
    return 1;
  }
  // Every slot is taken; no running session is evicted to make room.
  return 0;
}

// Returns 1 once the session's threads have ended, or 0 for an unknown ID. It must not run on one
// of those threads, and they must not wait for m_Lock, which is held here while they are joined.
int CPPPPChannelManagement::Stop(const char* did) {
  std::lock_guard<std::mutex> guard(m_Lock);
  _PPPP_CHANNEL* slot = Find(did);
  if (slot == nullptr) return 0;
  Free(*slot);
  return 1;
}

// Two passes let the sessions wind down together. If four sessions each needed 100 ms to notice
// their flags, stopping them one by one could take 400 ms; told first, they spend those 100 ms
// side by side.
void CPPPPChannelManagement::StopAll() {
  std::lock_guard<std::mutex> guard(m_Lock);
  orvella::log("StopAll begin....");
  for (auto& slot : m_PPPPChannel) {
    if (slot.bValid) slot.pPPPPChannel->SetStop();
  }
  // Takes no session, so one call serves all of them. It follows the SetStop pass because a
  // command thread not yet told to stop could simply begin another connect.
  PPPP_Connect_Break();
  for (auto& slot : m_PPPPChannel) {
    if (slot.bValid) Free(slot);
  }
}

// ---- Receiver slots ---------------------------------------------------------------------------

int CPPPPChannelManagement::SetStatusDelegate(const char* did, PPPPObjectProtocol* receiver) {
  // The comma drops the setter's own result and yields 1, so here and in the setters below 1 means
  // only that the camera was found. A receiver offered before Start gets 0 and is not remembered
  // for the later session.
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetStatusDelegate(receiver), 1; });
}

// Unlike its neighbours it returns nothing, so the caller cannot tell that the ID was unknown.
void CPPPPChannelManagement::SetPlaybackDelegate(const char* did, PPPPObjectProtocol* receiver) {
  WithChannel(did, [&](CPPPPChannel& c) { return c.SetPlaybackDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetWifiParamDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetWifiParamDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetResultDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetResultDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetUserPwdParamDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetUserPwdParamDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetDateTimeDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetDateTimeDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetAlarmDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetAlarmDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetSDCardSearchDelegate(const char* did,
                                                    SDCardRecordFileSearchProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetSDCardSearchDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetMailDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetMailDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetFTPDelegate(const char* did, PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetFTPDelegate(receiver), 1; });
}

int CPPPPChannelManagement::SetSDcardScheduleDelegate(const char* did,
                                                      PPPPObjectProtocol* receiver) {
  return WithChannel(did,
                     [&](CPPPPChannel& c) { return c.SetSDcardScheduleDelegate(receiver), 1; });
}

// ---- Media and requests -----------------------------------------------------------------------

std::shared_ptr<FrameCounts> CPPPPChannelManagement::CountsOf(const char* did,
                                                              CountsGetter counts) {
  // Takes the lock itself because WithChannel can return only an int. The shared pointer is copied
  // under the lock, so a screen can go on reading the counts after Stop; a later Start makes new
  // ones.
  std::lock_guard<std::mutex> guard(m_Lock);
  _PPPP_CHANNEL* slot = Find(did);
  return slot == nullptr ? nullptr : ((*slot->pPPPPChannel).*counts)();
}

std::shared_ptr<FrameCounts> CPPPPChannelManagement::LiveFrameCounts(const char* did) {
  return CountsOf(did, &CPPPPChannel::LiveFrameCounts);
}

std::shared_ptr<FrameCounts> CPPPPChannelManagement::PlaybackFrameCounts(const char* did) {
  return CountsOf(did, &CPPPPChannel::PlaybackFrameCounts);
}

int CPPPPChannelManagement::StartPPPPLivestream(const char* did, int streamid,
                                                PPPPObjectProtocol* receiver) {
  return WithChannel(did, [&](CPPPPChannel& c) {
    // The receiver goes in before the request, so the first frames already have somewhere to go.
    // It stays set whatever the request returns.
    c.SetPlayViewDelegate(receiver);
    return c.cgi_livestream(1, streamid);
  });
}

int CPPPPChannelManagement::StopPPPPLivestream(const char* did) {
  return WithChannel(did, [&](CPPPPChannel& c) {
    // The receiver is taken away before the stream is asked to stop. The request's result is
    // ignored, so 1 means that the camera was known.
    c.SetPlayViewDelegate(nullptr);
    c.cgi_livestream(0, LIVESTREAM_STOP);
    return 1;
  });
}

// Here and in the next three methods the session's own result comes back unchanged, so a 0 may
// come from the session or from an unknown ID.
int CPPPPChannelManagement::StartPPPPAudio(const char* did) {
  orvella::log("CPPPPChannelManagement  StartPPPPAudio");
  return WithChannel(did, [](CPPPPChannel& c) { return c.StartAudio(); });
}

int CPPPPChannelManagement::StopPPPPAudio(const char* did) {
  return WithChannel(did, [](CPPPPChannel& c) { return c.StopAudio(); });
}

int CPPPPChannelManagement::StartPPPPTalk(const char* did) {
  return WithChannel(did, [](CPPPPChannel& c) { return c.StartTalk(); });
}

int CPPPPChannelManagement::StopPPPPTalk(const char* did) {
  return WithChannel(did, [](CPPPPChannel& c) { return c.StopTalk(); });
}

// Any session result other than 1 becomes 0: a -1, for instance, reaches the caller as 0, just
// like an unknown ID.
int CPPPPChannelManagement::PPPPStartPlayback(const char* did, const char* filename, int offset) {
  return WithChannel(
      did, [&](CPPPPChannel& c) { return c.StartPlayback(filename, offset) == 1 ? 1 : 0; });
}

int CPPPPChannelManagement::PPPPStopPlayback(const char* did) {
  return WithChannel(did, [](CPPPPChannel& c) { return c.StopPlayback() == 1 ? 1 : 0; });
}

int CPPPPChannelManagement::PPPPGetSDCardRecordFileList(const char* did, int pageIndex,
                                                        int pageSize) {
  // The request body is these two ints in this order: page 2 with 50 entries goes out as {2, 50},
  // 8 bytes where int has 4.
  const int page[2] = {pageIndex, pageSize};
  return WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetSystemParams(MSG_TYPE_GET_RECORD_FILE, page, sizeof page) == 1 ? 1 : 0;
  });
}

// The data and size are handed on as they come, so the caller must make them agree with what type
// expects.
int CPPPPChannelManagement::PPPPSetSystemParams(const char* did, int type, const void* data,
                                                int size) {
  return WithChannel(
      did, [&](CPPPPChannel& c) { return c.SetSystemParams(type, data, size) == 1 ? 1 : 0; });
}

// Returns 1 whenever the camera has a session, whatever became of the request; the PTZ, control,
// snapshot and SD-card calls below do the same.
int CPPPPChannelManagement::GetCGI(const char* did, int type) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.get_cgi(type), 1; });
}

int CPPPPChannelManagement::PTZ_Control(const char* did, int command) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.PTZ_Control(command), 1; });
}

int CPPPPChannelManagement::CameraControl(const char* did, int param, int value) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.CameraControl(param, value), 1; });
}

int CPPPPChannelManagement::Snapshot(const char* did) {
  return WithChannel(did, [](CPPPPChannel& c) { return c.Snapshot(), 1; });
}

int CPPPPChannelManagement::SetSDCardOver(const char* did, int over) {
  return WithChannel(did, [&](CPPPPChannel& c) { return c.SetSDCardOver(over), 1; });
}

int CPPPPChannelManagement::SetWifi(const char* did, int enable, const char* ssid, int channel,
                                    int mode, int authtype, int encrypt, int keyformat, int defkey,
                                    const char* key1, const char* key2, const char* key3,
                                    const char* key4, int key1_bits, int key2_bits, int key3_bits,
                                    int key4_bits, const char* wpa_psk) {
  const int result = WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetWifi(enable, ssid, channel, mode, authtype, encrypt, keyformat, defkey, key1, key2,
                     key3, key4, key1_bits, key2_bits, key3_bits, key4_bits, wpa_psk);
  });
  // Logged after WithChannel has released m_Lock, and only as a number, so neither the ssid nor
  // the keys reach the log.
  orvella::log("wifi..nResult=%d", result);
  return result;
}

int CPPPPChannelManagement::SetUserPwd(const char* did, const char* user1, const char* pwd1,
                                       const char* user2, const char* pwd2, const char* user3,
                                       const char* pwd3) {
  return WithChannel(
      did, [&](CPPPPChannel& c) { return c.SetUserPwd(user1, pwd1, user2, pwd2, user3, pwd3), 1; });
}

int CPPPPChannelManagement::SetDateTime(const char* did, int now, int tz, int ntp_enable,
                                        const char* ntp_svr) {
  return WithChannel(
      did, [&](CPPPPChannel& c) { return c.SetDateTime(now, tz, ntp_enable, ntp_svr), 1; });
}

int CPPPPChannelManagement::SetMail(const char* did, const char* sender, const char* svr, int port,
                                    int ssl, int authentication, const char* user, const char* pwd,
                                    const char* receiver1, const char* receiver2,
                                    const char* receiver3, const char* receiver4) {
  // The session's result is passed on, whereas SetFTP below answers 1 for any known camera.
  return WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetMail(sender, svr, port, ssl, authentication, user, pwd, receiver1, receiver2,
                     receiver3, receiver4);
  });
}

int CPPPPChannelManagement::SetFTP(const char* did, const char* svr, const char* user,
                                   const char* pwd, const char* dir, int port, int uploadInterval,
                                   int mode) {
  return WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetFtp(svr, user, pwd, dir, port, uploadInterval, mode), 1;
  });
}

int CPPPPChannelManagement::SetAlarm(const char* did, int motion_armed, int motion_sensitivity,
                                     int input_armed, int ioin_level, int preset, int iolinkage,
                                     int ioout_level, int mail, int upload_interval, int record,
                                     int enable_alarm_audio) {
  // Eleven ints go through in a row, so the compiler would not notice two of them swapped; keep
  // this order in step with the session's method.
  return WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetAlarm(motion_armed, motion_sensitivity, input_armed, ioin_level, preset, iolinkage,
                      ioout_level, mail, upload_interval, record, enable_alarm_audio),
           1;
  });
}

int CPPPPChannelManagement::SetSDcardScheduleParams(const char* did, int record_cover_enable,
                                                    int record_timer, int record_time_enable,
                                                    int enable_record_audio,
                                                    const int (&schedule)[kScheduleWords]) {
  // The schedule is a reference to an array of exactly kScheduleWords ints, so a caller with
  // another length fails to compile.
  return WithChannel(did, [&](CPPPPChannel& c) {
    return c.SetSDCardScheduleParams(record_cover_enable, record_timer, record_time_enable,
                                     enable_record_audio, schedule);
  });
}

void CPPPPChannelManagement::SetPlayAlarm(const char* /*did*/, int /*a*/, int /*b*/) {}
