#include "p2p/P2PChannels.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned short kSendCapacity = CDataQueue::kCapacity;
constexpr unsigned int kSendPayloadBeforeReady = 768;
constexpr unsigned int kRecvPayload = 1024;
constexpr int kMaxDatagram = 1440;
constexpr int kDataHead = 8;  // message head, 0xD1, channel, sequence number
constexpr int kWindowMax = 30;
constexpr int kBatchMax = 30;
constexpr int kMinWindow = 2;
constexpr int kMinBatch = 2;
constexpr int kIntervalMax = 60;
constexpr int kTickWrap = 60;
// Refused packets kept per channel before the Enc thread stops taking new messages.
constexpr size_t kHeldMax = 128;

// TODO(codec): replaced by the shared message builders.
int packData(unsigned char* out, int channel, const data_Packet& p) {
  const int body = static_cast<int>(p.len) + 4;
  out[0] = 0xF1;
  out[1] = 0xD0;
  out[2] = static_cast<unsigned char>(body >> 8);
  out[3] = static_cast<unsigned char>(body);
  out[4] = 0xD1;
  out[5] = static_cast<unsigned char>(channel);
  out[6] = static_cast<unsigned char>(p.seq >> 8);
  out[7] = static_cast<unsigned char>(p.seq);
  std::memcpy(out + kDataHead, p.payload, p.len);
  return kDataHead + static_cast<int>(p.len);
}

int packAck(unsigned char* out, int channel, const unsigned char* numbers, int k) {
  const int body = 2 * k + 4;
  out[0] = 0xF1;
  out[1] = 0xD1;
  out[2] = static_cast<unsigned char>(body >> 8);
  out[3] = static_cast<unsigned char>(body);
  out[4] = 0xD1;
  out[5] = static_cast<unsigned char>(channel);
  out[6] = static_cast<unsigned char>(k >> 8);
  out[7] = static_cast<unsigned char>(k);
  std::memcpy(out + 8, numbers, static_cast<size_t>(2 * k));
  return 8 + 2 * k;
}

}  // namespace

CP2PChannels::CP2PChannels() {
  for (int ch = 0; ch < kChannels; ++ch) {
    m_send[ch] = std::make_unique<CDataQueue>(kSendCapacity, kSendPayloadBeforeReady);
    m_recv[ch] = std::make_unique<CDataQueue>(CDataQueue::kCapacity, kRecvPayload);
  }
}

CP2PChannels::~CP2PChannels() {
  for (auto& [channel, packet] : m_received) delete packet;
  for (auto& held : m_held) {
    for (data_Packet* packet : held) delete packet;
  }
}

bool CP2PChannels::RecvData(const unsigned char* datagram, int len) {
  if (len < kDataHead || len > kMaxDatagram || datagram[5] >= kChannels) return false;
  const int channel = datagram[5];
  const auto seq = static_cast<unsigned short>(datagram[6] << 8 | datagram[7]);
  auto* packet = new data_Packet{};
  packet->seq = seq;
  packet->len = static_cast<unsigned>(len - kDataHead);
  std::memcpy(packet->payload, datagram + kDataHead, packet->len);
  {
    std::lock_guard lock(m_receivedMutex);
    if (m_received.size() >= kReceivedCapacity) {
      delete packet;
      return false;
    }
    m_received.emplace_back(channel, packet);
  }
  m_toAck[channel].Post(seq);  // a full list keeps its numbers
  std::lock_guard lock(m_mutex);
  ++m_recvd;
  return true;
}

bool CP2PChannels::RecvAck(const unsigned char* datagram, int len) {
  if (len < 8 || datagram[5] >= kChannels) return false;
  const int channel = datagram[5];
  // Only the numbers the datagram really holds count, whatever the count field claims.
  const int k = std::min(datagram[6] << 8 | datagram[7], (len - 8) / 2);
  m_acked[channel].addSN(datagram + 8, k);
  std::lock_guard lock(m_mutex);
  m_acks += k;
  return true;
}

bool CP2PChannels::TimerTick() {
  std::lock_guard lock(m_mutex);
  m_ackTick = true;
  if (m_sendTick) return true;
  m_sendTick = true;
  return false;
}

bool CP2PChannels::EncProcess() {
  bool moved = retryHeld();
  for (const auto& held : m_held) {
    if (held.size() >= kHeldMax) return moved;
  }
  std::pair<int, data_Packet*> next;
  {
    std::lock_guard lock(m_receivedMutex);
    if (m_received.empty()) return moved;
    next = m_received.front();
    m_received.pop_front();
  }
  auto [channel, packet] = next;
  if (m_recv[channel]->postData(packet) == -1) m_held[channel].push_back(packet);
  return true;
}

bool CP2PChannels::retryHeld() {
  bool moved = false;
  for (int ch = 0; ch < kChannels; ++ch) {
    auto& held = m_held[ch];
    while (!held.empty() && m_recv[ch]->postData(held.front()) != -1) {
      held.pop_front();
      moved = true;
    }
  }
  return moved;
}

void CP2PChannels::doSendData(const Sink& sink) {
  std::lock_guard lock(m_mutex);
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
      SendData(2, sink);
      if (m_interval < kIntervalMax) m_interval += 5 * m_step++;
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
  std::lock_guard lock(m_mutex);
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
  unsigned char datagram[kMaxDatagram];
  int sent = 0;
  for (int pass = 0; sent < count; ++pass) {
    int sentThisPass = 0;
    for (int ch = 0; ch < kChannels && sent < count; ++ch) {
      if (m_send[ch]->getData(pass, &packet) == nullptr) continue;
      sink(datagram, packData(datagram, ch, packet));
      ++sent;
      ++sentThisPass;
    }
    if (sentThisPass == 0) break;
  }
  return sent;
}

void CP2PChannels::RespData(int channel, const Sink& sink) {
  unsigned char numbers[CDataSN::kCapacity];
  const int k = m_toAck[channel].GetBuf(numbers);
  if (k == 0) return;
  unsigned char datagram[8 + CDataSN::kCapacity];
  sink(datagram, packAck(datagram, channel, numbers, k));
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
  unsigned char numbers[CDataSN::kCapacity];
  *removed = m_acked[channel].GetBuf(numbers);
  return m_send[channel]->cleanDatas(numbers, removed);
}

void CP2PChannels::setSesstionDataQueue(unsigned int size) {
  for (auto& queue : m_send) queue->setPktMaxSize(size);
}

int CP2PChannels::WriteData(int channel, const char* buf, int n) {
  if (!validChannel(channel)) return -14;
  return m_send[channel]->writeData(buf, n);
}

int CP2PChannels::ReadData(int channel, char* buf, int n, unsigned short* nextSeq) {
  if (!validChannel(channel)) return -14;
  return m_recv[channel]->readData(buf, n, nextSeq);
}

int CP2PChannels::GetChnlBuffer(int channel, unsigned int* writeSize, unsigned int* readSize) {
  if (!validChannel(channel)) return -14;
  if (writeSize != nullptr) *writeSize = m_send[channel]->getSize();
  if (readSize != nullptr) *readSize = m_recv[channel]->getRealSize();
  return 0;
}

void CP2PChannels::setFarGapPause(void (*pause)()) {
  for (auto& queue : m_recv) queue->setFarGapPause(pause);
}
