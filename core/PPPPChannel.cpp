#include "core/PPPPChannel.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "core/CH264Decoder.h"
#include "core/ReadPastBytes.h"
#include "p2p/PPPP_API.h"
#include "platform/foundation/Log.h"

namespace {

constexpr int kCommandRingBytes = 32 * 1024;
constexpr int kVideoRingBytes = 0x100000;
constexpr int kStopBreakRounds = 2000;
// A frame the video ring cannot hold can never be shown: it is read past in pieces without
// allocating for it, as a lying length would otherwise reserve up to 200 MB per reader.
constexpr uint32_t kMaxRingPayload =
    std::min<uint32_t>(kMaxVideoPayload, kVideoRingBytes - VIDEO_BUF_HEAD::kSize);
constexpr unsigned kMaxUnsentCommands = 0x100000;
constexpr unsigned kMaxUnsentTalk = 0x8000;
constexpr int kMaxReadChunk = 32768;
// Microseconds: the library returns as soon as the bytes are there, so a frame is handed on when
// it arrives, and the read-enable flag is still looked at every 100 ms.
constexpr unsigned kReadTimeout = 100000;
constexpr int kTimeoutsBeforeGivingUp = 6;
constexpr int kWaitRounds = 29;  // of 100 ms before reconnecting
// A thread waiting for work is woken by its arrival or by its stop; its flags are still re-read
// every 100 ms.
constexpr std::chrono::milliseconds kWorkWait{100};

// What a connect result becomes when it is final.
int statusOfConnectFailure(int result) {
  switch (result) {
    case PPPP_ERR_INVALID_ID:
    case PPPP_ERR_ID_REFUSED:
    case PPPP_ERR_REFUSED:
      return PPPP_STATUS_INVALID_ID;
    case PPPP_ERR_DEVICE_NOT_ONLINE:
      return PPPP_STATUS_DEVICE_NOT_ON_LINE;
    default:
      return PPPP_STATUS_CONNECT_FAILED;
  }
}

std::unique_ptr<uint8_t[]> allocate(uint32_t n) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n]);
}

}  // namespace

CPPPPChannel::CPPPPChannel(CCircleBuf* pVideoBuf, CCircleBuf* pPlaybackVideoBuf, const char* did,
                           const char* user, const char* pwd)
    : CCommandProtocol(did, user, pwd),
      m_pVideoBuf(pVideoBuf),
      m_pPlaybackVideoBuf(pPlaybackVideoBuf),
      m_Audio(
          CSessionAudio::Hooks{[this](const char* cgi) { cgi_get_common(cgi); },
                               [this] { return m_bPlaybackStarted.load() != 0; },
                               [this] { StartOnDemand(kTalkWorker, &CPPPPChannel::TalkProcess); },
                               [this] { StopWorkers(kTalkWorker); }}) {}

CPPPPChannel::~CPPPPChannel() { Stop(); }

int CPPPPChannel::Start() {
  m_CmdBuf.Create(kCommandRingBytes);
  m_bRun = 1;
  m_bKeepGoing = 1;
  m_CommandThread = std::thread(&CPPPPChannel::CommandProcess, this);
  return 1;
}

// ---- Workers and their stop path ----------------------------------------------------------------

CPPPPChannel::WorkerRef CPPPPChannel::WorkerOf(Worker worker) {
  switch (worker) {
    case kCommandRecvWorker:
      return {m_bCommandRecvRunning, m_CommandRecvThread, nullptr};
    case kLiveDataWorker:
      return {m_bLiveDataRunning, m_LiveDataThread, nullptr};
    case kAudioWorker:
      return {m_bAudioRunning, m_AudioThread, nullptr};
    case kPlaybackDataWorker:  // also waits for room in the playback ring
      return {m_bPlaybackDataRunning, m_PlaybackDataThread, m_pPlaybackVideoBuf};
    case kTalkWorker:
      return {m_bTalkRunning, m_TalkThread, &m_Audio.TalkBuf()};
    case kPlayWorker:
      return {m_bPlayRunning, m_PlayThread, m_pVideoBuf};
    case kPlaybackPlayerWorker:
      return {m_bPlaybackPlayerRunning, m_PlaybackPlayerThread, m_pPlaybackVideoBuf};
    case kCommandWorker:
      break;
  }
  // Waits for requests in the command ring; a connect under way is broken off by Stop itself.
  return {m_bKeepGoing, m_CommandThread, &m_CmdBuf};
}

