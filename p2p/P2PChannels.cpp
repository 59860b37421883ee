#include "p2p/P2PChannels.h"

#include <algorithm>
#include <cstring>

#include "p2p/MutexAutoLock.h"
#include "p2p/P2PAlloc.h"
#include "p2p/P2PMessage.h"

namespace {

constexpr unsigned short kSendCapacity = CDataQueue::kCapacity;
constexpr unsigned int kSendPayloadBeforeReady = 768;
constexpr unsigned int kRecvPayload = 1024;
constexpr int kIntervalMax = 60;
constexpr int kIntervalGrowth = 5;  // times the step: intervals of 1, 6, 16, 31, 51, 76 passes
constexpr int kTickWrap = 60;
// A data message this far or further ahead of what the reader expects is not taken: a receive
// queue holds 128 packets, so every number it takes then fits in, ahead of a gap too.
constexpr short kReceiveWindow = CDataQueue::kCapacity;

}  // namespace

CP2PChannels::CP2PChannels() : m_received(kReceivedCapacity) {
  for (int ch = 0; ch < kChannels; ++ch) {
    m_send[ch] = std::make_unique<CDataQueue>(kSendCapacity, kSendPayloadBeforeReady);
    m_recv[ch] = std::make_unique<CDataQueue>(CDataQueue::kCapacity, kRecvPayload);
  }
}

CP2PChannels::~CP2PChannels() = default;

CP2PChannels::Wake CP2PChannels::Receive(const uint8_t* datagram, int len) {
  if (len < P2P_HEAD_SIZE) return Wake::None;
  const auto type = static_cast<uint16_t>(datagram[0] << 8 | datagram[1]);
  if (type == MSG_DRW) return RecvData(datagram, len) ? Wake::Resp : Wake::None;
  if (type == MSG_DRW_ACK) return RecvAck(datagram, len) ? Wake::Send : Wake::None;
  return Wake::None;
}

bool CP2PChannels::RecvData(const uint8_t* datagram, int len) {
  p2p_view view;
  if (p2p_decode(datagram, len, &view) != P2P_DECODE_OK || view.type != MSG_DRW) return false;
  // Refused unacknowledged, so the sender keeps it and sends it again once the reader moved on.
  const auto ahead = static_cast<short>(view.sn - m_recv[view.channel]->getNextSeq());
  if (ahead >= kReceiveWindow) return false;
  MsgPacketPtr msg(_msgPacket_get());
  if (msg == nullptr) return false;
  std::memcpy(msg->data, datagram, static_cast<size_t>(len));
  msg->len = len;
  // Full: dropped unacknowledged, the sender will resend.
  if (m_received.postMsg(msg.get()) < 0) return false;
  msg.release();  // the queue took it
  // A full list keeps its numbers.
  m_toAck[view.channel].Post(view.sn);
  CMutexAutoLock lock(&m_mutex);
  ++m_recvd;
  return true;
}

bool CP2PChannels::RecvAck(const uint8_t* datagram, int len) {
  p2p_view view;
  if (p2p_decode(datagram, len, &view) != P2P_DECODE_OK || view.type != MSG_DRW_ACK) return false;
  // Only the numbers the datagram really holds count, whatever its count field claims, and no
  // more than a datagram of the largest size can hold.
  uint16_t numbers[P2P_MAX_ACK_COUNT];
  const int count = std::min(view.listCount, P2P_MAX_ACK_COUNT);
  for (int i = 0; i < count; ++i) numbers[i] = p2p_view_ack_sn(view, i);
  m_acked[view.channel].addSN(numbers, count);
  CMutexAutoLock lock(&m_mutex);
  m_acks += count;
  return true;
}

bool CP2PChannels::TimerTick() {
  CMutexAutoLock lock(&m_mutex);
  m_ackTick = true;
  if (m_sendTick) return true;
  m_sendTick = true;
  return false;
}

bool CP2PChannels::SendPassIdle() {
  CMutexAutoLock lock(&m_mutex);
  if (m_acks != 0) return false;
  return std::all_of(std::begin(m_send), std::end(m_send),
                     [](const std::unique_ptr<CDataQueue>& q) { return q->getSize() == 0; });
}

bool CP2PChannels::RespPassIdle() {
  CMutexAutoLock lock(&m_mutex);
  return m_recvd == 0;
}

