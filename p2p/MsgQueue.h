#pragma once

#include <mutex>

struct p2p_message;

// A bounded first-in first-out queue of messages, linked through their own next field. Queued
// messages belong to the queue until popped.
class CMsgQueue {
 public:
  explicit CMsgQueue(int capacity);
  ~CMsgQueue();
  CMsgQueue(const CMsgQueue&) = delete;
  CMsgQueue& operator=(const CMsgQueue&) = delete;

  // Appends and returns the new count, or -1 when full (the message stays the caller's).
  int postMsg(p2p_message* msg);
  // Removes and returns the oldest message, or null.
  p2p_message* popUp();
  // Frees every queued message.
  void Clean();
  int count();

 private:
  const int m_capacity;
  int m_count = 0;
  p2p_message* m_first = nullptr;
  p2p_message* m_last = nullptr;
  std::mutex m_mutex;
};