void CPPPPChannel::TellToStop(unsigned workers) {
  for (unsigned bit = kCommandWorker; bit <= kPlaybackPlayerWorker; bit <<= 1) {
    if ((workers & bit) == 0) continue;
    const WorkerRef w = WorkerOf(static_cast<Worker>(bit));
    // Cleared before the wake, so a waiter that looks at its flag after it cannot miss the stop.
    w.flag = 0;
    if (w.wakes != nullptr) w.wakes->Wake();
  }
}

void CPPPPChannel::StopWorkers(unsigned workers) {
  TellToStop(workers);  // all wind down together
  for (unsigned bit = kCommandRecvWorker; bit <= kPlaybackPlayerWorker; bit <<= 1) {
    if ((workers & bit) == 0) continue;
    if ((bit & kOnDemand) == 0) {
      JoinIfRunning(WorkerOf(static_cast<Worker>(bit)).thread);
      continue;
    }
    // Told again under the lock: a screen may have started a new one meanwhile.
    std::lock_guard<std::mutex> guard(m_OnDemandLock);
    TellToStop(bit);
    JoinIfRunning(WorkerOf(static_cast<Worker>(bit)).thread);
  }
}

void CPPPPChannel::StartOnDemand(Worker worker, void (CPPPPChannel::*process)()) {
  std::lock_guard<std::mutex> guard(m_OnDemandLock);
  TellToStop(worker);
  const WorkerRef w = WorkerOf(worker);
  JoinIfRunning(w.thread);
  w.flag = 1;
  w.thread = std::thread(process, this);
}

void CPPPPChannel::JoinIfRunning(std::thread& thread) {
  if (thread.joinable()) thread.join();
}

void CPPPPChannel::SetStop() {
  std::lock_guard<std::mutex> guard(m_OnLineLock);
  TellToStop(kAllWorkers);
}

void CPPPPChannel::Stop() {
  {
    // Under the on-line lock: a connect that completes now starts no readers after this.
    std::lock_guard<std::mutex> guard(m_OnLineLock);
    m_bRun = 0;
    m_bReadEnable = 0;
    TellToStop(kAllWorkers);
  }
  BreakOwnConnect();
  // Joined before the stop lock is taken: the command thread takes it itself in StopOtherThread.
  JoinIfRunning(m_CommandThread);
  std::lock_guard<std::mutex> guard(m_StopLock);
  SetConnected(0);
  StopWorkers(kReaders);
  m_Audio.StopTalk();
  m_Audio.StopAudio();
  m_CmdBuf.Release();
  StopWorkers(kOnDemand);
  PPPPClose();
}

void CPPPPChannel::ReconnectImmediately() {
  orvella::log("ReconnectImmediately...");
  m_bReconnectImmediately = 1;
}

void CPPPPChannel::BreakOwnConnect() {
  // A connect may begin just after a break (the command thread read the run flag before it was
  // cleared), so the break repeats until the command thread has ended, at most about 10 s.
  for (int i = 0; i < kStopBreakRounds && m_CommandThread.joinable() && !m_bCommandEnded; ++i) {
    PPPP_Connect_Break_DID(m_szDID);
    SleepMs(5);
  }
}

void CPPPPChannel::PPPPClose() {
  // Only this session's own handle: a connect still waiting here belongs to another camera.
  std::lock_guard<std::mutex> guard(m_SessionLock);
  const int handle = m_hSessionHandle.load();
  if (handle >= 0) {
    PPPP_ForceClose(handle);
    m_hSessionHandle = -1;
  }
}

bool CPPPPChannel::FailureCloses(int result) {
  if (result >= 0) return false;
  // A session the library already closed is not closed again.
  if (result != PPPP_ERR_NO_CHANNEL) PPPPClose();
  return true;
}

void CPPPPChannel::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- Connection cycle ------------------------------------------------------------------------

