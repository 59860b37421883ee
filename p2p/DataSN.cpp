#include "p2p/DataSN.h"

#include <algorithm>
#include <cstring>

CDataSN::CDataSN() : m_buf(new unsigned char[kCapacity]) {}

CDataSN::~CDataSN() { Release(); }

int CDataSN::Post(unsigned short number) {
  std::lock_guard lock(m_mutex);
  if (m_buf == nullptr) return -1;
  if (m_used + 2 > kCapacity) return kCapacity;
  m_buf[m_used++] = static_cast<unsigned char>(number >> 8);
  m_buf[m_used++] = static_cast<unsigned char>(number);
  return m_used;
}

int CDataSN::addSN(const unsigned char* numbers, int k) {
  std::lock_guard lock(m_mutex);
  if (m_buf == nullptr || k <= 0) return 0;
  const int taken = std::min(k, (kCapacity - m_used) / 2);
  std::memcpy(m_buf + m_used, numbers, static_cast<size_t>(taken) * 2);
  m_used += taken * 2;
  return taken;
}

int CDataSN::GetBuf(unsigned char* out) {
  std::lock_guard lock(m_mutex);
  if (m_buf == nullptr) return 0;
  std::memcpy(out, m_buf, static_cast<size_t>(m_used));
  const int count = m_used / 2;
  m_used = 0;
  return count;
}

void CDataSN::Release() {
  std::lock_guard lock(m_mutex);
  delete[] m_buf;
  m_buf = nullptr;
  m_used = 0;
}
