/*
 * Forks a child that runs the simulated cameras and talks to it over a Unix stream socket pair.
 * The child first sends a 32-bit length and that many bytes of error text, and the constructor
 * waits for them, so an empty text means the cameras run. After that, one byte from the parent
 * asks for the send times, and the child answers with one list per camera. Closing the parent's
 * end tells the child to finish.
 */
#include "bench/CameraProcess.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace {

bool writeAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// End of stream counts as failure too, so a child that dies ends the parent's wait; zero bytes
// succeed at once.
bool readAll(int fd, void* data, size_t n) {
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Sends a count, then raw clock ticks in native layout, which works because both ends are the same
// program on one machine.
bool writeTimes(int fd, const std::vector<CameraProcess::Clock::time_point>& times) {
  std::vector<int64_t> ns;
  ns.reserve(times.size());
  for (const auto& t : times) ns.push_back(t.time_since_epoch().count());
  const uint64_t count = ns.size();
  return writeAll(fd, &count, sizeof count) && writeAll(fd, ns.data(), ns.size() * sizeof(int64_t));
}

}  // namespace

CameraProcess::CameraProcess(const orvella::SimConfig& config,
                             const std::vector<orvella::HttpCameraConfig>& httpCameras)
    : m_cameras(config.cameras.size()) {
  int ends[2];
  // Close-on-exec keeps programs the parent starts later from holding its end open, which would
  // hide the close from the child.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    m_error = "no socket pair for the cameras";
    return;
  }
  m_pid = fork();
  if (m_pid == 0) {
    close(ends[0]);
    serve(ends[1], config, httpCameras);
  }
  close(ends[1]);
  m_socket = ends[0];
  uint32_t length = 0;
  if (m_pid < 0 || !readAll(m_socket, &length, sizeof length) || length > 4096) {
    m_error = "the cameras did not start";
    return;
  }
  m_error.resize(length);
  if (!readAll(m_socket, m_error.data(), length)) m_error = "the cameras did not start";
}

CameraProcess::~CameraProcess() {
  // Close before waiting: the child leaves its loop on end of stream, and waitpid would otherwise
  // block until its time limit.
  if (m_socket >= 0) close(m_socket);
  if (m_pid > 0) waitpid(m_pid, nullptr, 0);
}

std::vector<std::vector<CameraProcess::Clock::time_point>> CameraProcess::liveSendTimes() {
  using Times = std::vector<std::vector<Clock::time_point>>;
  Times all(m_cameras);
  const char ask = 1;
  if (!ok() || !writeAll(m_socket, &ask, 1)) return all;
  for (auto& times : all) {
    uint64_t count = 0;
    std::vector<int64_t> ns;
    // A count above 16777216 leaves ns empty, so the size check below rejects it; a count of 0
    // passes and gives an empty list.
    if (readAll(m_socket, &count, sizeof count) && count <= (1u << 24)) ns.resize(count);
    if (ns.size() != count || !readAll(m_socket, ns.data(), count * sizeof(int64_t)))
      return Times(m_cameras);
    for (int64_t n : ns) times.emplace_back(Clock::duration(n));
  }
  return all;
}

// The child: starts the simulator, says whether it runs, then answers each byte with the send
// times until the socket closes; bounded to ten minutes in case the parent hangs.
void CameraProcess::serve(int socket, const orvella::SimConfig& config,
                          const std::vector<orvella::HttpCameraConfig>& httpCameras) {
  orvella::CamSim sim(config);
  std::vector<std::unique_ptr<orvella::SimHttpCamera>> http;
  std::string error = sim.error();
  for (const orvella::HttpCameraConfig& c : httpCameras) {
    http.push_back(std::make_unique<orvella::SimHttpCamera>(c));
    if (error.empty() && !http.back()->ok()) error = "an HTTP camera did not start";
  }
  const uint32_t length = static_cast<uint32_t>(error.size());
  if (!writeAll(socket, &length, sizeof length) || !writeAll(socket, error.data(), length))
    _exit(1);
  // 6000 turns of at most 100 ms make 600 s; parent 1 means init has adopted the child.
  for (int turn = 0; turn < 10 * 600 && getppid() != 1; ++turn) {
    pollfd asked{socket, POLLIN, 0};
    if (poll(&asked, 1, 100) != 1) continue;
    char byte = 0;
    if (read(socket, &byte, 1) != 1) break;
    // The lists carry no camera name, so the parent matches them by configuration order.
    for (const orvella::CameraConfig& camera : config.cameras)
      if (!writeTimes(socket, sim.camera(camera.did)->liveSendTimes())) _exit(1);
  }
  // _exit skips the exit handlers and static destructors inherited from the parent, which could
  // remove files it still uses.
  _exit(0);
}
