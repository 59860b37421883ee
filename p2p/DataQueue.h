#pragma once

#include <cstdint>
#include <mutex>

#include "p2p/DataPacket.h"

// One direction of one channel: numbered packets in sequence order. A send queue cuts bytes into
// packets that stay until the peer acknowledges them; a receive queue puts packets back in order
// and hands out their bytes. Guards itself with its own mutex.
class CDataQueue {
 public:
  static constexpr unsigned short kCapacity = 128;

  // What postData did with a packet.
  enum PostResult : int {
    kFull = -1,  // not taken: the packet stays the caller's
    kQueued = 1,
    kAlreadyRead = 2,  // freed
    kDuplicate = 3,    // freed
  };

  CDataQueue(unsigned short capacity, unsigned int maxPayload);
  ~CDataQueue();
  CDataQueue(const CDataQueue&) = delete;
  CDataQueue& operator=(const CDataQueue&) = delete;

  // Send side: queues as many whole packets as fit; returns the bytes taken (0 when full).
  int writeData(const char* buf, int n);
  // Receive side: a PostResult.
  int postData(data_Packet* packet);
  // Receive side: copies in-order bytes; returns how many of the n bytes are still missing.
  int readData(char* buf, int n, unsigned short* nextSeq);
  // Copies the i-th packet from the front into copy and returns copy, or null if there are fewer.
  data_Packet* getData(int i, data_Packet* copy);
  // Removes the packets whose numbers are among the *count given; *count becomes the number
  // removed. Returns the packets left.
  int cleanDatas(const uint16_t* numbers, int* count);

  // Receive side: the number the reader expects next.
  unsigned short getNextSeq();
  unsigned int getSize();
  unsigned int getRealSize();
  void setPktMaxSize(unsigned int n);
  void release();

  // Called, without the queue's lock, when a read finds its next packet 129 or more numbers ahead.
  // Waits one second unless replaced (tests run without real time).
  void setFarGapPause(void (*pause)()) { m_farGapPause = pause; }

 private:
  // How far s lies ahead of e, negative when behind, across the wrap from 0xFFFF to 0.
  static short ahead(unsigned short s, unsigned short e);
  static bool precedes(unsigned short q, unsigned short s);
  void append(data_Packet* p);
  void insertAfter(data_Packet* q, data_Packet* p);
  void unlink(data_Packet* p);
  void dropFirst();

  unsigned short m_capacity;
  unsigned short m_count = 0;
  unsigned int m_maxPayload;
  unsigned int m_bytes = 0;
  data_Packet* m_first = nullptr;
  data_Packet* m_last = nullptr;
  unsigned short m_nextSeq = 0;
  unsigned int m_readOffset = 0;
  std::mutex m_mutex;
  void (*m_farGapPause)();
};
