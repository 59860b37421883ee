/*
 * Plays a camera's HTTP side on a loopback socket. The constructor prepares the video and the
 * snapshot, then starts an accept thread that gives each connection its own worker. A worker reads
 * one GET request and either streams framed video or sends one reply, then closes. One mutex
 * guards the socket list, the request logs and the hold flag. Shutdown depends on its order: clear
 * the run flag, wake held replies, join the acceptor, shut down the open sockets, join the
 * workers.
 */
#include "sim/SimHttpCamera.h"

#include "sim/Ffmpeg.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/SimH264Stream.h"

namespace orvella {

namespace {

constexpr int kPollMs = 100;
constexpr size_t kMaxRequestHead = 8192;
constexpr int kReceiveTimeoutSeconds = 5;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void store32(uint8_t* out, uint32_t v) {
  // Low byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(v >> (8 * b));
}

// The 32-byte frame head: type at 4, stream kind at 5, seconds at 8, frame number at 12, payload
// length at 16, all little-endian.
std::string frameHead(int type, int kind, uint32_t seconds, uint32_t frameno, uint32_t length) {
  uint8_t head[32] = {};
  head[4] = static_cast<uint8_t>(type);
  head[5] = static_cast<uint8_t>(kind);
  store32(head + 8, seconds);
  store32(head + 12, frameno);
  store32(head + 16, length);
  return std::string(reinterpret_cast<char*>(head), sizeof head);
}

SimCameraSettings::Factory factoryOf(const HttpCameraConfig& c) {
  SimCameraSettings::Factory factory;
  factory.values = {{"user1_name", "guest"},
                    {"user2_name", "operator"},
                    {"user3_name", c.user},
                    {"user3_pwd", c.pwd},
                    {"tz", "-28800"},
                    {"ntp_svr", "time.nist.gov"},
                    {"wifi_ssid", "HomeNet"},
                    {"wifi_encrypt", "1"},
                    {"vcontrast", "120"},
                    {"vsaturation", "100"},
                    {"alarm_motion_sensitivity", "5"},
                    {"sdfree", "6120"}};
  // Applied after the defaults, so a configured key replaces the one above, and an unlisted key is
  // added.
  for (const auto& [key, value] : c.settings) factory.values[key] = value;
  factory.accessPoints = c.accessPoints;
  return factory;
}

}  // namespace

SimHttpCamera::SimHttpCamera(HttpCameraConfig config)
    : m_config(std::move(config)), m_settings(factoryOf(m_config)) {
  m_h264Path = m_config.h264Path;
  std::string jpegPath = m_config.jpegPath;
  if (m_h264Path.empty() || jpegPath.empty()) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/camsim-http-XXXXXX";
    // mkdtemp writes the chosen name into the string itself. m_tempDir is set only on success, so
    // the destructor removes only a directory created here.
    if (mkdtemp(pattern.data()) != nullptr) m_tempDir = pattern;
  }
  if (m_h264Path.empty() && !m_tempDir.empty()) {
    m_h264Path = m_tempDir + "/live.h264";
    // With a key frame every 12 frames, 48 frames hold whole groups, so the repeated stream starts
    // again on a key frame.
    if (!makeTestPatternH264(m_h264Path, 320, 240, 48)) m_h264Path.clear();
  }
  if (jpegPath.empty() && !m_tempDir.empty()) {
    jpegPath = m_tempDir + "/snapshot.jpg";
    if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240", "-frames:v", "1", "-f", "image2",
                    jpegPath}))
      jpegPath.clear();
  }
  if (!m_h264Path.empty()) m_units = splitAccessUnits(readFile(m_h264Path));
  if (!jpegPath.empty()) m_jpeg = readFile(jpegPath);

  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  const bool loopback = inet_pton(AF_INET, m_config.address.c_str(), &addr.sin_addr) == 1 &&
                        (ntohl(addr.sin_addr.s_addr) >> 24) == 127;
  addr.sin_port = htons(m_config.port);
  socklen_t len = sizeof addr;
  // getsockname reads back the bound port, which matters when the configured port is 0 and the
  // kernel picks one.
  if (s >= 0 && loopback && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      listen(s, 16) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    m_listen = s;
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread(&SimHttpCamera::acceptLoop, this);
  } else if (s >= 0) {
    close(s);
  }
}

SimHttpCamera::~SimHttpCamera() {
  {
    // Changed under the mutex so that a worker in waitWhileHeld cannot test the old flag and then
    // miss the notification.
    std::lock_guard lock(m_mutex);
    m_running = false;
  }
  m_released.notify_all();
  // Joined before the workers, so that nothing is added to m_workers while the loop below walks
  // it.
  if (m_acceptor.joinable()) m_acceptor.join();
  {
    std::lock_guard lock(m_mutex);
    // Wakes workers blocked in recv or send; each still closes its own socket. The lock is dropped
    // before the joins because a finishing worker needs it.
    for (int c : m_clients) shutdown(c, SHUT_RDWR);
  }
  for (auto& t : m_workers) t.join();
  if (m_listen >= 0) close(m_listen);
  if (!m_tempDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_tempDir, ignored);
  }
}

