#pragma once

#include <netinet/in.h>

#include <mutex>

#include "p2p/PPPP_API.h"

// One connected session in the list: a copy of its record and its handle.
struct PPPP_Session_Node {
  PPPP_Session session;
  int handle;
  PPPP_Session_Node* prev;
  PPPP_Session_Node* next;
};

// Whether a connected session already talks to a remote address.
enum PEER_ADDR_CHECK : int {
  PEER_ADDR_IN_USE = 0,
  PEER_ADDR_UNUSED = -1,
};

// The list of connected sessions, bounded; it owns its nodes.
class CSessionQueue {
 public:
  explicit CSessionQueue(int capacity);
  ~CSessionQueue();
  CSessionQueue(const CSessionQueue&) = delete;
  CSessionQueue& operator=(const CSessionQueue&) = delete;

  // Appends and returns the new count, or 0 when full (the node stays the caller's).
  int postSession(PPPP_Session_Node* node);
  // Removes and frees the node of `handle`: 0, or -1 if there is none.
  int removeSession(int handle);
  // PEER_ADDR_IN_USE if a node with another socket has `address` as its remote address.
  int checkSessionExistByPeerAddr(int socket, const sockaddr_in& address);
  void clean();
  int count();

 private:
  const int m_capacity;
  int m_count = 0;
  PPPP_Session_Node* m_first = nullptr;
  PPPP_Session_Node* m_last = nullptr;
  std::mutex m_mutex;
};
