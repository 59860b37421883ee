/*
 * Keeps nodes in a doubly linked list in posting order, changing the links, both ends and the
 * count together under one mutex, and frees each node on removal or in the clean that the
 * destructor runs.
 */
#include "p2p/SessionQueue.h"

#include <cstring>

#include "p2p/MutexAutoLock.h"
#include "p2p/P2PAlloc.h"

CSessionQueue::CSessionQueue(int capacity) : m_capacity(capacity) {}

CSessionQueue::~CSessionQueue() { clean(); }

int CSessionQueue::postSession(PPPP_Session_Node* node) {
  CMutexAutoLock lock(&m_mutex);
  // A null node gives 0 too; with capacity 2, the second post returns 2 and a third 0.
  if (!node || m_count >= m_capacity) return 0;
  node->next = nullptr;
  node->prev = m_last;
  if (m_last)
    m_last->next = node;
  else
    m_first = node;
  m_last = node;
  return ++m_count;
}

int CSessionQueue::removeSession(int handle) {
  CMutexAutoLock lock(&m_mutex);
  for (PPPP_Session_Node* n = m_first; n; n = n->next) {
    if (n->handle != handle) continue;
    (n->prev ? n->prev->next : m_first) = n->next;
    (n->next ? n->next->prev : m_last) = n->prev;
    _sessionNode_free(n);
    --m_count;
    return 0;
  }
  return -1;
}

int CSessionQueue::checkSessionExistByPeerAddr(int socket, const sockaddr_in& address) {
  CMutexAutoLock lock(&m_mutex);
  for (PPPP_Session_Node* n = m_first; n; n = n->next) {
    // Nodes on the caller's own socket are skipped, so a session never clashes with itself.
    if (n->session.socket != socket &&
        std::memcmp(&n->session.remoteAddr, &address, sizeof address) == 0)
      return PEER_ADDR_IN_USE;
  }
  return PEER_ADDR_UNUSED;
}

void CSessionQueue::clean() {
  CMutexAutoLock lock(&m_mutex);
  while (m_first) {
    // Read before the free, which ends the node's life.
    PPPP_Session_Node* next = m_first->next;
    _sessionNode_free(m_first);
    m_first = next;
  }
  m_last = nullptr;
  m_count = 0;
}

int CSessionQueue::count() {
  CMutexAutoLock lock(&m_mutex);
  return m_count;
}
