/*
 * Links messages into a chain through their own next field, so queueing allocates nothing. A
 * poster gives its message up only when postMsg succeeds, and whoever pops one has to free it.
 */
#include "p2p/MsgQueue.h"

#include "p2p/MutexAutoLock.h"
#include "p2p/P2PAlloc.h"
#include "p2p/P2PMessage.h"

CMsgQueue::CMsgQueue(int capacity) : m_capacity(capacity) {}

CMsgQueue::~CMsgQueue() { Clean(); }

int CMsgQueue::postMsg(p2p_message* msg) {
  CMutexAutoLock lock(&m_mutex);
  if (!msg || m_count >= m_capacity) return -1;
  msg->next = nullptr;
  if (m_last)
    m_last->next = msg;
  else
    m_first = msg;
  m_last = msg;
  return ++m_count;
}

p2p_message* CMsgQueue::popUp() {
  CMutexAutoLock lock(&m_mutex);
  p2p_message* msg = m_first;
  if (!msg) return nullptr;
  m_first = msg->next;
  // Otherwise the next postMsg would link onto a message already handed out.
  if (!m_first) m_last = nullptr;
  msg->next = nullptr;
  --m_count;
  return msg;
}

void CMsgQueue::Clean() {
  CMutexAutoLock lock(&m_mutex);
  while (m_first) {
    p2p_message* next = m_first->next;
    _msgPacket_free(m_first);
    m_first = next;
  }
  m_last = nullptr;
  m_count = 0;
}

int CMsgQueue::count() {
  CMutexAutoLock lock(&m_mutex);
  return m_count;
}
