/*
 * Finds devices by UDP broadcast with two threads on one socket. Open binds the socket and then
 * starts both: SendProcess repeats the request, while ReceiveProcess blocks in recv and passes
 * each datagram to ProcessDatagram, which parses it and reports a valid answer to the receiver.
 * Sending ends by itself, but receiving goes on until Close or a socket error. Close must run
 * before Open can start another search.
 */
#include "core/CSearchDVS.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "core/SearchMessage.h"
#include "platform/foundation/Log.h"

using orvella::log;

namespace {

constexpr int kRequests = 10;
constexpr std::chrono::milliseconds kRequestInterval(200);

sockaddr_in ipv4(uint32_t hostOrderIp, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(hostOrderIp);
  a.sin_port = htons(port);
  return a;
}

}  // namespace

CSearchDVS::~CSearchDVS() { Close(); }

void CSearchDVS::SetSearchResultDelegate(SearchCameraResultProtocol* receiver) {
  m_receiver.Set(receiver);
}

int CSearchDVS::Open() {
  if (m_nSocket >= 0) return 0;
  m_nSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (m_nSocket < 0) {
    log("m_nSocket < 0");
    return 0;
  }
  const int on = 1;
  // Without this option the system refuses to send to the broadcast address.
  if (setsockopt(m_nSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
    log("setsocketopt < 0");
    CloseSocket();
    return 0;
  }
  uint16_t port = SEARCH_LOCAL_PORT_FIRST;
  for (; port <= SEARCH_LOCAL_PORT_LAST; ++port) {
    const sockaddr_in local = ipv4(INADDR_ANY, port);
    if (bind(m_nSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) break;
  }
  // The loop runs one past the last port only when every bind failed.
  if (port > SEARCH_LOCAL_PORT_LAST) {
    log("bind failed");
    CloseSocket();
    return 0;
  }
  log("seraddr.sin_port: %d", port);
  // Each flag is set before its thread starts, because the thread's loop ends as soon as it finds
  // it false.
  m_bReceiving = true;
  m_receiveThread = std::thread([this] { ReceiveProcess(); });
  m_bSending = true;
  m_sendThread = std::thread([this] { SendProcess(); });
  return 1;
}

void CSearchDVS::Close() {
  {
    std::lock_guard<std::mutex> guard(m_sendLock);
    // Changed under the lock so that the send thread cannot miss the wake-up between testing the
    // flag and going to sleep.
    m_bSending = false;
  }
  m_sendWake.notify_all();
  m_bReceiving = false;
  // The threads are started only on an open socket, so without one there is nothing to join.
  if (m_nSocket < 0) return;
  // Shutting down ends a blocking receive; the descriptor is closed only once no thread uses it,
  // so its number cannot be reused under a thread still reading it.
  shutdown(m_nSocket, SHUT_RDWR);
  if (m_sendThread.joinable()) m_sendThread.join();
  // This waits for a report in progress, so Close must not be called from the receiver's own
  // callback.
  if (m_receiveThread.joinable()) m_receiveThread.join();
  CloseSocket();
}

void CSearchDVS::CloseSocket() {
  shutdown(m_nSocket, SHUT_RDWR);
  close(m_nSocket);
  m_nSocket = -1;
}

void CSearchDVS::SendRequest() {
  const auto request = PackSearchRequest();
  const sockaddr_in to = ipv4(INADDR_BROADCAST, SEARCH_PORT);
  sendto(m_nSocket, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
         sizeof to);
}

void CSearchDVS::SendProcess() {
  for (int i = 0; i < kRequests && m_bSending; ++i) {
    SendRequest();
    std::unique_lock<std::mutex> lock(m_sendLock);
    // Waits out the 200 ms unless Close clears the flag, which also ends the loop.
    m_sendWake.wait_for(lock, kRequestInterval, [this] { return !m_bSending; });
  }
}

void CSearchDVS::ReceiveProcess() {
  // One request goes out from here as well, besides those of the send thread.
  SendRequest();
  while (m_bReceiving) {
    log("CSearchDVS::ReceiveProcess.....");
    uint8_t buf[SEARCH_RECEIVE_SIZE];
    const ssize_t n = recv(m_nSocket, buf, sizeof buf, 0);
    log("recvfrom...end..");
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    // 0 is also what an empty datagram gives; only a cleared flag (Close) ends the search.
    if (n == 0) continue;
    ProcessDatagram(buf, static_cast<size_t>(n));
  }
  m_bReceiving = false;
}

void CSearchDVS::ProcessDatagram(const uint8_t* data, size_t len) {
  log("OnMessageProc...");
  SearchAnswer answer;
  const SearchParse parsed = ParseSearchDatagram(data, len, &answer);
  // Must precede the subtractions below, which need a datagram at least as long as the head.
  if (parsed == SearchParse::NotSearch) {
    log("search: ignored a datagram of %zu bytes that is not a search message", len);
    return;
  }
  log("ProcMessage..nMessageLen: %d", static_cast<int>(len - SEARCH_HEAD::kSize));
  if (parsed == SearchParse::OtherType) return;
  log("CMD_GET_RESPONSE..");
  if (parsed == SearchParse::ShortBody) {
    log("search: dropped an answer with a body of %zu bytes", len - SEARCH_HEAD::kSize);
    return;
  }
  if (parsed == SearchParse::BadAddress) {
    log("search: dropped an answer whose address is not a dotted IPv4 address");
    return;
  }
  const std::string mac = answer.MacText();
  const std::string port = std::to_string(answer.port);
  log("szport: %s", port.c_str());
  log("szIpAddr: %s", answer.ipaddr.c_str());
  log("addr: %s, port: %s, mac: %s", answer.ipaddr.c_str(), port.c_str(), mac.c_str());
  m_receiver.Call([&](SearchCameraResultProtocol& receiver) {
    receiver.SearchCameraResult(mac, answer.name, answer.ipaddr, port, answer.did);
  });
}