void CPPPPChannel::CommandProcess() {
  struct Ended {
    std::atomic<int>& flag;
    ~Ended() { flag = 1; }
  } ended{m_bCommandEnded};
  int timeouts = 0;
  bool waitMark = false;
  bool stopOthers = false;
  for (;;) {
    SetConnected(0);
    if (stopOthers) {
      StopOtherThread();
      waitMark = true;
    }
    stopOthers = true;
    if (!m_bRun || !m_bKeepGoing) return;
    if (!ConnectLoop(timeouts, waitMark)) return;
    if (!m_bConnected) continue;  // the check after connecting failed: silently again
    Snapshot();
    cgi_get_common("check_user.cgi?");
    WriterLoop();
    if (!m_bKeepGoing) return;
    MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, PPPP_STATUS_DISCONNECT);
    timeouts = 0;
  }
}

bool CPPPPChannel::WaitBeforeConnect(int& rounds) {
  ++rounds;
  if (rounds <= kWaitRounds && !m_bReconnectImmediately) {
    SleepMs(100);
    return true;
  }
  m_bReconnectImmediately = 0;
  rounds = 0;
  return false;
}

// Returns false when the thread must end; true with the connected flag set when on line, or
// with it clear when the check after connecting failed.
bool CPPPPChannel::ConnectLoop(int& timeouts, bool& waitMark) {
  int rounds = 0;
  while (m_bRun) {
    if (!m_bKeepGoing) return false;
    if (waitMark && WaitBeforeConnect(rounds)) continue;

    orvella::log("PPPP_Connect begin...");
    MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, PPPP_STATUS_CONNECTING);
    const int handle = PPPP_Connect(m_szDID, 1, 0);
    m_hSessionHandle = handle;
    orvella::log("PPPPChannel---CommandProcess---m_hSessionHandle=%d", handle);

    if (handle == PPPP_ERR_TIME_OUT || handle == PPPP_ERR_CONNECT_BROKEN) {
      SleepMs(100);
      if (timeouts >= kTimeoutsBeforeGivingUp) {
        MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, PPPP_STATUS_CONNECT_TIMEOUT);
        return false;
      }
      ++timeouts;
      waitMark = true;
      continue;
    }
    if (handle < 0) {
      const int status = statusOfConnectFailure(handle);
      MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, status);
      if (status == PPPP_STATUS_DEVICE_NOT_ON_LINE) orvella::log("设备不在线...");
      return false;
    }

    PPPP_Session info{};
    const int checked = PPPP_Check(handle, &info);
    if (checked < 0) {
      FailureCloses(checked);
      return true;
    }
    return GoOnLine(info);
  }
  return false;
}

bool CPPPPChannel::GoOnLine(const PPPP_Session& info) {
  // A Stop that came while the connect finished must not see "on line" or readers after it.
  std::lock_guard<std::mutex> guard(m_OnLineLock);
  if (!m_bRun || !m_bKeepGoing) return false;
  MsgNotify(MSG_NOTIFY_TYPE_PPPP_MODE,
            info.connectionKind == PPPP_CONNECTION_DIRECT ? PPPP_MODE_P2P : PPPP_MODE_RELAY);
  orvella::log("check...通知在线");
  // Taking requests before "on line" is told: a screen that hears it may ask for a stream at once.
  SetConnected(1);
  MsgNotify(MSG_NOTIFY_TYPE_PPPP_STATUS, PPPP_STATUS_ON_LINE);
  StartReaders();
  return true;
}

void CPPPPChannel::WriterLoop() {
  std::vector<uint8_t> bytes;
  while (m_bKeepGoing) {
    unsigned unsent = 0;
    unsigned unread = 0;
    const int handle = m_hSessionHandle;
    if (FailureCloses(PPPP_Check_Buffer(handle, SESSION_CHANNEL_COMMAND, &unsent, &unread))) {
      return;
    }
    uint8_t headBytes[CMD_QUEUE_HEAD::kSize];
    if (unsent >= kMaxUnsentCommands) {
      SleepMs(10);  // the peer's acknowledgements make room: nothing here to wait on
      continue;
    }
    if (m_CmdBuf.Read(headBytes, sizeof headBytes) == 0) {
      m_CmdBuf.WaitForStock(kWorkWait, m_bKeepGoing);
      continue;
    }
    const CMD_QUEUE_HEAD head = CMD_QUEUE_HEAD::Load(headBytes);
    bytes.resize(head.len);
    if (head.len == 0 || m_CmdBuf.Read(bytes.data(), static_cast<int>(head.len)) == 0) {
      orvella::log("CommandProcess Read CmdData error!");
      m_bKeepGoing = 0;
      return;
    }
    const int written =
        PPPP_Write(handle, SESSION_CHANNEL_COMMAND, reinterpret_cast<const char*>(bytes.data()),
                   static_cast<int>(bytes.size()));
    if (FailureCloses(written)) return;
  }
}

