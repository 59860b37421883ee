// The searcher over real sockets inside the test's own network namespace: a plain UDP socket
// plays the camera, so malformed answers can be sent exactly as they would arrive.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/CSearchDVS.h"
#include "core/SearchMessage.h"
#include "platform/foundation/Log.h"

namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// A UDP socket bound to INADDR_ANY:port (0 picks one), closed with the object.
class Udp {
 public:
  explicit Udp(uint16_t port) : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    timeval tv{0, 100 * 1000};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~Udp() { close(m_fd); }
  Udp(const Udp&) = delete;
  Udp& operator=(const Udp&) = delete;

  bool bound() const { return m_bound; }
  void sendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
    const sockaddr_in to = loopback(port);
    sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Bytes of the next datagram, or nothing after 100 ms.
  std::optional<std::vector<uint8_t>> receive() const {
    std::vector<uint8_t> buf(2048);
    const ssize_t n = recv(m_fd, buf.data(), buf.size(), 0);
    if (n < 0) return std::nullopt;
    buf.resize(static_cast<size_t>(n));
    return buf;
  }

 private:
  int m_fd;
  bool m_bound = false;
};

struct Report {
  std::string mac, name, addr, port, did;
};

class Collector : public SearchCameraResultProtocol {
 public:
  void SearchCameraResult(const std::string& mac, const std::string& name, const std::string& addr,
                          const std::string& port, const std::string& did) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_reports.push_back({mac, name, addr, port, did});
  }
  std::vector<Report> reports() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reports;
  }
  // Waits up to 2 s for `count` reports.
  bool waitFor(size_t count) {
    for (int i = 0; i < 200 && reports().size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return reports().size() >= count;
  }

 private:
  std::mutex m_lock;
  std::vector<Report> m_reports;
};

class LogCapture {
 public:
  LogCapture() {
    orvella::setLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_lines.push_back(line);
    });
  }
  ~LogCapture() { orvella::setLogSink(nullptr); }
  bool has(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& l : m_lines)
      if (l == line) return true;
    return false;
  }

 private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

int threadCount() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') ++n;
    closedir(dir);
  }
  return n;
}

