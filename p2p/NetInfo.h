#pragma once

#include <sys/time.h>

#include <memory>
#include <mutex>

#include "p2p/PPPP_API.h"

// The library's guarded copy of the last network-detection result.
class CNetInfo {
 public:
  CNetInfo();  // zero-filled record, NAT type PPPP_NAT_PUBLIC_IP_CHANGED
  ~CNetInfo();
  CNetInfo(const CNetInfo&) = delete;
  CNetInfo& operator=(const CNetInfo&) = delete;

  // Copy the whole record out or in; 1, or 0 once the record was freed.
  int getNetInf(PPPP_NetInfo* out);
  int setNetInf(const PPPP_NetInfo& in);
  // Sets each of the first three flags whose argument is non-zero; returns 1.
  int setFlag(uint8_t helloSent, uint8_t serverAnswered, uint8_t helloAnswered);
  void clean();

 private:
  timeval m_created;
  std::unique_ptr<PPPP_NetInfo> m_info;
  std::mutex m_mutex;
};