void CPPPPChannel::StartReaders() {
  m_bCommandRecvRunning = 1;
  m_bLiveDataRunning = 1;
  m_bAudioRunning = 1;
  m_bPlaybackDataRunning = 1;
  m_CommandRecvThread = std::thread(&CPPPPChannel::CommandRecvProcess, this);
  m_LiveDataThread = std::thread(&CPPPPChannel::LiveDataProcess, this);
  m_AudioThread = std::thread(&CPPPPChannel::AudioProcess, this);
  m_PlaybackDataThread = std::thread(&CPPPPChannel::PlaybackDataProcess, this);
}

// After a lost connection: the readers end by their flags; the session is closed so that a
// writer blocked on a full queue returns too.
void CPPPPChannel::StopOtherThread() {
  std::lock_guard<std::mutex> guard(m_StopLock);
  TellToStop(kConnectionWorkers);
  PPPPClose();
  StopWorkers(kConnectionWorkers);
  m_CmdBuf.Reset();
}

int CPPPPChannel::PPPP_IndeedRead(int channel, void* buffer, int n,
                                  const std::atomic<int>& running) {
  auto* bytes = static_cast<char*>(buffer);
  int got = 0;
  while (m_bReadEnable && running) {
    int size = std::min(n - got, kMaxReadChunk);
    const int r = PPPP_Read(m_hSessionHandle, static_cast<unsigned char>(channel), bytes + got,
                            &size, kReadTimeout);
    if (r == PPPP_ERR_TIME_OUT) {
      got += size;
      if (got == n) return 0;
      continue;
    }
    if (r < 0) return r;
    got += size;
    if (got >= n) return 0;
  }
  return PPPP_ERR_CONNECT_BROKEN;
}

// ---- Readers ------------------------------------------------------------------------------------

void CPPPPChannel::ReaderEnded(const std::atomic<int>& running, int failure) {
  // A session the library already closed is not closed again.
  if (running && failure != PPPP_ERR_NO_CHANNEL) PPPPClose();
}

void CPPPPChannel::CommandRecvProcess() {
  int failure = 0;
  const ReadExactly read = [this, &failure](void* buffer, int n) {
    failure = PPPP_IndeedRead(SESSION_CHANNEL_COMMAND, buffer, n, m_bCommandRecvRunning);
    return failure;
  };
  while (m_bCommandRecvRunning) {
    if (ReceiveOneReply(read) == 0) break;
  }
  ReaderEnded(m_bCommandRecvRunning, failure);
}

int CPPPPChannel::ReadVideoFrame(int channel, const AV_HEAD& head, FrameGate& gate,
                                 const std::atomic<int>& running, VIDEO_BUF_HEAD& bufHead,
                                 std::unique_ptr<uint8_t[]>& frame) {
  if (head.len > kMaxRingPayload) {
    orvella::log("frame of %u bytes is longer than the video ring: dropped", head.len);
    gate.Close();  // the frames after it may refer to it
    return ReadPast(channel, head.len, running);
  }
  bufHead.head = VIDEO_BUF_HEAD::kSessionMark;
  bufHead.len = head.len;
  bufHead.frametype = head.type;
  frame = allocate(head.len);
  if (!frame) return PPPP_ERR_OUT_OF_MEMORY;
  return PPPP_IndeedRead(channel, frame.get(), static_cast<int>(head.len), running);
}

int CPPPPChannel::ReadPast(int channel, uint32_t n, const std::atomic<int>& running) {
  const ReadExactlyFn read = [this, channel, &running](void* buffer, int size) {
    return PPPP_IndeedRead(channel, buffer, size, running);
  };
  return ReadPastBytes(read, n, kMaxReadChunk);
}