bool CP2PChannels::EncProcess() {
  unsigned arrived = 0;
  bool moved;
  {
    std::lock_guard<std::mutex> g(m_moveMutex);
    moved = retryHeld(arrived);
    moved = moveOldest(arrived) || moved;
  }
  tellArrivals(arrived);
  return moved;
}

void CP2PChannels::MoveReceived() {
  unsigned arrived = 0;
  {
    std::lock_guard<std::mutex> g(m_moveMutex);
    while (moveOldest(arrived)) {
    }
  }
  tellArrivals(arrived);
}

void CP2PChannels::tellArrivals(unsigned arrived) {
  if (!m_arrival) return;
  for (int ch = 0; ch < kChannels; ++ch)
    if (arrived & (1u << ch)) m_arrival(ch);
}

bool CP2PChannels::moveOldest(unsigned& arrived) {
  const MsgPacketPtr msg(m_received.popUp());
  if (msg == nullptr) return false;
  p2p_view view;
  if (p2p_decode(msg->data, msg->len, &view) != P2P_DECODE_OK) return true;
  data_Packet* packet = _dataPacket_get();
  if (packet == nullptr) return true;  // out of memory: lost like a datagram
  packet->sn = view.sn;
  packet->len = static_cast<uint32_t>(view.payloadLen);
  std::memcpy(packet->payload, view.payload, packet->len);
  const int posted = m_recv[view.channel]->postData(packet);
  if (posted == CDataQueue::kFull) park(view.channel, packet);
  if (posted == CDataQueue::kQueued) arrived |= 1u << view.channel;
  return true;
}

void CP2PChannels::park(int channel, data_Packet* packet) {
  // Already acknowledged, so kept; but a peer repeating numbers, or sending more than a receive
  // queue's worth ahead, must not grow the list without end.
  auto& held = m_held[channel];
  DataPacketPtr owned(packet);
  const bool repeated = std::any_of(held.begin(), held.end(),
                                    [&](const DataPacketPtr& p) { return p->sn == packet->sn; });
  if (repeated || held.size() >= CDataQueue::kCapacity) return;
  held.push_back(std::move(owned));
  // Counted before the Enc thread tries the queue again, so a reader freeing room after that try
  // sees it and wakes the thread.
  ++m_parkedCount;
}

size_t CP2PChannels::parked(int channel) {
  std::lock_guard<std::mutex> g(m_moveMutex);
  return m_held[channel].size();
}

bool CP2PChannels::retryHeld(unsigned& arrived) {
  bool moved = false;
  for (int ch = 0; ch < kChannels; ++ch) {
    auto& held = m_held[ch];
    for (auto it = held.begin(); it != held.end();) {
      const int posted = m_recv[ch]->postData(it->get());
      if (posted == CDataQueue::kFull) {
        ++it;
        continue;
      }
      it->release();  // the queue took it
      it = held.erase(it);
      --m_parkedCount;
      moved = true;
      if (posted == CDataQueue::kQueued) arrived |= 1u << ch;
    }
  }
  return moved;
}

void CP2PChannels::signalWork() {
  {
    std::lock_guard<std::mutex> g(m_workMutex);
    m_workPending = true;
  }
  m_work.notify_one();
}

void CP2PChannels::WaitForWork(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> g(m_workMutex);
  m_work.wait_for(g, limit, [this] { return m_workPending || m_workStopped; });
  m_workPending = false;
}

void CP2PChannels::StopWork() {
  {
    std::lock_guard<std::mutex> g(m_workMutex);
    m_workStopped = true;
  }
  m_work.notify_all();
}

void CP2PChannels::doSendData(const Sink& sink) {
  CMutexAutoLock lock(&m_mutex);
  int removed = 0;
  if (m_acks >= m_window) {
    if (CleanProcess(&removed) > 0) {
      m_window = m_acks < kWindowMax ? m_acks + 1 : kWindowMax;
      m_window = SendData(m_window, sink);
    }
    m_tickCount = 0;
    m_interval = 1;
    m_step = 1;
    m_acks = 0;
    m_sendTick = false;
  }
  if (!m_sendTick) return;
  if (m_acks == 0) {
    // Nothing acknowledged: resend the two oldest packets at widening intervals.
    if (m_tickCount % m_interval == 0) {
      SendData(kOldestBurst, sink);
      if (m_interval < kIntervalMax) m_interval += kIntervalGrowth * m_step++;
    }
    m_tickCount = m_tickCount >= kTickWrap ? 0 : m_tickCount + 1;
  } else {
    m_window = std::max(m_window - 1, kMinWindow);
    if (CleanProcess(&removed) > 0) {
      m_window = std::max(SendData(m_window, sink), kMinWindow);
      m_tickCount = 0;
      m_interval = 1;
      m_step = 1;
    }
    m_acks = 0;
  }
  m_sendTick = false;
}

