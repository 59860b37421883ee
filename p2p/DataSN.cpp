/*
 * Collects 16-bit numbers in a fixed array that GetBuf empties in one step under the mutex, so a
 * number posted meanwhile lands in the next batch.
 */
#include "p2p/DataSN.h"

#include <algorithm>

#include "p2p/MutexAutoLock.h"

CDataSN::CDataSN() : m_buf(std::make_unique<uint16_t[]>(kMaxNumbers)) {}

CDataSN::~CDataSN() { Release(); }

int CDataSN::Post(uint16_t number) {
  CMutexAutoLock lock(&m_mutex);
  if (m_buf == nullptr) return -1;
  if (m_count == kMaxNumbers) return kCapacity;
  m_buf[m_count++] = number;
  return kNumberSize * m_count;
}

int CDataSN::addSN(const uint16_t* numbers, int k) {
  CMutexAutoLock lock(&m_mutex);
  if (m_buf == nullptr || k <= 0) return 0;
  // With 60 numbers held and k at 10, only the first 4 are copied.
  const int taken = std::min(k, kMaxNumbers - m_count);
  std::copy_n(numbers, taken, m_buf.get() + m_count);
  m_count += taken;
  return taken;
}

int CDataSN::GetBuf(uint16_t* out) {
  CMutexAutoLock lock(&m_mutex);
  const int count = m_count;
  std::copy_n(m_buf.get(), count, out);
  m_count = 0;
  return count;
}

void CDataSN::Release() {
  CMutexAutoLock lock(&m_mutex);
  m_buf.reset();
  m_count = 0;
}