void SimHttpCamera::acceptLoop() {
  pollfd p{m_listen, POLLIN, 0};
  while (m_running) {
    // The timeout bounds how long a cleared run flag goes unnoticed when nobody connects.
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int c = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    const timeval timeout{kReceiveTimeoutSeconds, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::lock_guard lock(m_mutex);
    // Listed before its worker starts, so the worker finds the entry when it erases it.
    m_clients.push_back(c);
    m_workers.emplace_back([this, c] {
      serve(c);
      std::lock_guard done(m_mutex);
      m_clients.erase(std::find(m_clients.begin(), m_clients.end(), c));
      // Closed under the same lock as the erase: once closed, the number may be reused, and the
      // destructor must not shut down a stale one.
      close(c);
    });
  }
}

bool SimHttpCamera::sendAll(int sock, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error return instead of a SIGPIPE.
    const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool SimHttpCamera::accountMatches(const CgiQueryReader& query) const {
  std::string user, pwd;
  return query.account(user, pwd) && user == m_config.user && pwd == m_config.pwd;
}

void SimHttpCamera::serve(int sock) {
  std::string head;
  char buffer[1024];
  // The head may arrive in pieces. The limit is tested before each read, so the head can exceed it
  // by almost one buffer.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<size_t>(n));
  }
  // "GET /name.cgi?query HTTP/1.1"
  const size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  if (line.rfind("GET /", 0) != 0) return;
  // The target starts at 5, after "GET /". For "GET /get_params.cgi?user=a HTTP/1.1" the space is
  // at 26, giving 21 characters with the question mark at 14.
  const size_t space = line.find(' ', 5);
  const std::string target = line.substr(5, space == std::string::npos ? space : space - 5);
  const size_t question = target.find('?');
  const std::string cgi = target.substr(0, question);
  const CgiQueryReader query(question == std::string::npos ? std::string()
                                                           : target.substr(question + 1));
  if (cgi == "livestream.cgi") {
    // A wrong account gets no reply here, just a closed connection, and stream requests enter
    // neither log.
    if (accountMatches(query)) stream(sock);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rawRequests.push_back(target);
  }
  answerCgi(sock, cgi, query);
}

std::vector<std::string> SimHttpCamera::requests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

std::vector<std::string> SimHttpCamera::rawRequests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_rawRequests;
}

void SimHttpCamera::answerCgi(int sock, const std::string& cgi, const CgiQueryReader& query) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(query.masked(cgi));
  }
  std::string body;
  std::string type = "text/plain";
  int status = 200;
  if (!accountMatches(query)) {
    // A refused account still gets status 200; only the body tells the client.
    body = "var result=\"Auth Failed\";\r\n";
  } else if (cgi == "snapshot.cgi") {
    body = m_jpeg;
    type = "image/jpeg";
  } else {
    body = m_settings.answer(cgi, query);
    if (body.empty()) status = 404;
  }
  // Padding is added before the length is taken, so Content-Length covers it.
  body.append(m_config.replyPadding, ' ');
  std::ostringstream reply;
  reply << "HTTP/1.1 " << status << (status == 200 ? " OK" : " Not Found") << "\r\n"
        << "Content-Type: " << type << "\r\nContent-Length: " << body.size()
        << "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"
        << body;
  // The request is already logged at this point, so a caller can see it arrive while its reply is
  // held. At shutdown the reply is dropped.
  if (waitWhileHeld()) sendAll(sock, reply.str());
}

void SimHttpCamera::holdReplies() {
  std::lock_guard lock(m_mutex);
  m_holdReplies = true;
}

void SimHttpCamera::releaseReplies() {
  {
    std::lock_guard lock(m_mutex);
    m_holdReplies = false;
  }
  m_released.notify_all();
}

bool SimHttpCamera::waitWhileHeld() {
  std::unique_lock lock(m_mutex);
  m_released.wait(lock, [this] { return !m_holdReplies || !m_running; });
  return m_running;
}

bool SimHttpCamera::pause(int ms) const {
  // Sleeps in slices to notice shutdown early: 250 ms becomes 100, 100 and 50.
  for (int left = ms; left > 0 && m_running; left -= kPollMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kPollMs)));
  }
  return m_running;
}

void SimHttpCamera::stream(int sock) {
  ++m_liveStreams;
  if (m_config.httpStatusLine &&
      !sendAll(sock, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")) {
    return;
  }
  // Bounded by the camera's life: every round checks the run flag.
  for (uint32_t frame = 0; m_running; ++frame) {
    // Tested before sending: a setting of 3 sends frames 0, 1 and 2.
    if (static_cast<int>(frame) == m_config.dropAfterFrames) return;
    if (static_cast<int>(frame) == m_config.corruptLengthAtFrame) {
      // The head announces the configured length, but 1000 filler bytes follow whatever it says,
      // and then the connection ends.
      sendAll(sock, frameHead(0, 0, frame / 25, frame, m_config.corruptLength) +
                        std::string(1000, '\x55'));
      return;
    }
    // The units repeat while the frame number keeps rising: with 48 units, frame 48 carries unit
    // 0.
    const std::string& unit = m_units[frame % m_units.size()];
    const int type = isKeyFrame(unit) ? 0 : 1;
    // Seconds come from the frame number at 25 a second, not from the sending pace: frame 60 is
    // stamped 2.
    if (!sendAll(sock, frameHead(type, 0, frame / 25, frame, static_cast<uint32_t>(unit.size())) +
                           unit)) {
      return;
    }
    if (!pause(m_config.frameIntervalMs)) return;
  }
}

}  // namespace orvella
