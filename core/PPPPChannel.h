#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/CCircleBuf.h"
#include "core/CCommandProtocol.h"
#include "core/CSessionAudio.h"
#include "core/FrameCounts.h"
#include "core/FrameGate.h"
#include "core/MediaTypes.h"
#include "core/PPPPObjectProtocol.h"
#include "p2p/PPPP_API.h"

class CH264Decoder;

// One camera session over the P2P library: connects by device ID and reconnects after losses,
// sends the queued requests on channel 0 and dispatches the replies, reads the media channels,
// decodes live and SD-card video for the receivers and writes talk-back. Created, found and
// destroyed only by CPPPPChannelManagement, which lends it the live and playback rings.
//
// Threads: see Worker below. Flags are plain words written by one side and polled by the other
// at most 100 ms apart; every wait a worker makes also ends at once when its stopper wakes it.
class CPPPPChannel : public CCommandProtocol {
 public:
  CPPPPChannel(CCircleBuf* pVideoBuf, CCircleBuf* pPlaybackVideoBuf, const char* did,
               const char* user, const char* pwd);
  virtual ~CPPPPChannel();
  CPPPPChannel(const CPPPPChannel&) = delete;
  CPPPPChannel& operator=(const CPPPPChannel&) = delete;

  int Start();
  void Stop();
  // Tells every thread to wind down without waiting; Stop (or destruction) joins them.
  void SetStop();
  void ReconnectImmediately();
  void PPPPClose();

  int cgi_livestream(int start, int streamid);
  int StartPlayback(const char* filename, int offset);
  int StopPlayback();
  int SendTalk(const unsigned char* bytes, int n);

  // What became of the live and the SD-card frames of this session, for the screens that show them.
  std::shared_ptr<FrameCounts> LiveFrameCounts() const { return m_LiveCounts; }
  std::shared_ptr<FrameCounts> PlaybackFrameCounts() const { return m_PlaybackCounts; }

  int StartAudio() { return m_Audio.StartAudio(); }
  int StopAudio() { return m_Audio.StopAudio(); }
  int StartTalk() { return m_Audio.StartTalk(); }
  int StopTalk() { return m_Audio.StopTalk(); }

  // Fills exactly n bytes from a channel, waiting while they come; 0 when done, -19 when reading
  // was disabled by Stop or the reader's flag was cleared, or the library's failure.
  int PPPP_IndeedRead(int channel, void* buffer, int n, const std::atomic<int>& running);

 private:
  // The session's threads. Each has a flag that its stopper clears (the thread ends at its next
  // look, at most 100 ms later: its reads time out every 100 ms), and a thread; WorkerOf names
  // the ring whose waits its stopper ends at once.
  enum Worker : unsigned {
    kCommandWorker = 1u << 0,         // keep-going: connects, then writes the queued requests
    kCommandRecvWorker = 1u << 1,     // channel 0: replies
    kLiveDataWorker = 1u << 2,        // channel 1: live frames into the live ring
    kAudioWorker = 1u << 3,           // channel 2: camera sound
    kPlaybackDataWorker = 1u << 4,    // channel 4: SD-card frames into the playback ring
    kTalkWorker = 1u << 5,            // channel 3: talk-back from the talk ring
    kPlayWorker = 1u << 6,            // decodes the live ring
    kPlaybackPlayerWorker = 1u << 7,  // decodes the playback ring
  };
  // Started at every connect; they read the session.
  static constexpr unsigned kReaders =
      kCommandRecvWorker | kLiveDataWorker | kAudioWorker | kPlaybackDataWorker;
  // Started by screens while connected; joined under the on-demand lock.
  static constexpr unsigned kOnDemand = kTalkWorker | kPlayWorker | kPlaybackPlayerWorker;
  // What a lost connection stops: all but the command thread, which then reconnects.
  static constexpr unsigned kConnectionWorkers = kReaders | kOnDemand;
  static constexpr unsigned kAllWorkers = kCommandWorker | kConnectionWorkers;

  struct WorkerRef {
    std::atomic<int>& flag;
    std::thread& thread;
    CCircleBuf* wakes;  // null: only its reads or its connect wait, which look at the flag
  };
  WorkerRef WorkerOf(Worker worker);
  // Clears the flags of every worker in the set and ends the ring waits they are in.
  void TellToStop(unsigned workers);
  // TellToStop, then joins them (not the command thread: Stop joins that one first).
  void StopWorkers(unsigned workers);

  void CommandProcess();
  bool ConnectLoop(int& timeouts, bool& waitMark);
  // Reports the connection and starts the readers, unless a Stop came first.
  bool GoOnLine(const PPPP_Session& info);
  void BreakOwnConnect();
  bool WaitBeforeConnect(int& rounds);
  void WriterLoop();
  void StopOtherThread();
  void StartReaders();
  void StartOnDemand(Worker worker, void (CPPPPChannel::*process)());