int CPPPPChannel::ReadAVHead(int channel, uint32_t maxLength, AV_HEAD& head, int& failure,
                             const std::atomic<int>& running) {
  uint8_t bytes[AV_HEAD::kSize];
  failure = PPPP_IndeedRead(channel, bytes, sizeof bytes, running);
  if (failure != 0) return -1;
  head = AV_HEAD::Load(bytes);
  if (head.len > maxLength) {
    orvella::log(channel == SESSION_CHANNEL_AUDIO ? "recv audio data is invalid!!\n"
                                                  : "recv data is invalid!!\n");
    return -1;
  }
  return head.len == 0 ? 0 : 1;
}

void CPPPPChannel::LiveDataProcess() {
  const std::atomic<int>& running = m_bLiveDataRunning;
  int failure = 0;
  while (running) {
    AV_HEAD head;
    const int got =
        ReadAVHead(SESSION_CHANNEL_LIVESTREAM, kMaxVideoPayload, head, failure, running);
    if (got < 0) break;
    if (got == 0) continue;
    VIDEO_BUF_HEAD bufHead;
    bufHead.timestamp = head.sectime;
    std::unique_ptr<uint8_t[]> frame;
    failure = ReadVideoFrame(SESSION_CHANNEL_LIVESTREAM, head, m_LiveGate, running, bufHead, frame);
    if (failure != 0) break;
    m_LiveCounts->add(FrameCounts::kReceived);
    if (!frame || !StoreLiveFrame(bufHead, frame.get())) m_LiveCounts->add(FrameCounts::kGated);
  }
  ReaderEnded(running, failure);
}

bool CPPPPChannel::StoreLiveFrame(const VIDEO_BUF_HEAD& head, const uint8_t* frame) {
  const int n = static_cast<int>(head.len);
  if (m_nLiveCodec == STREAM_CODEC_UNKNOWN) {
    int codec = StreamCodecOf(head.frametype);
    if (codec == STREAM_CODEC_UNKNOWN) return false;
    m_nLiveCodec = codec;
    m_LiveGate.Close();
    m_ParamSlot.Call([&](PPPPObjectProtocol& r) { r.ParamNotify(STREAM_CODEC_TYPE, &codec); });
  }
  if (m_nLiveCodec == STREAM_CODEC_H264) {
    if (!m_LiveGate.Admits(head.frametype)) return false;
    if (head.frametype == AV_FRAME_TYPE_I) {
      orvella::log("实时视频i来了，清掉buf");
      // Frames that come in a burst (held back on the link) are no backlog: the P-frame stored
      // just before this one is still shown.
      m_LiveCounts->add(FrameCounts::kBacklogDropped, m_pVideoBuf->DropBacklog());
    }
    const bool stored = m_pVideoBuf->WriteFrame(head, frame, n) > 0;
    m_LiveGate.Written(head.frametype, stored);
    return stored;
  }
  return head.frametype == AV_FRAME_TYPE_JPEG && m_pVideoBuf->WriteFrame(head, frame, n) > 0;
}

void CPPPPChannel::AudioProcess() {
  const std::atomic<int>& running = m_bAudioRunning;
  std::vector<uint8_t> adpcm;
  std::vector<unsigned char> pcm;
  int failure = 0;
  while (running) {
    AV_HEAD head;
    const int got = ReadAVHead(SESSION_CHANNEL_AUDIO, kMaxAudioPayload, head, failure, running);
    if (got < 0) break;
    if (got == 0) continue;
    adpcm.resize(head.len);
    failure =
        PPPP_IndeedRead(SESSION_CHANNEL_AUDIO, adpcm.data(), static_cast<int>(head.len), running);
    if (failure != 0) {
      orvella::log("AudioProces PPPP_IndeedRead error: %d", failure);
      break;
    }
    if (m_Audio.DecodeCameraAudio(adpcm.data(), static_cast<int>(head.len), pcm) && !pcm.empty()) {
      m_ImageSlot.Call([&](PPPPObjectProtocol& receiver) {
        receiver.AudioDataBack(pcm.data(), static_cast<int>(pcm.size()));
      });
    }
  }
  ReaderEnded(running, failure);
}

