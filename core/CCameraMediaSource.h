#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/CCircleBuf.h"
#include "core/LiveStreamReader.h"
#include "core/NotifyMessageProtocol.h"
#include "core/PPPPObjectProtocol.h"

// The live video of a camera reached by address: one TCP connection to its HTTP port, the
// live-stream request, then frames behind AV_HEAD heads (no HTTP reply header) read into the
// owner's ring by a receive thread and decoded by a play thread. Connection trouble is reported
// once through NotifyMessageProtocol and ends the receive thread; nothing is retried here: the
// owner builds a new source (and ring) to reconnect.
class CCameraMediaSource {
 public:
  static constexpr int kRequestSize = 1024;
  static constexpr int kIoTimeoutSeconds = 10;

  // Copies what it is given (host up to 127 bytes, user and password up to 63); touches no network.
  CCameraMediaSource(const char* host, int port, tag_ENUM_VIDEO_MODE mode, const char* user,
                     const char* pwd, CCircleBuf* ring);
  ~CCameraMediaSource();
  CCameraMediaSource(const CCameraMediaSource&) = delete;
  CCameraMediaSource& operator=(const CCameraMediaSource&) = delete;

  // Both receivers are set by the owner before Start and are not owned.
  void SetMessageReceiver(NotifyMessageProtocol* receiver) { m_pMessageReceiver = receiver; }
  void SetFrameReceiver(PPPPObjectProtocol* receiver) { m_pFrameReceiver = receiver; }

  int Start();
  // Clears both run flags, wakes a blocked receive, joins both threads; safe to call twice.
  int Stop();

  // What became of this source's frames; shared, as the screen keeps reading them.
  const std::shared_ptr<FrameCounts>& Counts() const { return m_Reader.counts(); }

  void MessageNotify(int code);
  // The request into buffer, NUL-terminated; its length, or 0 when it does not fit.
  int GetRequestText(char* buffer, int size) const;

 private:
  void RecvAVProcess();
  void PlayProcess();
  // Resolves, connects and sends the request; false after its message was sent.
  bool Connect();
  void CloseSocket();

  // The owner clears them while the threads still run, before it destroys the source.
  std::atomic<NotifyMessageProtocol*> m_pMessageReceiver{nullptr};
  std::atomic<PPPPObjectProtocol*> m_pFrameReceiver{nullptr};
  CCircleBuf* m_pRing;
  std::thread m_RecvThread;
  int m_Socket = -1;
  char m_szHost[128] = {};
  int m_nPort;
  char m_szUser[64] = {};
  char m_szPwd[64] = {};
  std::atomic<bool> m_bRecvRunning{false};
  std::atomic<int> m_bPlayRunning{0};
  std::thread m_PlayThread;
  std::mutex m_Lock;        // guards the raw-frame callback
  std::mutex m_SocketLock;  // the socket is closed once, by whichever side ends first
  LiveStreamReader m_Reader;
};
