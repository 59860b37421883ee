#pragma once

#include <mutex>

// A short list of sequence numbers, kept as they travel (big-endian pairs): the numbers received and
// not yet acknowledged, or those the peer acknowledged that the send queue has not dropped yet.
class CDataSN {
 public:
  static constexpr int kCapacity = 128;  // bytes, so 64 numbers

  CDataSN();
  ~CDataSN();
  CDataSN(const CDataSN&) = delete;
  CDataSN& operator=(const CDataSN&) = delete;

  // Appends one number if there is room; returns the bytes used, kCapacity when full, -1 once
  // released.
  int Post(unsigned short number);
  // Appends k numbers given as big-endian pairs, as many as fit; returns how many were taken.
  int addSN(const unsigned char* numbers, int k);
  // Moves every number to out (big-endian pairs, room for kCapacity bytes); returns how many.
  int GetBuf(unsigned char* out);
  void Release();

 private:
  unsigned char* m_buf;
  int m_used = 0;
  std::mutex m_mutex;
};