void CPPPPChannel::PlaybackDataProcess() {
  const std::atomic<int>& running = m_bPlaybackDataRunning;
  std::vector<uint8_t> adpcm;
  std::vector<unsigned char> pcm;
  int failure = 0;
  while (running) {
    if (m_pPlaybackVideoBuf->GetStock() >= kVideoRingBytes) {
      m_pPlaybackVideoBuf->WaitForRoom(1, kWorkWait, running);
      continue;
    }
    AV_HEAD head;
    const int got = ReadAVHead(SESSION_CHANNEL_PLAYBACK, kMaxVideoPayload, head, failure, running);
    if (got < 0 && failure != 0) {
      orvella::log("DataProcess  PPPP_IndeedRead failed  return: %d", failure);
    }
    if (got < 0) break;
    if (got == 0) continue;
    if (head.type == AV_FRAME_TYPE_AUDIO) {
      orvella::log("audio...frameno=%u", head.frameno);
      adpcm.resize(head.len);
      const int ra = PPPP_IndeedRead(SESSION_CHANNEL_PLAYBACK, adpcm.data(),
                                     static_cast<int>(head.len), running);
      if (ra != 0) {
        orvella::log("PlaybackProcess audio error: %d", ra);
      } else {
        m_Audio.DecodeCameraAudio(adpcm.data(), static_cast<int>(head.len), pcm);
      }
      continue;
    }
    orvella::log("avhead.nowframe=%u allframe=%u", head.nowframe, head.allframe);
    VIDEO_BUF_HEAD bufHead;
    bufHead.timestamp = head.sectime * 1000 + head.militime;
    bufHead.sec = head.sectime;
    std::unique_ptr<uint8_t[]> frame;
    failure =
        ReadVideoFrame(SESSION_CHANNEL_PLAYBACK, head, m_PlaybackGate, running, bufHead, frame);
    if (failure != 0) break;
    m_PlaybackCounts->add(FrameCounts::kReceived);
    if (frame && m_bPlaybackStarted && StorePlaybackFrame(bufHead, frame.get())) continue;
    m_PlaybackCounts->add(FrameCounts::kGated);
    if (frame && !m_bPlaybackStarted) SleepMs(10);
  }
  ReaderEnded(running, failure);
}

bool CPPPPChannel::StorePlaybackFrame(const VIDEO_BUF_HEAD& head, const uint8_t* frame) {
  if (m_nPlaybackCodec == STREAM_CODEC_UNKNOWN) {
    const STREAM_CODEC codec = StreamCodecOf(head.frametype);
    if (codec == STREAM_CODEC_UNKNOWN) return false;
    m_nPlaybackCodec = codec;
  }
  if (m_nPlaybackCodec == STREAM_CODEC_H264) {
    if (!m_PlaybackGate.Admits(head.frametype)) return false;
    const bool stored = WritePlaybackVideo(head, frame);
    m_PlaybackGate.Written(head.frametype, stored);
    return stored;
  }
  if (head.frametype != AV_FRAME_TYPE_JPEG) return false;
  const bool stored = m_pPlaybackVideoBuf->WriteFrame(head, frame, static_cast<int>(head.len)) > 0;
  orvella::log(stored ? "保存JPG成功" : "保存JPG失败");
  return stored;
}

bool CPPPPChannel::WritePlaybackVideo(const VIDEO_BUF_HEAD& head, const uint8_t* frame) {
  const int n = static_cast<int>(head.len);
  if (head.frametype == AV_FRAME_TYPE_P) {
    const bool stored = m_pPlaybackVideoBuf->WriteFrame(head, frame, n) > 0;
    orvella::log(stored ? "保存P帧成功" : "保存P帧失败");
    return stored;
  }
  // I-frames wait for room, but not once playback or the reader is stopped.
  while (m_pPlaybackVideoBuf->WriteFrame(head, frame, n) == 0) {
    orvella::log("保存I帧失败");
    if (!m_bPlaybackStarted || !m_bPlaybackDataRunning) return false;
    // The player's reads make the room; stopping playback releases the ring, which ends the wait.
    m_pPlaybackVideoBuf->WaitForRoom(VIDEO_BUF_HEAD::kSize + n, kWorkWait, m_bPlaybackDataRunning);
  }
  return true;
}

