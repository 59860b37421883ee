/*
 * Drives UDP sockets, delayed datagrams, timers and posted work from one ppoll loop. run() waits
 * for a readable socket, a post() or the next due time, reads what came, then lets runDue() do
 * what is due. Datagrams read by receive(), and those given to send() for ports that are not ours,
 * pass through schedule(), which asks m_link for delays and either calls deliver() at once or
 * keeps a copy in m_pending. Only the posted work is guarded by a lock; handlers, timers and
 * m_pending have none, so touch them before start() or on the loop thread.
 */
#include "sim/SimLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvella {

sockaddr_in simAddr(uint32_t hostOrderIp, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(hostOrderIp);
  a.sin_port = htons(port);
  return a;
}

SimLoop::SimLoop(const Faults& faults) : m_link(faults) {
  m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

SimLoop::~SimLoop() {
  // The thread polls these sockets, so it must have ended before they are closed.
  stop();
  for (auto& [sock, handler] : m_handlers) close(sock);
  if (m_wake >= 0) close(m_wake);
}

int SimLoop::open(uint32_t ip, uint16_t port, Handler handler, bool broadcast) {
  int sock = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (sock < 0) return -1;
  int on = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (broadcast) setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // Room for a burst of a few hundred datagrams: the faults, not the kernel, decide the losses.
  int buf = 4 << 20;
  setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
  sockaddr_in a = simAddr(ip, port);
  if (bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(sock);
    return -1;
  }
  m_handlers[sock] = std::move(handler);
  // Asked of the socket, since with port 0 the kernel has only now chosen the number.
  m_ownPorts.insert(portOf(sock));
  return sock;
}

uint16_t SimLoop::portOf(int sock) const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

void SimLoop::schedule(int sock, bool incoming, const uint8_t* data, int len,
                       const sockaddr_in& peer) {
  const auto now = Clock::now();
  // Each entry is one copy to deliver: delays of 0 and 30 give one now and one in 30 ms, and an
  // empty list loses the datagram.
  for (int delay : m_link.fate()) {
    Pending p{now + std::chrono::milliseconds(delay), sock, incoming, peer,
              std::vector<uint8_t>(data, data + len)};
    if (delay == 0) {
      deliver(p);
    } else {
      m_pending.emplace(p.due, std::move(p));
    }
  }
}

void SimLoop::deliver(Pending& p) {
  if (p.incoming) {
    auto it = m_handlers.find(p.sock);
    if (it != m_handlers.end())
      it->second(p.bytes.data(), static_cast<int>(p.bytes.size()), p.peer);
    return;
  }
  sendto(p.sock, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.peer),
         sizeof p.peer);
}

// Compares the port alone, so any address with that port counts as ours.
bool SimLoop::ours(const sockaddr_in& to) const { return m_ownPorts.count(ntohs(to.sin_port)) > 0; }

void SimLoop::send(int sock, const uint8_t* data, int len, const sockaddr_in& to) {
  if (ours(to)) {
    sendto(sock, data, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return;
  }
  schedule(sock, false, data, len, to);
}

void SimLoop::sendLater(int delayMs, int sock, const uint8_t* data, int len,
                        const sockaddr_in& to) {
  const auto due = Clock::now() + std::chrono::milliseconds(delayMs);
  m_pending.emplace(due, Pending{due, sock, false, to, std::vector<uint8_t>(data, data + len)});
}

void SimLoop::every(int ms, std::function<void()> work) {
  m_periodic.push_back({ms, Clock::now() + std::chrono::milliseconds(ms), std::move(work)});
}

void SimLoop::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> g(m_postMutex);
    m_posted.push_back(std::move(work));
  }
  // An eventfd adds up the writes, so several posts before the loop wakes cost it one read.
  uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
}

void SimLoop::start() {
  if (m_running.exchange(true)) return;
  m_thread = std::thread([this] { run(); });
}

void SimLoop::stop() {
  // Joins the loop thread, so it must be called from another one; a second call returns here.
  if (!m_running.exchange(false)) return;
  uint64_t one = 1;
  (void)!write(m_wake, &one, sizeof one);
  m_thread.join();
}

void SimLoop::receive(int sock) {
  // Bounded so one busy socket cannot starve the others.
  for (int i = 0; i < 64; ++i) {
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) {
      // Neither error means that the queue is empty, so reading goes on; an empty queue ends in
      // the return below.
      if (errno == ECONNREFUSED || errno == EINTR) continue;
      return;
    }
    schedule(sock, true, buf, static_cast<int>(n), from);
  }
}

// To the nanosecond: a wait rounded down to whole milliseconds spins until the work is due.
timespec SimLoop::nextWait() {
  auto now = Clock::now();
  auto next = now + std::chrono::milliseconds(100);
  if (!m_pending.empty()) next = std::min(next, m_pending.begin()->first);
  for (auto& p : m_periodic) next = std::min(next, p.next);
  // Overdue work gives a wait of 0, since ppoll refuses a negative one.
  const auto ns = std::max<int64_t>(0, std::chrono::nanoseconds(next - now).count());
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

void SimLoop::runDue() {
  auto now = Clock::now();
  while (!m_pending.empty() && m_pending.begin()->first <= now) {
    Pending p = std::move(m_pending.begin()->second);
    m_pending.erase(m_pending.begin());
    deliver(p);
  }
  for (size_t i = 0; i < m_periodic.size(); ++i) {
    if (m_periodic[i].next > now) continue;
    // Counted from now, so missed turns are not made up: a 1000 ms timer reached 3500 ms late runs
    // once.
    m_periodic[i].next = now + std::chrono::milliseconds(m_periodic[i].ms);
    m_periodic[i].work();
  }
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard<std::mutex> g(m_postMutex);
    // Swapped out so that the work runs without the lock and may itself call post(); what it posts
    // waits for the next round.
    posted.swap(m_posted);
  }
  for (auto& work : posted) work();
}

void SimLoop::run() {
  std::vector<pollfd> fds;
  while (m_running) {
    fds.clear();
    fds.push_back({m_wake, POLLIN, 0});
    for (auto& [sock, handler] : m_handlers) fds.push_back({sock, POLLIN, 0});
    const timespec wait = nextWait();
    int ready = ppoll(fds.data(), fds.size(), &wait, nullptr);
    if (ready > 0) {
      if (fds[0].revents) {
        uint64_t v;
        (void)!read(m_wake, &v, sizeof v);
      }
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents) receive(fds[i].fd);
    }
    runDue();
  }
}

}  // namespace orvella