void CP2PChannels::doRespData(const Sink& sink) {
  CMutexAutoLock lock(&m_mutex);
  const int received = m_recvd;
  if (m_recvd >= m_batch) {
    acknowledgeAll(sink);
    m_batch = m_recvd < kBatchMax ? m_recvd + 1 : kBatchMax;
    m_ackTick = false;
    m_recvd = 0;
  }
  if (!m_ackTick) return;
  if (received != 0) {
    acknowledgeAll(sink);
    m_batch = std::max(m_batch - 1, kMinBatch);
    m_recvd = 0;
  }
  m_ackTick = false;
}

void CP2PChannels::acknowledgeAll(const Sink& sink) {
  for (int ch = 0; ch < kChannels; ++ch) RespData(ch, sink);
}

int CP2PChannels::SendData(int count, const Sink& sink) {
  data_Packet packet;
  int sent = 0;
  for (int pass = 0; sent < count; ++pass) {
    int sentThisPass = 0;
    for (int ch = 0; ch < kChannels && sent < count; ++ch) {
      if (m_send[ch]->getData(pass, &packet) == nullptr) continue;
      p2p_message msg{};
      if (pack_drw(&msg, static_cast<uint8_t>(ch), &packet) < 0) continue;
      sink(msg.data, msg.len);
      ++sent;
      ++sentThisPass;
    }
    if (sentThisPass == 0) break;
  }
  return sent;
}

void CP2PChannels::RespData(int channel, const Sink& sink) {
  uint16_t numbers[CDataSN::kMaxNumbers];
  const int k = m_toAck[channel].GetBuf(numbers);
  if (k == 0) return;
  p2p_message msg{};
  if (pack_drwAck(&msg, static_cast<uint8_t>(channel), numbers, k) > 0) sink(msg.data, msg.len);
}

int CP2PChannels::CleanProcess(int* removed) {
  int left = 0;
  *removed = 0;
  for (int ch = 0; ch < kChannels; ++ch) {
    int removedHere = 0;
    left += clean_on_channel(ch, &removedHere);
    *removed += removedHere;
  }
  return left;
}

int CP2PChannels::clean_on_channel(int channel, int* removed) {
  uint16_t numbers[CDataSN::kMaxNumbers];
  *removed = m_acked[channel].GetBuf(numbers);
  return m_send[channel]->cleanDatas(numbers, removed);
}

void CP2PChannels::setSesstionDataQueue(unsigned int size) {
  for (auto& queue : m_send) queue->setPktMaxSize(size);
}

int CP2PChannels::WriteData(int channel, const char* buf, int n) {
  if (!validChannel(channel)) return PPPP_ERR_NO_CHANNEL;
  const bool wasEmpty = m_send[channel]->getSize() == 0;
  const int taken = m_send[channel]->writeData(buf, n);
  // The resend pacing widened while nothing was queued; fresh data after a quiet spell must not
  // wait for it.
  if (wasEmpty && taken > 0) restartPacing();
  return taken;
}

void CP2PChannels::restartPacing() {
  CMutexAutoLock lock(&m_mutex);
  m_tickCount = 0;
  m_interval = 1;
  m_step = 1;
}

int CP2PChannels::ReadData(int channel, char* buf, int n, unsigned short* nextSeq) {
  if (!validChannel(channel)) return PPPP_ERR_NO_CHANNEL;
  const int missing = m_recv[channel]->readData(buf, n, nextSeq);
  if (m_parkedCount > 0) signalWork();  // the room freed may take a parked packet
  return missing;
}

int CP2PChannels::GetChnlBuffer(int channel, unsigned int* writeSize, unsigned int* readSize) {
  if (!validChannel(channel)) return PPPP_ERR_NO_CHANNEL;
  if (writeSize != nullptr) *writeSize = m_send[channel]->getSize();
  if (readSize != nullptr) *readSize = m_recv[channel]->getRealSize();
  return 0;
}

void CP2PChannels::setFarGapPause(void (*pause)()) {
  for (auto& queue : m_recv) queue->setFarGapPause(pause);
}
