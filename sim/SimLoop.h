// The simulator's one event thread: its UDP sockets, the faults on every datagram they send or
// receive, and periodic work. Everything registered here runs on that thread only.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "sim/FaultyLink.h"

namespace orvella {

sockaddr_in simAddr(uint32_t hostOrderIp, uint16_t port);

class SimLoop {
 public:
  using Handler = std::function<void(const uint8_t* data, int len, const sockaddr_in& from)>;

  explicit SimLoop(const Faults& faults);
  ~SimLoop();
  SimLoop(const SimLoop&) = delete;
  SimLoop& operator=(const SimLoop&) = delete;

  // A UDP socket bound to ip:port (host order; port 0 picks one) whose datagrams go to `handler`.
  // Returns the socket, or -1. May be called before start() or on the loop thread.
  int open(uint32_t ip, uint16_t port, Handler handler, bool broadcast = false);
  uint16_t portOf(int sock) const;
  // Sends through the faults. Loop thread (or before start()).
  void send(int sock, const uint8_t* data, int len, const sockaddr_in& to);
  // Sends straight, delayMs milliseconds from now. Loop thread.
  void sendLater(int delayMs, int sock, const uint8_t* data, int len, const sockaddr_in& to);
  // Runs `work` every `ms` milliseconds on the loop thread.
  void every(int ms, std::function<void()> work);
  // Runs `work` on the loop thread soon; safe from any thread.
  void post(std::function<void()> work);

  void start();
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    int sock;
    bool incoming;
    sockaddr_in peer;
    std::vector<uint8_t> bytes;
  };
  struct Periodic {
    int ms;
    Clock::time_point next;
    std::function<void()> work;
  };

  void run();
  void receive(int sock);
  void deliver(Pending& p);
  void schedule(int sock, bool incoming, const uint8_t* data, int len, const sockaddr_in& peer);
  timespec nextWait();
  void runDue();

  // Datagrams between two of our own sockets meet the faults once, on receipt.
  bool ours(const sockaddr_in& to) const;

  FaultyLink m_link;
  std::map<int, Handler> m_handlers;
  std::set<uint16_t> m_ownPorts;
  std::multimap<Clock::time_point, Pending> m_pending;
  std::vector<Periodic> m_periodic;
  std::mutex m_postMutex;
  std::vector<std::function<void()>> m_posted;
  int m_wake = -1;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};

}  // namespace orvella
