/*
 * Runs one peer session over a UDP socket, feeding datagrams and time to the engine and carrying
 * out what it decides. The Recv thread starts the engine, passes it what arrives and hands channel
 * data to m_channels. The Timer thread paces heartbeats and the channels' passes, running idle
 * ones itself and waking Send or Resp for the others. The engine's outbox is emptied under m_mutex
 * and sent after the lock is released. Reads and writes reach the channels only while the status
 * is PPPP_OK.
 */
#include "p2p/XQP2PSession.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "p2p/NetInfo.h"
#include "p2p/P2PUtils.h"
#include "p2p/SessionQueue.h"

namespace {

constexpr std::chrono::milliseconds kEncWaitLimit{1000};
constexpr int kRecvBatch = 16;
// The Recv thread's wait for a datagram: one idle second when none comes.
constexpr int kIdleSecondMs = 1000;
// After a datagram, so that a burst gathers and the next batch takes it whole.
constexpr long kBurstGatherUsec = 100;

}  // namespace

CXQP2PSession::CXQP2PSession(char mode, const char* did, unsigned udpPort, int deadline,
                             unsigned short version, unsigned serverCount,
                             const sockaddr_in* servers, CNetInfo* netInfo,
                             CheckExistedSessionFn checkExisted,
                             std::function<void(int channel)> arrival)
    : m_checkExisted(checkExisted) {
  m_channels.setArrival(std::move(arrival));
  PPPP_extSession rec{};
  PPPP_NetInfo net{};
  if (netInfo) netInfo->getNetInf(&net);

  // A copy, since the socket helper takes it by address; the local address below is built from the
  // value it holds afterwards.
  unsigned port = udpPort;
  m_socket = _Utils_GetSocket(&port, SO_BROADCAST);
  m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  rec.status = PPPP_CONNECTING;
  snprintf(rec.info.did, sizeof rec.info.did, "%s", did);
  _Utils_str2did(did, &rec.devId);
  rec.info.mode = static_cast<uint8_t>(mode);
  rec.version = version;
  rec.natType = net.natType;
  _Utils_createMagic(rec.magic);
  rec.info.connectionKind = PPPP_CONNECTION_NONE;
  rec.info.socket = m_socket;
  _Utils_getRlanAddr(m_socket, static_cast<unsigned short>(port), &rec.info.localAddr);
  gettimeofday(&rec.created, nullptr);
  // A longer list is cut to P2P_MAX_SERVERS; `servers` must hold at least as many entries as are
  // copied.
  rec.svrNmb = std::min<unsigned>(serverCount, P2P_MAX_SERVERS);
  for (unsigned i = 0; i < rec.svrNmb; ++i) rec.svrAddr[i] = servers[i];
  rec.deadline = deadline;
  rec.tick = CSessionEngine::kStartTickUsec;

  // The engine is called with m_mutex held, so a check made during such a call must not ask this
  // session for its status: the mutex isn't recursive.
  m_engine = std::make_unique<CSessionEngine>(rec, [this](const sockaddr_in& from) {
    if (!m_checkExisted) return false;
    sockaddr_in a = from;
    // Starts as PEER_ADDR_UNUSED, so a callback that leaves it alone doesn't block the address.
    int result = -1;
    m_checkExisted(&a, m_socket, &result);
    return result == PEER_ADDR_IN_USE;
  });
  // Comes last because the threads use the engine, the socket and the eventfd as soon as they run.
  StartAllThread();
}

CXQP2PSession::~CXQP2PSession() {
  // The threads must be joined before anything below: they still use the engine and both
  // descriptors until then.
  StopAllThread();
  m_engine.reset();
  _Utils_CloseSocket(m_socket);
  if (m_wake >= 0) close(m_wake);
}