// Waits (up to five seconds) until the kernel no longer lists a thread that has been joined: the
// joiner is woken before the thread's entry is removed.
void waitUntilGone(pid_t tid) {
  const std::string entry = "/proc/self/task/" + std::to_string(tid);
  for (int i = 0; i < 500 && access(entry.c_str(), F_OK) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The count once a thread has been started and joined: some runtimes (ThreadSanitizer's) add a
// helper thread of their own at the first start.
int baselineThreadCount() {
  pid_t tid = 0;
  std::thread([&] { tid = gettid(); }).join();
  waitUntilGone(tid);
  return threadCount();
}

// The count once it has come down to `expected`, or after five seconds: a joined thread may still
// be listed for a moment.
int threadCountSettled(int expected) {
  for (int i = 0; i < 500 && threadCount() != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return threadCount();
}

std::vector<uint8_t> answer(const char* ip, uint16_t port, const char* did, const char* name) {
  SearchAnswer a;
  a.ipaddr = ip;
  a.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  a.port = port;
  a.did = did;
  a.name = name;
  const auto packed = PackSearchAnswer(a);
  return std::vector<uint8_t>(packed.begin(), packed.end());
}

TEST(CSearchDVSTest, BindsTheFirstFreePortFrom9600) {
  std::vector<std::unique_ptr<Udp>> taken;
  for (uint16_t port = 9600; port <= 9604; ++port) {
    taken.push_back(std::make_unique<Udp>(port));
    ASSERT_TRUE(taken.back()->bound());
  }
  LogCapture logs;
  Collector collector;
  CSearchDVS search;
  search.SetSearchResultDelegate(&collector);
  ASSERT_EQ(search.Open(), 1);
  EXPECT_TRUE(logs.has("seraddr.sin_port: 9605"));
  Udp camera(0);
  camera.sendTo(9605, answer("10.99.0.7", 81, "ABCD-123456-EFGH", "Porch"));
  ASSERT_TRUE(collector.waitFor(1));
  const Report r = collector.reports()[0];
  EXPECT_EQ(r.mac, "001a2b3c4d5e");
  EXPECT_EQ(r.name, "Porch");
  EXPECT_EQ(r.addr, "10.99.0.7");
  EXPECT_EQ(r.port, "81");
  EXPECT_EQ(r.did, "ABCD-123456-EFGH");
}

TEST(CSearchDVSTest, FailsWithoutThreadsWhenEveryPortIsTaken) {
  std::vector<std::unique_ptr<Udp>> taken;
  for (uint16_t port = 9600; port <= 9609; ++port) taken.push_back(std::make_unique<Udp>(port));
  LogCapture logs;
  const int threadsBefore = baselineThreadCount();
  CSearchDVS search;
  EXPECT_EQ(search.Open(), 0);
  EXPECT_TRUE(logs.has("bind failed"));
  EXPECT_EQ(threadCountSettled(threadsBefore), threadsBefore);
  search.Close();
}

TEST(CSearchDVSTest, DropsMalformedDatagramsAndKeepsListening) {
  LogCapture logs;
  Collector collector;
  CSearchDVS search;
  search.SetSearchResultDelegate(&collector);
  ASSERT_EQ(search.Open(), 1);
  Udp camera(0);
  std::vector<uint8_t> shortBody = answer("10.99.0.8", 80, "SHORT-000001-BODY", "");
  shortBody.pop_back();  // a body of 271 bytes
  std::vector<uint8_t> badAddress = answer("10.99.0.8", 80, "BAD-000001-ADDR", "");
  memcpy(badAddress.data() + 4, "evil/path?", 11);
  const std::vector<std::vector<uint8_t>> malformed = {
      {},  // an empty datagram must not end the search
      {'D'},
      {'X', 'Y', 0x01, 0x08, 0, 0},
      {'D', 'H', 0x01, 0x01},
      {'D', 'H', 0x01, 0x08},
      shortBody,
      badAddress,
      std::vector<uint8_t>(1500, 0xFF),  // longer than a receive takes
  };
  for (const auto& bytes : malformed) camera.sendTo(9600, bytes);
  camera.sendTo(9600, answer("10.99.0.9", 8080, "GOOD-000001-CAMS", "Hall"));
  ASSERT_TRUE(collector.waitFor(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto reports = collector.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].did, "GOOD-000001-CAMS");
  EXPECT_TRUE(logs.has("search: dropped an answer with a body of 271 bytes"));
  EXPECT_TRUE(logs.has("search: dropped an answer whose address is not a dotted IPv4 address"));
}

TEST(CSearchDVSTest, SendsElevenRequestsToPort8600AndStopsSending) {
  Udp camera(SEARCH_PORT);
  ASSERT_TRUE(camera.bound());
  CSearchDVS search;
  ASSERT_EQ(search.Open(), 1);
  // One from the receive thread, ten 200 ms apart from the send thread; then silence. However
  // late the send thread runs, the eleven come; after them five intervals pass without another.
  using std::chrono::steady_clock;
  int requests = 0;
  const auto t0 = steady_clock::now();
  auto last = t0;
  while (steady_clock::now() - t0 < std::chrono::seconds(30)) {
    const auto got = camera.receive();
    if (!got) {
      if (requests >= 11 && steady_clock::now() - last > 5 * std::chrono::milliseconds(200)) break;
      continue;
    }
    const std::vector<uint8_t> expected = {'D', 'H', 0x01, 0x01};
    EXPECT_EQ(*got, expected);
    ++requests;
    last = steady_clock::now();
  }
  EXPECT_EQ(requests, 11);
}

TEST(CSearchDVSTest, OpenCloseCyclesLeaveNoThreadAndNoReportAfterClearing) {
  const int threadsBefore = baselineThreadCount();
  Udp camera(0);
  Collector collector;
  for (int cycle = 0; cycle < 20; ++cycle) {
    CSearchDVS search;
    search.SetSearchResultDelegate(&collector);
    ASSERT_EQ(search.Open(), 1) << cycle;
    EXPECT_EQ(search.Open(), 0);  // already open
    camera.sendTo(9600, answer("10.99.0.9", 80, "CYCL-000001-ABCD", "x"));
    if (cycle % 2) search.Close();  // else the destructor closes
  }
  EXPECT_EQ(threadCountSettled(threadsBefore), threadsBefore);

  CSearchDVS search;
  search.SetSearchResultDelegate(&collector);
  ASSERT_EQ(search.Open(), 1);
  search.SetSearchResultDelegate(nullptr);
  const size_t before = collector.reports().size();
  camera.sendTo(9600, answer("10.99.0.9", 80, "LATE-000001-ABCD", "x"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(collector.reports().size(), before);
  search.Close();
  search.Close();
  EXPECT_EQ(threadCountSettled(threadsBefore), threadsBefore);
}

}  // namespace
