/*
 * Runs CCameraMediaSource against a simulated HTTP camera on this machine and compares what it
 * hands out with ffmpeg's own decode of the same stream. A network test builds the camera first,
 * then a Live, which ties a ring and a Viewer to the source. After Start the source's threads call
 * the Viewer, whose vectors the test polls through waitFor under the Viewer's mutex. Stop comes
 * before the final checks, which rely on no more callbacks arriving. The last test opens no
 * connection and looks only at the request text.
 */
#include "core/CCameraMediaSource.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Documents.h"
#include "sim/SimHttpCamera.h"
#include "tests/core/MediaFixtures.h"

// Present under ASan and TSan: lets a test see the size of every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {

// Largest single allocation since the last watchAllocations call. It is atomic because the hook
// runs on whichever thread allocates.
std::atomic<size_t> g_largestAllocation{0};

// Runs inside the allocator, so it must not allocate itself. A failed exchange reloads `seen`,
// which keeps the maximum right between threads: with seen 100 and size 300, if another thread
// stores 500 first, the exchange fails, seen becomes 500 and the loop ends with 500 kept.
void recordAllocation(const volatile void*, size_t size) {
  size_t seen = g_largestAllocation.load();
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
}

void ignoreFree(const volatile void*) {}

// The static makes the hooks go in once per process, while each call starts the maximum again from
// 0. Without a sanitizer the weak symbol is null and the result is false, which tells the caller
// to skip its size check.
bool watchAllocations() {
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks != nullptr &&
      __sanitizer_install_malloc_and_free_hooks(recordAllocation, ignoreFree) != 0;
  g_largestAllocation = 0;
  return installed;
}

// Collects what a source hands out, from its threads.
struct Viewer : PPPPObjectProtocol, NotifyMessageProtocol {
  // Guards the three vectors below, which the source's threads fill while the test thread reads
  // them.
  std::mutex mutex;
  std::vector<std::string> pictures;  // MD5 of each YUV picture
  std::vector<int> rawTypes;
  std::vector<int> messages;