void CXQP2PSession::StartAllThread() {
  m_runRecv = m_runSend = m_runEnc = m_runResp = m_runTimer = 1;
  m_recv = std::thread([this] { RecvProcess(); });
  m_send = std::thread([this] { SendProcess(); });
  m_enc = std::thread([this] { EncProcess(); });
  m_resp = std::thread([this] { RespProcess(); });
  m_timer = std::thread([this] { TimerProcess(); });
}

void CXQP2PSession::StopAllThread() {
  {
    // Setting the flag under the lock keeps the notify from falling between pause's check of it
    // and its sleep, where it would be missed.
    std::lock_guard<std::mutex> g(m_stopMutex);
    m_stopping = true;
  }
  m_stopCv.notify_all();
  uint64_t one = 1;
  m_runRecv = 0;
  // The flag is cleared before the write, so the woken thread sees it. Nothing reads the eventfd,
  // so it stays readable and a later poll returns at once too.
  if (m_wake >= 0) (void)!write(m_wake, &one, sizeof one);
  if (m_recv.joinable()) m_recv.join();
  m_runSend = 0;
  // Clearing the flag doesn't wake a thread blocked in Wait; the post does, and the loop then sees
  // the zero. Resp is ended the same way.
  m_sendWake.Post();
  if (m_send.joinable()) m_send.join();
  m_runEnc = 0;
  m_channels.StopWork();
  if (m_enc.joinable()) m_enc.join();
  m_runTimer = 0;
  if (m_timer.joinable()) m_timer.join();
  m_runResp = 0;
  m_respWake.Post();
  if (m_resp.joinable()) m_resp.join();
}

bool CXQP2PSession::pause(unsigned usec) {
  std::unique_lock<std::mutex> g(m_stopMutex);
  // wait_for gives the predicate's value, so a spurious wake-up doesn't cut the sleep short, and a
  // pause begun after the stop returns false at once.
  return !m_stopCv.wait_for(g, std::chrono::microseconds(usec), [this] { return m_stopping; });
}

void CXQP2PSession::sendDatagram(const uint8_t* data, int len, const sockaddr_in& to) {
  _Utils_SendUdpPkt(data, len, m_socket, to);
}

std::vector<CSessionEngine::Outgoing> CXQP2PSession::takeOutgoing() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_engine->takeOutgoing();
}

void CXQP2PSession::sendAll(const std::vector<CSessionEngine::Outgoing>& out, unsigned pauseUsec) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (i > 0 && pauseUsec > 0) {
      // Pauses fall only between datagrams: three datagrams take two pauses. 500 microseconds
      // become 500000 ns; pauseUsec must stay below 1000000, as nanosleep refuses a nanosecond
      // field of a whole second.
      timespec p{0, static_cast<long>(pauseUsec) * 1000};
      nanosleep(&p, nullptr);
    }
    sendDatagram(out[i].bytes.data(), static_cast<int>(out[i].bytes.size()), out[i].to);
  }
}

int CXQP2PSession::GetStatus() {
  std::lock_guard<std::mutex> g(m_mutex);
  return m_engine->status();
}

int CXQP2PSession::GetSessionExtInfo(PPPP_extSession* out) {
  std::lock_guard<std::mutex> g(m_mutex);
  *out = m_engine->record();
  return 1;
}

int CXQP2PSession::GetSessionInfo(PPPP_Session* out) {
  std::lock_guard<std::mutex> g(m_mutex);
  const PPPP_extSession& rec = m_engine->record();
  // `out` is left untouched unless the session is connected.
  if (rec.status != PPPP_OK) return rec.status;
  *out = rec.info;
  timeval now;
  gettimeofday(&now, nullptr);
  // Counts from the construction of the session, not from when it connected, and by whole-second
  // fields: created at 100.9 and asked at 103.1 gives 3.
  out->connectTime = static_cast<uint32_t>(now.tv_sec - rec.created.tv_sec);
  return 0;
}

