// LAN device search: broadcasts a request to port 8600 ten times over about 2 s from a local
// port in 9600 to 9609, and reports every camera that answers, on its receive thread, each time
// it answers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/ReceiverSlot.h"
#include "core/SearchCameraResultProtocol.h"

class CSearchDVS {
 public:
  CSearchDVS() = default;
  virtual ~CSearchDVS();
  CSearchDVS(const CSearchDVS&) = delete;
  CSearchDVS& operator=(const CSearchDVS&) = delete;

  // Not owned. Clearing it waits for a report in progress, so none follows.
  void SetSearchResultDelegate(SearchCameraResultProtocol* receiver);

  // Opens the broadcast socket and starts the send and receive threads. 1 done; 0 when the
  // socket cannot be made or bound, or the searcher is already open.
  int Open();
  // Stops both threads and closes the socket. Safe to call when closed.
  void Close();

 private:
  void SendProcess();
  void ReceiveProcess();
  void SendRequest();
  void ProcessDatagram(const uint8_t* data, size_t len);
  void CloseSocket();

  orvella::ReceiverSlot<SearchCameraResultProtocol> m_receiver;
  int m_nSocket = -1;  // set before the threads start, cleared after they end
  std::atomic<bool> m_bReceiving{false};
  std::thread m_receiveThread;
  std::atomic<bool> m_bSending{false};
  std::thread m_sendThread;
  // Lets Close cut the send thread's pause short.
  std::mutex m_sendLock;
  std::condition_variable m_sendWake;
};