  void YUVNotify(const uint8_t* yuv, int length, int, int, unsigned, const char*) override {
    // Hashed before the lock is taken, so a slow MD5 does not hold up the other callbacks or the
    // polling test.
    const std::string md5 = orvella::test::md5Hex(yuv, length);
    std::lock_guard lock(mutex);
    pictures.push_back(md5);
  }
  void H264Data(const uint8_t*, int, int type, unsigned, const char*) override {
    std::lock_guard lock(mutex);
    rawTypes.push_back(type);
  }
  void NotifyMessage(int code) override {
    std::lock_guard lock(mutex);
    messages.push_back(code);
  }
  // Calls `done` with the mutex held, so the predicate may read the vectors but must not lock the
  // mutex again, which would deadlock. The lock is let go before each 10 ms sleep so that
  // callbacks can get in. False means the time ran out.
  template <class F>
  bool waitFor(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(mutex);
        if (done()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// Member order matters: viewer and ring stand before source, so the source is destroyed first,
// while the objects it points to still exist. The default password has to match the one in
// cameraConfig.
struct Live {
  explicit Live(const std::string& host, int port, const std::string& pwd = "pass word&=")
      : source(host.c_str(), port, ENUM_VIDEO_MODE_H264, "admin", pwd.c_str(), &ring) {
    // The allocation limit and the over-long key frame in the tests below are both built on this 1
    // MiB.
    ring.Create(1024 * 1024);
    source.SetFrameReceiver(&viewer);
    source.SetMessageReceiver(&viewer);
  }
  Viewer viewer;
  CCircleBuf ring;
  CCameraMediaSource source;
};

// The space, & and = in the password have a meaning in a URL, so logging in also exercises the
// encoding of the query.
orvella::HttpCameraConfig cameraConfig() {
  orvella::HttpCameraConfig c;
  c.user = "admin";
  c.pwd = "pass word&=";
  return c;
}

TEST(CCameraMediaSourceTest, LivePicturesEqualFfmpegsDecodeOfTheCamerasStream) {
  orvella::SimHttpCamera camera(cameraConfig());
  ASSERT_TRUE(camera.ok());
  // One MD5 per frame in stream order. The index into this list serves below as the index into the
  // access units too, which is why the two sizes must be equal.
  const std::vector<std::string> expected = orvella::test::ffmpegFrameMd5s(camera.h264Path());
  ASSERT_GE(expected.size(), 24u);

  Live live("localhost", camera.port());
  live.source.Start();
  ASSERT_TRUE(live.viewer.waitFor([&] { return live.viewer.pictures.size() >= 24; }, 30));
  live.source.Stop();

  // The camera sends its file over and over. A key frame throws out the frames the play thread has
  // not reached yet (it fell behind), so each picture is a later one of ffmpeg's in the same group
  // of pictures, or the key frame's of another group.
  std::string file;
  ASSERT_TRUE(orvella::readFile(camera.h264Path(), file));
  const std::vector<std::string> units = orvella::splitAccessUnits(file);
  ASSERT_EQ(units.size(), expected.size());
  ASSERT_TRUE(orvella::isKeyFrame(units[0]));
  // Walks back to the nearest key frame at or before i. It stops at index 0 at the latest, since
  // units[0] was just checked to be one. With key frames at 0 and 12, groupOf(17) is 12.
  auto groupOf = [&](size_t i) {
    while (!orvella::isKeyFrame(units[i])) --i;
    return i;
  };
  std::lock_guard lock(live.viewer.mutex);
  // `at` is ffmpeg's index of the previous picture. With key frames at 0 and 12 and at = 5, index
  // 7 passes as `next` and 12 as `key`. 13 fails, because its group was entered without its key
  // frame, and 3 fails, because it goes back within the group.
  for (size_t p = 0, at = 0; p < 24; ++p) {
    // Finds the first equal MD5, so a picture that repeats in the file would be taken for its
    // earliest frame.
    const auto found = std::find(expected.begin(), expected.end(), live.viewer.pictures[p]);
    ASSERT_NE(found, expected.end()) << "picture " << p << " is none of ffmpeg's";
    const size_t i = found - expected.begin();
    const bool next = p > 0 && i > at && groupOf(i) == groupOf(at);
    const bool key = i == groupOf(i) && (p == 0 || groupOf(i) != groupOf(at));
    ASSERT_TRUE(next || key) << "picture " << p << " is ffmpeg's " << i << ", after " << at;
    at = i;
  }
  ASSERT_FALSE(live.viewer.rawTypes.empty());
  EXPECT_EQ(live.viewer.rawTypes[0], 0);  // a key frame first
  // Frames other than key frames must reach the raw callback as well.
  EXPECT_NE(std::find(live.viewer.rawTypes.begin(), live.viewer.rawTypes.end(), 1),
            live.viewer.rawTypes.end());
  EXPECT_TRUE(live.viewer.messages.empty());
}

TEST(CCameraMediaSourceTest, ConnectionTroubleIsReportedOnceWithItsCode) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*configure)(orvella::HttpCameraConfig&);
    const char* host;  // nullptr: the camera
    int port;          // 0: the camera's
    const char* pwd;
    int code;
  };
  const Case cases[] = {
      {"camera drops the connection", [](auto& c) { c.dropAfterFrames = 5; }, nullptr, 0, nullptr,
       MEDIA_SOURCE_RECEIVE_FAILED},
      {"HTTP status line before the frames", [](auto& c) { c.httpStatusLine = true; }, nullptr, 0,
       nullptr, MEDIA_SOURCE_RECEIVE_FAILED},
      {"frame length above the limit",
       [](auto& c) {
         c.corruptLengthAtFrame = 3;
         // As a signed 32-bit number this length is -16, so it also catches a limit check that
         // would let negative values through.
         c.corruptLength = 0xFFFFFFF0;
       },
       nullptr, 0, nullptr, MEDIA_SOURCE_RECEIVE_FAILED},
      {"huge frame length, then the camera closes", [](auto& c) { c.corruptLengthAtFrame = 3; },
       nullptr, 0, nullptr, MEDIA_SOURCE_RECEIVE_FAILED},
      {"wrong password", [](auto&) {}, nullptr, 0, "wrong", MEDIA_SOURCE_RECEIVE_FAILED},
      {"nothing listens on the port", [](auto&) {}, "127.0.0.1", 1, nullptr,
       MEDIA_SOURCE_CONNECT_FAILED},
      {"host name does not resolve", [](auto&) {}, "bad..name", 80, nullptr,
       MEDIA_SOURCE_RESOLVE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvella::HttpCameraConfig config = cameraConfig();
    c.configure(config);
    orvella::SimHttpCamera camera(config);
    ASSERT_TRUE(camera.ok());
    // The maximum is reset after the camera is set up and before Live exists, so the ring's own 1
    // MiB is counted. The hooks see the whole process, and the limit below leaves 4096 bytes above
    // the ring's 1048576.
    const bool watching = watchAllocations();
    Live live(c.host ? c.host : "127.0.0.1", c.port ? c.port : camera.port(),
              c.pwd ? c.pwd : config.pwd);
    live.source.Start();
    ASSERT_TRUE(live.viewer.waitFor([&] { return !live.viewer.messages.empty(); }, 15));
    // Nothing further arrives once the receive thread has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    live.source.Stop();
    // Comparing with a one-element vector checks the code and that it came once. The vector is
    // read without the lock, which relies on Stop having ended the callbacks.
    EXPECT_EQ(live.viewer.messages, std::vector<int>{c.code});
    // The ring's own storage is the largest thing a source may hold.
    if (watching) EXPECT_LE(g_largestAllocation.load(), 1024u * 1024u + 4096u);
  }
}

// A key frame longer than the ring is read past, and the picture goes on from the next key frame.
TEST(CCameraMediaSourceTest, AKeyFrameLongerThanTheRingIsReadPastAndThePictureGoesOn) {
  orvella::test::TempDir dir;
  // Without B-frames the decoding order is the display order, so access unit i yields expected[i].
  // The test takes frames 12 and 24 to be key frames.
  const std::string path = orvella::test::makeH264(dir, "made.h264", 320, 240, 36, "-bf 0");
  ASSERT_FALSE(path.empty());
  const std::vector<std::string> expected = orvella::test::ffmpegFrameMd5s(path);
  std::string file;
  ASSERT_TRUE(orvella::readFile(path, file));
  std::vector<std::string> units = orvella::splitAccessUnits(file);
  ASSERT_EQ(units.size(), 36u);
  // Filler data carries no picture, so the MD5s taken from the unpadded file still hold. Its size
  // is that of the ring, so this unit cannot fit once the frame head is added.
  units[12] = orvella::test::withFillerData(units[12], 1024 * 1024);
  std::string padded;
  for (const std::string& unit : units) padded += unit;
  ASSERT_TRUE(orvella::writeFileAtomically(dir.file("padded.h264"), padded));

  orvella::HttpCameraConfig config = cameraConfig();
  config.h264Path = dir.file("padded.h264");
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  Live live("127.0.0.1", camera.port());
  live.source.Start();
  // Reads the pictures without locking: it runs either inside waitFor, which holds the mutex, or
  // after the lock_guard below.
  const auto shown = [&](size_t frame) {
    return std::find(live.viewer.pictures.begin(), live.viewer.pictures.end(), expected[frame]) !=
           live.viewer.pictures.end();
  };
  // Frame 25 needs frame 24 as its reference, so seeing both shows that decoding really resumed
  // and did not stop at the key frame.
  ASSERT_TRUE(live.viewer.waitFor([&] { return shown(24) && shown(25); }, 30));
  live.source.Stop();
  std::lock_guard lock(live.viewer.mutex);
  // Frames 13 to 23 depend on the skipped key frame 12, so none of them may be shown, in whichever
  // round of the repeated file.
  for (size_t frame = 12; frame < 24; ++frame) EXPECT_FALSE(shown(frame)) << "frame " << frame;
  EXPECT_TRUE(live.viewer.messages.empty());
}

// A port whose accept queue is full: a further connect waits unanswered.
class FullListener {
 public:
  // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. Nothing
  // is accepted, so the fillers use up the short queue that a backlog of 0 gives. They are
  // non-blocking because a connect left unanswered would otherwise hang this constructor.
  FullListener() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), len);
    listen(m_listen, 0);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    for (int& c : m_fillers) {
      c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }
  ~FullListener() {
    for (int c : m_fillers) close(c);
    close(m_listen);
  }
  int port() const { return m_port; }

 private:
  int m_listen = -1;
  int m_fillers[3] = {-1, -1, -1};
  int m_port = 0;
};