// ---- Consumers ----------------------------------------------------------------------------------

namespace {

// Decodes one access unit; its picture in the hand-over layout (the decoder's, valid until its next
// frame), or null when none came out.
const uint8_t* decodePicture(CH264Decoder& decoder, uint8_t* frame, int n, int& width, int& height,
                             int& length) {
  length = 0;
  if (decoder.DecoderFrame(frame, n, width, height) == 0 || width <= 0 || height <= 0)
    return nullptr;
  return decoder.GetYUVFrame(length);
}

}  // namespace

uint8_t* CPPPPChannel::NextFrame(CCircleBuf& ring, const std::atomic<int>& codecState,
                                 const std::atomic<int>& running, CH264Decoder& decoder, int& codec,
                                 int& n, VIDEO_BUF_HEAD& head) {
  codec = codecState;
  // Both waits end as soon as the reader stores a frame (the codec is decided before the first).
  if (codec == STREAM_CODEC_UNKNOWN) {
    ring.WaitForStock(std::chrono::milliseconds(100), running);
    return nullptr;
  }
  uint8_t* frame =
      ring.ReadOneFrame(n, head, [&decoder](int size) { return decoder.AccessUnitBuffer(size); });
  // Stopping wakes the ring, so the limit only bounds how long a quiet stream goes unchecked.
  if (!frame) ring.WaitForStock(std::chrono::milliseconds(100), running);
  return frame;
}

