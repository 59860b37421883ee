#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

// A short list of sequence numbers: those received and not yet acknowledged, or those the peer
// acknowledged that the send queue has not dropped yet. Guards itself with its own mutex.
class CDataSN {
 public:
  static constexpr int kCapacity = 128;  // bytes, so 64 numbers
  static constexpr int kNumberSize = sizeof(uint16_t);
  static constexpr int kMaxNumbers = kCapacity / kNumberSize;

  CDataSN();
  ~CDataSN();
  CDataSN(const CDataSN&) = delete;
  CDataSN& operator=(const CDataSN&) = delete;

  // Appends one number if there is room; returns the bytes used, kCapacity when full, -1 once
  // released.
  int Post(uint16_t number);
  // Appends k numbers, as many as fit; returns how many were taken.
  int addSN(const uint16_t* numbers, int k);
  // Moves every number to out (room for kMaxNumbers); returns how many.
  int GetBuf(uint16_t* out);
  void Release();

 private:
  std::unique_ptr<uint16_t[]> m_buf;
  int m_count = 0;
  std::mutex m_mutex;
};