TEST(CCameraMediaSourceTest, StopReturnsAtOnceWithoutAMessage) {
  orvella::HttpCameraConfig config = cameraConfig();
  config.frameIntervalMs = 60000;  // one frame, then a long silence
  orvella::SimHttpCamera camera(config);
  ASSERT_TRUE(camera.ok());
  // Has to outlive the loop: the queue stays full only while the filler sockets are open.
  FullListener unanswered;
  const struct {
    const char* name;
    int port;
    bool firstFrame;  // wait for it before stopping
  } cases[] = {
      {"while waiting for a head", camera.port(), true},
      {"while connecting", unanswered.port(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Live live("127.0.0.1", c.port);
    live.source.Start();
    // The connecting case has no event to wait for, so there Stop follows Start directly.
    if (c.firstFrame) {
      ASSERT_TRUE(live.viewer.waitFor([&] { return !live.viewer.rawTypes.empty(); }, 10));
    }
    const auto t0 = std::chrono::steady_clock::now();
    live.source.Stop();
    // A Stop that waited for the next frame would take up to 60 s, and one that waited for the
    // unanswered connect would also run far past this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    std::lock_guard lock(live.viewer.mutex);
    EXPECT_TRUE(live.viewer.messages.empty());
  }
}

TEST(CCameraMediaSourceTest, RequestCarriesTheAccountEncodedAndEndsWithAnEmptyLine) {
  // The ring gets no storage and the source is not started, as the text depends on the
  // constructor's arguments alone.
  CCircleBuf ring;
  CCameraMediaSource source("cam.local", 8080, ENUM_VIDEO_MODE_H264, "ad min", "p&w=d", &ring);
  char text[CCameraMediaSource::kRequestSize];
  const int n = source.GetRequestText(text, sizeof text);
  const std::string request(text, n);
  // An unencoded & would end the password after "p", and the camera would see "w=d" as a parameter
  // of its own.
  EXPECT_EQ(request.substr(0, request.find("\r\n")),
            "GET /livestream.cgi?user=ad%20min&pwd=p%26w%3Dd&streamid=10&audio=0& HTTP/1.1");
  EXPECT_NE(request.find("\r\nHost: cam.local:8080\r\nConnection: Keep-Alive\r\n\r\n"),
            std::string::npos);
  // The first empty line is also the end of the text. The check would fail too if the returned
  // length counted a terminating zero.
  EXPECT_EQ(request.size() - 4, request.find("\r\n\r\n"));
  // The request is at least 127 bytes long, so 100 cannot hold it, and the result is 0 instead of
  // a cut request.
  EXPECT_EQ(source.GetRequestText(text, 100), 0);
}

}  // namespace
