#include "p2p/DataQueue.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "p2p/MutexAutoLock.h"
#include "p2p/P2PAlloc.h"

namespace {

// A first packet this far ahead of the expected number is not a gap the reader waits on.
constexpr short kFarGap = 129;

void pauseOneSecond() { std::this_thread::sleep_for(std::chrono::seconds(1)); }

}  // namespace

CDataQueue::CDataQueue(unsigned short capacity, unsigned int maxPayload)
    : m_capacity(capacity), m_maxPayload(maxPayload), m_farGapPause(pauseOneSecond) {}

CDataQueue::~CDataQueue() { release(); }

int CDataQueue::writeData(const char* buf, int n) {
  CMutexAutoLock lock(&m_mutex);
  int taken = 0;
  while (m_count < m_capacity && taken < n) {
    data_Packet* p = _dataPacket_get();
    if (p == nullptr) break;  // out of memory: the caller learns how much was taken
    p->len = std::min<unsigned>(m_maxPayload, static_cast<unsigned>(n - taken));
    std::memcpy(p->payload, buf + taken, p->len);
    p->sn = m_nextSeq++;
    append(p);
    taken += static_cast<int>(p->len);
  }
  return taken;
}

short CDataQueue::ahead(unsigned short s, unsigned short e) { return static_cast<short>(s - e); }

bool CDataQueue::precedes(unsigned short q, unsigned short s) { return ahead(s, q) > 0; }

int CDataQueue::postData(data_Packet* packet) {
  CMutexAutoLock lock(&m_mutex);
  const unsigned short s = packet->sn;
  const unsigned short e = m_nextSeq;
  // Told apart by the signed distance, as every number a receive queue holds lies within 128 of
  // the expected one: a late repeat of 65535 when 0 is expected is old, not 65535 ahead.
  if (ahead(s, e) < 0) {
    _dataPacket_free(packet);
    return kAlreadyRead;
  }
  // Repeats are told apart before fullness, so a full queue never hands them back to be kept.
  for (data_Packet* q = m_last; q != nullptr; q = q->prev) {
    if (q->sn == s) {
      _dataPacket_free(packet);
      return kDuplicate;
    }
  }
  // The packet the reader waits for is always let in: refusing it could stall a full queue whose
  // head lies beyond a gap for ever.
  if (m_count >= m_capacity && s != e) return kFull;
  for (data_Packet* q = m_last; q != nullptr; q = q->prev) {
    if (precedes(q->sn, s)) {
      insertAfter(q, packet);
      return kQueued;
    }
  }
  insertAfter(nullptr, packet);
  return kQueued;
}

int CDataQueue::readData(char* buf, int n, unsigned short* nextSeq) {
  int wanted = n;
  bool farGap = false;
  {
    CMutexAutoLock lock(&m_mutex);
    while (m_first != nullptr && wanted > 0) {
      const short d = ahead(m_first->sn, m_nextSeq);
      if (d >= kFarGap) {
        farGap = true;
        break;
      }
      if (d > 0) break;  // a gap: wait for the missing packet, never skip it
      if (d < 0) {
        unlink(m_first);  // never the partly read packet: that one is expected
        continue;
      }
      const unsigned left = m_first->len - m_readOffset;
      const unsigned copied = std::min<unsigned>(left, static_cast<unsigned>(wanted));
      std::memcpy(buf + (n - wanted), m_first->payload + m_readOffset, copied);
      wanted -= static_cast<int>(copied);
      if (copied < left) {
        m_readOffset += copied;
        m_bytes -= copied;
      } else {
        dropFirst();
        ++m_nextSeq;
      }
    }
    if (nextSeq != nullptr) *nextSeq = m_nextSeq;
  }
  // Paused outside the lock so the Enc thread can keep filling the queue meanwhile.
  if (farGap) m_farGapPause();
  return wanted;
}

data_Packet* CDataQueue::getData(int i, data_Packet* copy) {
  CMutexAutoLock lock(&m_mutex);
  data_Packet* p = m_first;
  for (; p != nullptr && i > 0; --i) p = p->next;
  if (p == nullptr || i < 0) return nullptr;
  copy->sn = p->sn;
  copy->len = p->len;
  std::memcpy(copy->payload, p->payload, p->len);
  copy->prev = copy->next = nullptr;
  return copy;
}

int CDataQueue::cleanDatas(const uint16_t* numbers, int* count) {
  CMutexAutoLock lock(&m_mutex);
  int removed = 0;
  for (int i = 0; i < *count && m_first != nullptr; ++i) {
    for (data_Packet* p = m_first; p != nullptr; p = p->next) {
      if (p->sn != numbers[i]) continue;
      unlink(p);
      ++removed;
      break;
    }
  }
  *count = removed;
  return m_count;
}

unsigned short CDataQueue::getNextSeq() {
  CMutexAutoLock lock(&m_mutex);
  return m_nextSeq;
}

unsigned int CDataQueue::getSize() {
  CMutexAutoLock lock(&m_mutex);
  return m_count * m_maxPayload;
}

unsigned int CDataQueue::getRealSize() {
  CMutexAutoLock lock(&m_mutex);
  return m_bytes;
}

void CDataQueue::setPktMaxSize(unsigned int n) {
  CMutexAutoLock lock(&m_mutex);
  m_maxPayload = n;
}

void CDataQueue::release() {
  CMutexAutoLock lock(&m_mutex);
  while (m_first != nullptr) dropFirst();
}

void CDataQueue::append(data_Packet* p) { insertAfter(m_last, p); }

void CDataQueue::insertAfter(data_Packet* q, data_Packet* p) {
  p->prev = q;
  p->next = q != nullptr ? q->next : m_first;
  if (p->next != nullptr) {
    p->next->prev = p;
  } else {
    m_last = p;
  }
  if (q != nullptr) {
    q->next = p;
  } else {
    m_first = p;
  }
  ++m_count;
  m_bytes += p->len;
}

void CDataQueue::unlink(data_Packet* p) {
  (p->prev != nullptr ? p->prev->next : m_first) = p->next;
  (p->next != nullptr ? p->next->prev : m_last) = p->prev;
  --m_count;
  m_bytes -= p->len;
  _dataPacket_free(p);
}

void CDataQueue::dropFirst() {
  // Bytes of a partly read first packet have already left the held total.
  m_first->len -= m_readOffset;
  m_readOffset = 0;
  unlink(m_first);
}
