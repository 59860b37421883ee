#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "p2p/DataQueue.h"
#include "p2p/DataSN.h"
#include "p2p/MsgQueue.h"
#include "p2p/P2PAlloc.h"

// The eight reliable channels of one session: their send and receive queues, the acknowledgement
// lists, the received-message queue and the window, batch and retransmission counters. It makes no
// system calls: the session's threads hand it datagrams and timer ticks and give it a sink for the
// datagrams it sends, so a test can drive the very same code over a simulated link.
//
// Locking: the counters' lock is taken inside every entry point and may be held while a queue's own
// lock is taken, never the reverse. Callers must not hold it. Entry points that send are meant for
// a connected session only; the caller checks the status.
class CP2PChannels {
 public:
  static constexpr int kChannels = 8;
  static constexpr int kReceivedCapacity = 128;
  // The oldest unacknowledged packets sent at once after a write on a prompt channel, and again on
  // a paced resend.
  static constexpr int kOldestBurst = 2;
  // Writes on channels 0 and 1 go out at once rather than at the next Send pass.
  static constexpr int kLastPromptChannel = 1;
  static bool sendsAtOnce(int channel) { return channel <= kLastPromptChannel; }
  // Sends one datagram to the remote address.
  using Sink = std::function<void(const uint8_t* data, int len)>;

  CP2PChannels();
  ~CP2PChannels();
  CP2PChannels(const CP2PChannels&) = delete;
  CP2PChannels& operator=(const CP2PChannels&) = delete;

  // Recv thread, connected session, with the whole datagram. A data message (0xF1D0): true when
  // it was taken (a Resp pass is due); false when malformed or when the received-message queue
  // was full, which leaves it unacknowledged for the sender to resend.
  bool RecvData(const uint8_t* datagram, int len);
  // A data acknowledgement (0xF1D1): true when it was taken (a Send pass is due).
  bool RecvAck(const uint8_t* datagram, int len);
  enum class Wake { None, Resp, Send };
  // Either of the two above, by the datagram's type; says which pass is due.
  Wake Receive(const uint8_t* datagram, int len);
  // Timer thread, each tick of a connected session. Returns true when the Send thread should wake;
  // the Resp thread is to be woken on every tick.
  bool TimerTick();
  // True when the Send or Resp pass due now would send nothing and only move the counters: the
  // timer may then run it itself rather than wake a thread for it.
  bool SendPassIdle();
  bool RespPassIdle();
  // Enc thread: moves the oldest received message into its receive queue. Returns false when
  // there was nothing to move.
  bool EncProcess();
  // Recv thread, after a batch of datagrams: moves every received message into its receive queue
  // itself and tells each channel that got packets once, so a batch wakes only its readers.
  void MoveReceived();
  // Enc thread, once EncProcess found nothing: waits until a reader frees room that a parked
  // packet waits for, or StopWork; at most `limit`.
  void WaitForWork(std::chrono::milliseconds limit);
  // Ends every present and later WaitForWork at once.
  void StopWork();
  // Told the channel after packets joined its receive queue: by the Enc thread for each packet,
  // by MoveReceived once a batch.
  void setArrival(std::function<void(int channel)> arrival) { m_arrival = std::move(arrival); }

  // Send thread pass, once per wake-up.
  void doSendData(const Sink& sink);
  // Resp thread pass, once per wake-up.
  void doRespData(const Sink& sink);
  // Sends up to count queued packets, the p-th of every channel in pass p; returns how many.
  int SendData(int count, const Sink& sink);
  // Sends one acknowledgement listing the channel's received numbers, if it has any.
  void RespData(int channel, const Sink& sink);
  // Drops acknowledged packets from every send queue; returns the packets still queued.
  int CleanProcess(int* removed);
  int clean_on_channel(int channel, int* removed);
  // Maximum payload of the eight send queues, once the path is known.
  void setSesstionDataQueue(unsigned int size);

  // API side. Channels above 7 give PPPP_ERR_NO_CHANNEL.
  int WriteData(int channel, const char* buf, int n);
  int ReadData(int channel, char* buf, int n, unsigned short* nextSeq);
  int GetChnlBuffer(int channel, unsigned int* writeSize, unsigned int* readSize);

  // Packets a full receive queue refused, kept for the Enc thread's later turns.
  size_t parked(int channel);

  // Replaces the one-second pause of a read that finds a far gap (tests run without real time).
  void setFarGapPause(void (*pause)());

 private:
  static bool validChannel(int channel) { return channel >= 0 && channel < kChannels; }
  void acknowledgeAll(const Sink& sink);
  void park(int channel, data_Packet* packet);
  // Both under m_moveMutex; add the channels that got a packet to `arrived`.
  bool moveOldest(unsigned& arrived);
  bool retryHeld(unsigned& arrived);
  void tellArrivals(unsigned arrived);
  void restartPacing();
  void signalWork();

  std::unique_ptr<CDataQueue> m_send[kChannels];
  std::unique_ptr<CDataQueue> m_recv[kChannels];
  CDataSN m_acked[kChannels];  // numbers the peer acknowledged, not yet dropped
  CDataSN m_toAck[kChannels];  // numbers received, not yet acknowledged
  CMsgQueue m_received;        // data messages not yet moved into their receive queue
  std::mutex m_moveMutex;      // moving messages and parked packets into the receive queues
  // Packets a full receive queue refused, retried on every move.
  std::deque<DataPacketPtr> m_held[kChannels];
  std::atomic<int> m_parkedCount{0};  // all channels' parked packets, read by readers

  std::mutex m_workMutex;  // the two flags below
  std::condition_variable m_work;
  bool m_workPending = false;
  bool m_workStopped = false;
  std::function<void(int channel)> m_arrival;

  static constexpr int kWindowMax = 30;
  static constexpr int kBatchMax = 30;
  static constexpr int kMinWindow = 2;
  static constexpr int kMinBatch = 2;

  std::mutex m_mutex;         // the counters below
  int m_window = kWindowMax;  // W
  int m_acks = 0;             // A: acknowledged since the last pass
  int m_batch = kMinBatch;    // B
  int m_recvd = 0;            // R: received since the last acknowledgement
  bool m_sendTick = false;
  bool m_ackTick = false;
  int m_tickCount = 0;  // T
  int m_interval = 1;   // I
  int m_step = 1;       // S
};