int CXQP2PSession::LanSearch() {
  std::vector<CSessionEngine::Outgoing> out;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_engine->lanSearch();
    // Taken under the same lock as the search, so no other thread can carry these off and send
    // them without the pauses.
    out = m_engine->takeOutgoing();
  }
  sendAll(out, P2P_LAN_SEARCH_PAUSE_USEC);
  return 0;
}

CP2PChannels::Sink CXQP2PSession::remoteSink() {
  sockaddr_in remote;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    remote = m_engine->record().info.remoteAddr;
  }
  // Holds the address by value, so a sink keeps its target if the record changes later; each pass
  // asks for a new one. It also holds `this` and must not outlive the session.
  return [this, remote](const unsigned char* d, int n) { sendDatagram(d, n, remote); };
}

void CXQP2PSession::receiveBatch() {
  uint8_t data[kRecvBatch][P2P_MAX_DATAGRAM];
  sockaddr_in from[kRecvBatch];
  iovec iov[kRecvBatch];
  mmsghdr msgs[kRecvBatch];
  for (int i = 0; i < kRecvBatch; ++i) {
    iov[i] = {data[i], sizeof data[i]};
    msgs[i] = {};
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  int n;
  for (;;) {
    // Returns with what is already there, up to 16 datagrams; a larger burst is finished by later
    // rounds of RecvProcess.
    n = recvmmsg(m_socket, msgs, kRecvBatch, MSG_DONTWAIT, nullptr);
    if (n >= 0) break;
    if (!_Utils_TransientRecvError(errno) || m_recvRetries >= P2P_RECV_RETRIES) return;
    ++m_recvRetries;
  }
  for (int i = 0; i < n; ++i) {
    // Datagrams shorter than a packet head are dropped here, before the engine or the channels
    // look at them.
    if (msgs[i].msg_len >= P2P_HEAD_SIZE)
      handleDatagram(data[i], static_cast<int>(msgs[i].msg_len), from[i]);
  }
  // Runs once for the whole batch rather than per datagram; a failed receive returns before it.
  m_channels.MoveReceived();
}

void CXQP2PSession::handleDatagram(const uint8_t* data, int n, const sockaddr_in& from) {
  CSessionEngine::Verdict verdict;
  std::vector<CSessionEngine::Outgoing> out;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_engine->datagramArrived();
    verdict = m_engine->handle(data, n, from);
    // Done before m_mutex is released, so a thread that learns of the new status through GetStatus
    // finds the channels already set up with their payload size.
    if (verdict == CSessionEngine::Verdict::BecameReady)
      m_channels.setSesstionDataQueue(m_engine->payloadSize());
    out = m_engine->takeOutgoing();
  }
  sendAll(out);
  if (verdict != CSessionEngine::Verdict::ChannelData) return;
  // The pass the datagram calls for runs here at once: an acknowledgement leaves as soon as the
  // batch is reached, and no thread is woken for it.
  switch (m_channels.Receive(data, n)) {
    case CP2PChannels::Wake::Resp:
      m_channels.doRespData(remoteSink());
      break;
    case CP2PChannels::Wake::Send:
      m_channels.doSendData(remoteSink());
      break;
    case CP2PChannels::Wake::None:
      break;
  }
}

void CXQP2PSession::RecvProcess() {
  {
    std::lock_guard<std::mutex> g(m_mutex);
    m_engine->start();
  }
  sendAll(takeOutgoing());
  while (m_runRecv) {
    // If the eventfd couldn't be made, poll ignores its negative descriptor, and destruction waits
    // for the timeout instead, up to a second.
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    int ready = poll(fds, 2, kIdleSecondMs);
    if (ready < 0 || !m_runRecv) continue;
    // A pending socket error is taken by a receive too, or the wait would return at once forever.
    if (fds[0].revents) {
      receiveBatch();
      timespec pauseAfter{0, kBurstGatherUsec * 1000};
      nanosleep(&pauseAfter, nullptr);
      continue;
    }
    // Only the eventfd was ready. Just a real timeout, with ready 0, may count as an idle second.
    if (ready > 0) continue;
    bool goOn;
    {
      std::lock_guard<std::mutex> g(m_mutex);
      goOn = m_engine->idleSecond();
    }
    // Sent before the loop can end, so what the engine queued in its last idle second still
    // leaves.
    sendAll(takeOutgoing());
    if (!goOn) break;
  }
}