  void CommandRecvProcess();
  void LiveDataProcess();
  void AudioProcess();
  void PlaybackDataProcess();
  // The next frame for a consumer, read into the decoder's room (valid until the next frame), or
  // null (after a short sleep) while the codec is unknown or the ring is empty.
  static uint8_t* NextFrame(CCircleBuf& ring, const std::atomic<int>& codecState,
                            const std::atomic<int>& running, CH264Decoder& decoder, int& codec,
                            int& n, VIDEO_BUF_HEAD& head);
  void PlayProcess();
  void PlaybackPlayerProcess();
  void TalkProcess();

  // Reads a frame head: 1 with a payload to read, 0 for an empty frame, -1 when the reader must
  // end (failure then holds the read's result, or 0 when the length was above maxLength).
  int ReadAVHead(int channel, uint32_t maxLength, AV_HEAD& head, int& failure,
                 const std::atomic<int>& running);
  // Reads a video payload into frame: 0, or the failure that ends the reader. A frame the ring
  // can never hold is read past in bounded pieces and dropped (frame stays null), and the gate
  // then waits for a key frame.
  int ReadVideoFrame(int channel, const AV_HEAD& head, FrameGate& gate,
                     const std::atomic<int>& running, VIDEO_BUF_HEAD& bufHead,
                     std::unique_ptr<uint8_t[]>& frame);
  int ReadPast(int channel, uint32_t n, const std::atomic<int>& running);
  // A reader that ends by itself (a failed read, a head above the limit) closes the session, so
  // the writer reports the loss and the connection cycle starts again; one that was stopped
  // leaves that to its stopper.
  void ReaderEnded(const std::atomic<int>& running, int failure);
  // Both false when the frame did not enter the ring.
  bool StoreLiveFrame(const VIDEO_BUF_HEAD& head, const uint8_t* frame);
  bool StorePlaybackFrame(const VIDEO_BUF_HEAD& head, const uint8_t* frame);
  // Writes an admitted H.264 frame to the playback ring; false when it was not stored.
  bool WritePlaybackVideo(const VIDEO_BUF_HEAD& head, const uint8_t* frame);
  void SleepMs(int ms);
  bool FailureCloses(int result);
  static void JoinIfRunning(std::thread& thread);

  std::atomic<int> m_hSessionHandle{-1};
  std::atomic<int> m_bRun{0};
  std::atomic<int> m_bKeepGoing{0};
  std::atomic<int> m_bCommandRecvRunning{0};
  std::atomic<int> m_bLiveDataRunning{0};
  std::atomic<int> m_bTalkRunning{0};
  std::atomic<int> m_bPlaybackDataRunning{0};
  std::atomic<int> m_bAudioRunning{0};
  std::atomic<int> m_bPlayRunning{0};
  std::atomic<int> m_bPlaybackPlayerRunning{0};
  std::atomic<int> m_bReadEnable{1};
  std::atomic<int> m_bReconnectImmediately{0};
  std::atomic<int> m_bCommandEnded{0};

  std::thread m_CommandThread;
  std::thread m_CommandRecvThread;
  std::thread m_LiveDataThread;
  std::thread m_AudioThread;
  std::thread m_PlaybackDataThread;
  std::thread m_TalkThread;
  std::thread m_PlayThread;
  std::thread m_PlaybackPlayerThread;

  CCircleBuf* m_pVideoBuf;          // borrowed from the manager's slot
  CCircleBuf* m_pPlaybackVideoBuf;  // borrowed from the manager's slot

  std::atomic<int> m_bPlaybackStarted{0};
  std::atomic<int> m_nLiveCodec{STREAM_CODEC_UNKNOWN};  // a STREAM_CODEC
  std::atomic<int> m_nPlaybackCodec{STREAM_CODEC_UNKNOWN};
  FrameGate m_LiveGate;      // live-data reader only
  FrameGate m_PlaybackGate;  // SD-card reader only
  const std::shared_ptr<FrameCounts> m_LiveCounts = std::make_shared<FrameCounts>();
  const std::shared_ptr<FrameCounts> m_PlaybackCounts = std::make_shared<FrameCounts>();

  std::mutex m_SessionLock;  // closing the P2P session
  std::mutex m_StopLock;     // Stop and StopOtherThread
  std::mutex m_OnLineLock;   // the stop flags against going on line
  // Starting and joining the threads that screens start and the command thread stops.
  std::mutex m_OnDemandLock;

  // Last: its hooks reach the flags, threads and locks above.
  CSessionAudio m_Audio;
};