void CPPPPChannel::PlayProcess() {
  CH264Decoder decoder;
  while (m_bPlayRunning) {
    int codec = STREAM_CODEC_UNKNOWN;
    int n = 0;
    VIDEO_BUF_HEAD head;
    uint8_t* frame = NextFrame(*m_pVideoBuf, m_nLiveCodec, m_bPlayRunning, decoder, codec, n, head);
    if (!frame) continue;
    if (codec == STREAM_CODEC_H264) {
      // The decoder is this thread's own, so cameras decode side by side. The process-wide lock
      // covers the hand-over only: one receiver may show several cameras (the four-pane view)
      // and is called for one camera's picture at a time.
      int width = 0;
      int height = 0;
      int length = 0;
      const uint8_t* yuv = decodePicture(decoder, frame, n, width, height, length);
      m_LiveCounts->add(yuv ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
      if (yuv) {
        std::lock_guard<std::mutex> handOver(g_DecoderLock);
        m_ImageSlot.Call([&](PPPPObjectProtocol& r) {
          r.YUVNotify(yuv, length, width, height, head.timestamp, m_szDID);
        });
      }
      m_ImageSlot.Call([&](PPPPObjectProtocol& r) {
        r.H264Data(frame, n, static_cast<int>(head.frametype), head.timestamp, m_szDID);
      });
    } else {
      orvella::log("image.length=%d", n);
      orvella::ImagePtr image =
          orvella::Image::fromJPEG(std::string(reinterpret_cast<const char*>(frame), n));
      m_LiveCounts->add(image ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
      m_ImageSlot.Call([&](PPPPObjectProtocol& r) {
        r.ImageNotify(image, head.timestamp, m_szDID);
        r.ImageData(frame, n, head.timestamp);
      });
    }
    SleepMs(10);
  }
}

void CPPPPChannel::PlaybackPlayerProcess() {
  CH264Decoder decoder;
  uint32_t previous = 0;
  while (m_bPlaybackPlayerRunning) {
    int codec = STREAM_CODEC_UNKNOWN;
    int n = 0;
    VIDEO_BUF_HEAD head;
    uint8_t* frame = NextFrame(*m_pPlaybackVideoBuf, m_nPlaybackCodec, m_bPlaybackPlayerRunning,
                               decoder, codec, n, head);
    if (!frame) continue;
    if (previous != 0) {
      const int64_t d = static_cast<int64_t>(head.timestamp) - previous;
      SleepMs(d >= 1 && d <= 500 ? static_cast<int>(d) : 30);
    }
    previous = head.timestamp;

    if (codec == STREAM_CODEC_H264) {
      m_PlaybackSlot.Call([&](PPPPObjectProtocol& playback) {
        int width = 0;
        int height = 0;
        int length = 0;
        const uint8_t* yuv = decodePicture(decoder, frame, n, width, height, length);
        m_PlaybackCounts->add(yuv ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
        if (!yuv) return;
        m_ImageSlot.Call([&](PPPPObjectProtocol& r) {
          r.YUVNotify(yuv, length, width, height, head.sec, m_szDID);
        });
        playback.YUVNotify(yuv, length, width, height, head.sec, m_szDID);
      });
    } else {
      orvella::ImagePtr image =
          orvella::Image::fromJPEG(std::string(reinterpret_cast<const char*>(frame), n));
      m_PlaybackCounts->add(image ? FrameCounts::kDecoded : FrameCounts::kUndecodable);
      m_PlaybackSlot.Call(
          [&](PPPPObjectProtocol& playback) { playback.ImageNotify(image, head.sec, m_szDID); });
    }
    SleepMs(10);
  }
}

// ---- Stream operations --------------------------------------------------------------------------

int CPPPPChannel::cgi_livestream(int start, int streamid) {
  if (!m_bConnected) return 0;
  if (start == 1) {
    if (m_pVideoBuf->Create(kVideoRingBytes) == 0) return 0;
    StopWorkers(kPlayWorker);
    m_nLiveCodec = STREAM_CODEC_UNKNOWN;
    StartOnDemand(kPlayWorker, &CPPPPChannel::PlayProcess);
  } else if (start == 0) {
    StopWorkers(kPlayWorker);
    m_pVideoBuf->Release();
  }
  return SendLiveStream(streamid);
}

int CPPPPChannel::StartPlayback(const char* filename, int offset) {
  orvella::log("StartPlayback.....=======");
  if (!m_bConnected) return 0;
  m_pPlaybackVideoBuf->Create(kVideoRingBytes);
  const int result = SendPlaybackStart(filename, offset);
  if (result == 1) {
    orvella::log("m_bPlaybackStarted = 1;");
    m_bPlaybackStarted = 1;
  } else {
    orvella::log("请求回放失败.......");
  }
  std::lock_guard<std::mutex> guard(m_OnDemandLock);
  if (!m_PlaybackPlayerThread.joinable()) {
    m_bPlaybackPlayerRunning = 1;
    m_PlaybackPlayerThread = std::thread(&CPPPPChannel::PlaybackPlayerProcess, this);
  }
  return result;
}

int CPPPPChannel::StopPlayback() {
  SendPlaybackStop();
  m_bPlaybackStarted = 0;
  m_pPlaybackVideoBuf->Release();
  StopWorkers(kPlaybackPlayerWorker);
  return 1;
}

// ---- Talk-back ----------------------------------------------------------------------------------

void CPPPPChannel::TalkProcess() {
  unsigned char adpcm[CSessionAudio::kTalkAdpcmBytes];
  while (m_bTalkRunning) {
    unsigned unsent = 0;
    unsigned unread = 0;
    if (PPPP_Check_Buffer(m_hSessionHandle, SESSION_CHANNEL_TALK, &unsent, &unread) < 0) return;
    if (unsent >= kMaxUnsentTalk) {
      SleepMs(10);  // the peer's acknowledgements make room: nothing here to wait on
    } else if (m_Audio.ReadTalkFrame(adpcm) == 1) {
      if (SendTalk(adpcm, sizeof adpcm) == 0) return;
    } else {
      m_Audio.TalkBuf().WaitForStock(CSessionAudio::kTalkPcmBytes, kWorkWait, m_bTalkRunning);
    }
  }
}

int CPPPPChannel::SendTalk(const unsigned char* bytes, int n) {
  AV_HEAD head;
  head.type = AV_FRAME_TYPE_TALK;
  head.streamid = AV_STREAM_KIND_TALK;
  head.len = static_cast<uint32_t>(n);
  uint8_t headBytes[AV_HEAD::kSize];
  head.Store(headBytes);
  const int handle = m_hSessionHandle;
  if (PPPP_Write(handle, SESSION_CHANNEL_TALK, reinterpret_cast<const char*>(headBytes),
                 sizeof headBytes) < 0) {
    return 0;
  }
  return PPPP_Write(handle, SESSION_CHANNEL_TALK, reinterpret_cast<const char*>(bytes), n) >= 0 ? 1
                                                                                                : 0;
}