void CXQP2PSession::TimerProcess() {
  unsigned ticks = 0;
  while (m_runTimer) {
    unsigned tick;
    {
      std::lock_guard<std::mutex> g(m_mutex);
      // Read anew each round, so a tick changed in the engine's record takes effect at the next
      // pause.
      tick = m_engine->record().tick;
    }
    // Once the session is being destroyed the pause no longer waits: ticking on would run the
    // heartbeat out at once and send the peer alives and a close.
    if (!pause(tick) || !m_runTimer) break;
    std::vector<CSessionEngine::Outgoing> out;
    {
      std::lock_guard<std::mutex> g(m_mutex);
      // Until the session is connected, rounds neither count towards the heartbeat nor run channel
      // passes.
      if (m_engine->status() != PPPP_OK) continue;
      // Checked before the count goes up: with a limit of 10, the first heartbeat would come in
      // the 11th connected round, then one every 10 rounds.
      if (ticks >= CSessionEngine::kTicksPerHeartbeat) {
        m_engine->heartbeatTick();
        ticks = 0;
      }
      out = m_engine->takeOutgoing();
    }
    sendAll(out);
    ++ticks;
    // An idle session's passes are run here: waking two threads every tick for nothing was most
    // of what an idle camera cost.
    if (m_channels.TimerTick()) {
      if (m_channels.SendPassIdle())
        m_channels.doSendData(remoteSink());
      else
        m_sendWake.Post();
    }
    if (m_channels.RespPassIdle())
      m_channels.doRespData(remoteSink());
    else
      m_respWake.Post();
  }
}

void CXQP2PSession::EncProcess() {
  while (m_runEnc) {
    // Drain what is there, then wait for more: polling would wake an idle session thousands of
    // times a second. The bound only keeps a missed signal from stalling a channel for good.
    if (!m_channels.EncProcess()) m_channels.WaitForWork(kEncWaitLimit);
  }
}

void CXQP2PSession::RespProcess() {
  while (m_runResp) {
    m_respWake.Wait();
    // Checked again after the wait, because the post that woke the thread may be the one from
    // StopAllThread.
    if (!m_runResp) break;
    if (GetStatus() == PPPP_OK) m_channels.doRespData(remoteSink());
  }
}

void CXQP2PSession::SendProcess() {
  while (m_runSend) {
    m_sendWake.Wait();
    if (!m_runSend) break;
    // A wake-up that comes while the session isn't connected is used up without a pass.
    if (GetStatus() == PPPP_OK) m_channels.doSendData(remoteSink());
  }
}

int CXQP2PSession::ReadData(unsigned char channel, char* buf, int n, unsigned short* nextSeq) {
  // The lock is released before the channel call, so the status may change in between; the
  // channels rely on their own locks.
  int status = GetStatus();
  if (status != PPPP_OK) return status;
  return m_channels.ReadData(channel, buf, n, nextSeq);
}

int CXQP2PSession::WriteData(unsigned char channel, const char* buf, int n) {
  int status = GetStatus();
  if (status != PPPP_OK) return status;
  return m_channels.WriteData(channel, buf, n);
}

int CXQP2PSession::GetChnlBuffer(unsigned char channel, unsigned* writeSize, unsigned* readSize) {
  int status = GetStatus();
  if (status != PPPP_OK) return status;
  return m_channels.GetChnlBuffer(channel, writeSize, readSize);
}

int CXQP2PSession::SendData(int count) {
  // Unlike the calls above, gives 0 rather than the status when not connected.
  if (GetStatus() != PPPP_OK) return 0;
  return m_channels.SendData(count, remoteSink());
}
