/*
 * Keeps one heap record behind a mutex and copies it whole, so a reader never sees it half
 * written. After clean the calls still work but find no record.
 */
#include "p2p/NetInfo.h"

#include <new>

#include "p2p/MutexAutoLock.h"

CNetInfo::CNetInfo() : m_info(new (std::nothrow) PPPP_NetInfo{}) {
  gettimeofday(&m_created, nullptr);
  if (m_info) m_info->natType = PPPP_NAT_PUBLIC_IP_CHANGED;
}

CNetInfo::~CNetInfo() { clean(); }

int CNetInfo::getNetInf(PPPP_NetInfo* out) {
  CMutexAutoLock lock(&m_mutex);
  if (!m_info || !out) return 0;
  *out = *m_info;
  return 1;
}

int CNetInfo::setNetInf(const PPPP_NetInfo& in) {
  CMutexAutoLock lock(&m_mutex);
  if (!m_info) return 0;
  *m_info = in;
  return 1;
}

int CNetInfo::setFlag(uint8_t helloSent, uint8_t serverAnswered, uint8_t helloAnswered) {
  CMutexAutoLock lock(&m_mutex);
  if (!m_info) return 1;
  // A zero argument leaves its flag as it was; only setNetInf can put one back to zero.
  if (helloSent) m_info->helloSent = helloSent;
  if (serverAnswered) m_info->serverAnswered = serverAnswered;
  if (helloAnswered) m_info->helloAnswered = helloAnswered;
  return 1;
}

void CNetInfo::clean() {
  CMutexAutoLock lock(&m_mutex);
  m_info.reset();
}
