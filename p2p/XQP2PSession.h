// One P2P session: its UDP socket, its five threads (Recv, Timer, Enc, Resp, Send) and its eight
// reliable channels. The protocol decisions live in CSessionEngine; this class does the I/O and
// the threading around it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "p2p/P2PChannels.h"
#include "p2p/SessionEngine.h"
#include "p2p/WakeSignal.h"

class CNetInfo;

// Asks whether another connected session (another socket) already uses a remote address:
// *result PEER_ADDR_IN_USE if so, PEER_ADDR_UNUSED if not. Returns 1.
using CheckExistedSessionFn = int (*)(sockaddr_in* remote, int socket, int* result);

class CXQP2PSession {
 public:
  // `arrival` is told the channel when packets joined one of its receive queues.
  CXQP2PSession(char mode, const char* did, unsigned udpPort, int deadline, unsigned short version,
                unsigned serverCount, const sockaddr_in* servers, CNetInfo* netInfo,
                CheckExistedSessionFn checkExisted, std::function<void(int channel)> arrival = {});
  ~CXQP2PSession();
  CXQP2PSession(const CXQP2PSession&) = delete;
  CXQP2PSession& operator=(const CXQP2PSession&) = delete;

  int GetStatus();
  int GetSessionExtInfo(PPPP_extSession* out);
  // A non-zero status unchanged; 0 with `out` filled once connected.
  int GetSessionInfo(PPPP_Session* out);
  int LanSearch();
  int ReadData(unsigned char channel, char* buf, int n, unsigned short* nextSeq);
  // Queues what fits now; returns the bytes taken or a non-zero status / PPPP_ERR_NO_CHANNEL.
  int WriteData(unsigned char channel, const char* buf, int n);
  int GetChnlBuffer(unsigned char channel, unsigned* writeSize, unsigned* readSize);
  // Sends up to `count` of the oldest unacknowledged packets at once.
  int SendData(int count);

 private:
  void RecvProcess();
  void TimerProcess();
  void EncProcess();
  void RespProcess();
  void SendProcess();
  void StartAllThread();
  void StopAllThread();
  // Takes what the socket holds, up to a batch, and hands it on.
  void receiveBatch();
  void handleDatagram(const uint8_t* data, int len, const sockaddr_in& from);
  void sendDatagram(const uint8_t* data, int len, const sockaddr_in& to);
  std::vector<CSessionEngine::Outgoing> takeOutgoing();
  // Sends what the engine queued, outside the session lock.
  void sendAll(const std::vector<CSessionEngine::Outgoing>& out, unsigned pauseUsec = 0);
  // Where channel datagrams go: the remote address as it stands now.
  CP2PChannels::Sink remoteSink();
  // Sleeps up to `usec` unless the session is being destroyed; false once it is.
  bool pause(unsigned usec);

  CheckExistedSessionFn m_checkExisted;
  std::atomic<int> m_runRecv{0}, m_runSend{0}, m_runEnc{0}, m_runTimer{0}, m_runResp{0};
  int m_socket = -1;
  int m_wake = -1;  // an eventfd that ends the Recv thread's wait at once on destruction
  // Guards the engine: its state, record and outbox. Never held while sending; the channels
  // lock themselves.
  std::mutex m_mutex;
  std::unique_ptr<CSessionEngine> m_engine;
  CP2PChannels m_channels;
  std::thread m_recv, m_send, m_enc, m_timer, m_resp;
  CWakeSignal m_respWake, m_sendWake;
  std::mutex m_stopMutex;
  std::condition_variable m_stopCv;
  bool m_stopping = false;
  int m_recvRetries = 0;
};
