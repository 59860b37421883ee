// Camera sessions through the channel manager against simulated cameras: connecting, live video,
// losses and reconnects, final failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/foundation/Documents.h"
#include "tests/core/CameraSimFixture.h"

namespace orvella::test {
namespace {

constexpr int kMode = 100;  // statusValues() reports mode m as 100 + m

bool has(const std::vector<std::string>& requests, const std::string& cgi) {
  return std::any_of(requests.begin(), requests.end(),
                     [&](const std::string& r) { return r.rfind(cgi, 0) == 0; });
}

using CameraSession = CameraSimTest;

TEST_F(CameraSession, ConnectsThenStreamsLiveH264DecodedAsFfmpegDecodesIt) {
  startSim(oneH264Camera());
  startOnline();
  EXPECT_EQ(statusValues(), (std::vector<int>{0, kMode + PPPP_MODE_P2P, 2}));

  // The session asks for a snapshot and checks the account on its own.
  ASSERT_TRUE(m_status.waitFor([&] { return !m_status.snapshots.empty(); }, 5));
  const ImagePtr snapshot = m_status.read([&] { return Image::fromJPEG(m_status.snapshots[0]); });
  ASSERT_TRUE(snapshot);
  EXPECT_GT(snapshot->width(), 0);
  // The account check was queued behind the snapshot and may still be on its way.
  ASSERT_TRUE(pollUntil([&] { return sim->camera(kDid)->requests().size() >= 2; }, 5));
  const auto requests = sim->camera(kDid)->requests();
  EXPECT_TRUE(requests[0].rfind("snapshot.cgi", 0) == 0);
  EXPECT_TRUE(requests[1].rfind("check_user.cgi", 0) == 0);

  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  constexpr size_t kPictures = 30;
  // Each frame's undecoded bytes follow its picture through a second callback: wait for both.
  ASSERT_TRUE(m_view.waitFor(
      [&] { return m_view.pictures.size() >= kPictures && m_view.h264.size() >= kPictures; }, 20));

  const std::vector<std::string> expected = ffmpegFrameMd5s(m_h264Path);
  ASSERT_EQ(expected.size(), 50u);
  std::string stream;
  readFile(m_h264Path, stream);
  const std::vector<std::string> units = splitAccessUnits(stream);
  m_view.read([&] {
    EXPECT_EQ(m_view.codecs, std::vector<int>{1});
    // Pictures come in stream order, bit-exact. Frames still waiting when the next key frame
    // arrives are dropped, so only the tail of a group of pictures may be missing.
    size_t next = 0;
    for (size_t i = 0; i < kPictures; ++i) {
      const auto& p = m_view.pictures[i];
      EXPECT_EQ(p.width, 320);
      EXPECT_EQ(p.height, 240);
      const size_t at = static_cast<size_t>(std::find(expected.begin(), expected.end(), p.md5) -
                                            expected.begin());
      ASSERT_LT(at, expected.size()) << "picture " << i << " is none of ffmpeg's";
      if (at < next) break;  // the camera's stream started over
      if (at != next) EXPECT_EQ(at % 12, 0u) << "frames " << next << " to " << at - 1 << " lost";
      // The undecoded frame behind each picture is handed on as well, with its kind.
      EXPECT_EQ(m_view.h264[i], units[at]) << "frame " << at;
      EXPECT_EQ(m_view.h264Types[i], at % 12 == 0 ? AV_FRAME_TYPE_I : AV_FRAME_TYPE_P);
      next = at + 1;
    }
    EXPECT_GE(next, 25u);
  });
  EXPECT_EQ(m_manager->StopPPPPLivestream(kDid), 1);
  SimCamera* camera = sim->camera(kDid);
  for (int i = 0; i < 200 && !has(camera->requests(), "livestream.cgi?streamid=16&"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(has(camera->requests(), "livestream.cgi?streamid=16&"));
}

TEST_F(CameraSession, ARelayOnlyCameraGivesItsSnapshotAndLiveVideoThroughTheRelay) {
  SimConfig config = oneH264Camera();
  config.servers.resize(3);  // as the application's own list: one relay port ask per server
  config.devices = {relayDevice(kDid)};
  startSim(config);
  ASSERT_NO_FATAL_FAILURE(startOnline());
  EXPECT_EQ(statusValues(), (std::vector<int>{0, kMode + PPPP_MODE_RELAY, 2}));
  const ImagePtr snapshot = m_status.read([&] { return Image::fromJPEG(m_status.snapshots[0]); });
  ASSERT_TRUE(snapshot);

  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.pictures.size() >= 30; }, 20));
  const std::vector<std::string> expected = ffmpegFrameMd5s(m_h264Path);
  m_view.read([&] {
    for (size_t i = 0; i < 30; ++i)
      EXPECT_NE(std::find(expected.begin(), expected.end(), m_view.pictures[i].md5), expected.end())
          << "picture " << i << " is none of ffmpeg's";
  });
}

TEST_F(CameraSession, AJpegCameraGivesPicturesAndTheirBytes) {
  SimConfig config = oneCamera();
  config.cameras[0].jpeg = true;
  startSim(config);
  startOnline();
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  // The picture and its bytes come through two callbacks, one after the other: wait for both.
  ASSERT_TRUE(
      m_view.waitFor([&] { return m_view.images.size() >= 6 && m_view.jpegs.size() >= 6; }, 10));
  m_view.read([&] {
    EXPECT_EQ(m_view.codecs, std::vector<int>{0});
    EXPECT_TRUE(m_view.pictures.empty());
    for (size_t i = 0; i < 6; ++i) {
      ASSERT_TRUE(m_view.images[i]) << i;
      EXPECT_EQ(m_view.images[i]->width(), 160);
      const ImagePtr again = Image::fromJPEG(m_view.jpegs[i]);
      ASSERT_TRUE(again);
      EXPECT_EQ(again->rgba(), m_view.images[i]->rgba());
    }
  });
}

constexpr size_t kRingPayload = 0x100000 - VIDEO_BUF_HEAD::kSize;

TEST_F(CameraSession, AJpegTooLongForTheRingIsReadPastAndTheNextPicturesShown) {
  SimConfig config = oneCamera();
  config.cameras[0].jpeg = true;
  config.cameras[0].jpegs = {std::string(100, 'a'), std::string(kRingPayload + 1, 'k'),
                             std::string(100, 'b'), std::string(kRingPayload, 'j')};
  startSim(config);
  startOnline();
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.jpegs.size() >= 6; }, 20));
  m_view.read([&] {
    for (const std::string& jpeg : m_view.jpegs) EXPECT_NE(jpeg[0], 'k');
    EXPECT_NE(std::find(m_view.jpegs.begin(), m_view.jpegs.end(), std::string(100, 'b')),
              m_view.jpegs.end());
    EXPECT_NE(std::find(m_view.jpegs.begin(), m_view.jpegs.end(), std::string(kRingPayload, 'j')),
              m_view.jpegs.end())
        << "the largest frame the ring holds still comes";
  });
  EXPECT_EQ(m_status.read([&] { return m_status.statuses.size(); }), before) << "still on line";
}

// A key frame too long for the ring: it and the frames that refer to it are dropped, and the
// picture goes on from the next key frame.
TEST_F(CameraSession, AKeyFrameTooLongForTheRingIsDroppedUntilTheNextKeyFrame) {
  SimConfig config = oneH264Camera();
  std::vector<std::string> units = splitAccessUnits(config.cameras[0].h264);
  units[12] = withFillerData(units[12], kRingPayload);
  config.cameras[0].h264.clear();
  for (const std::string& unit : units) config.cameras[0].h264 += unit;
  startSim(config);
  startOnline();
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  const auto shown = [&](size_t unit) {
    return std::find(m_view.h264.begin(), m_view.h264.end(), units[unit]) != m_view.h264.end();
  };
  ASSERT_TRUE(m_view.waitFor([&] { return shown(24) && shown(25) && shown(26); }, 30));
  m_view.read([&] {
    for (size_t unit = 12; unit < 24; ++unit) EXPECT_FALSE(shown(unit)) << "frame " << unit;
  });
}

// Frames held back on the link come in pairs; with a key frame every fifth frame, every other key
// frame arrives in one datagram with the frame before it, which the consumer has had no moment to
// take yet. That frame is no backlog: it is still shown, and no frame is lost.
TEST_F(CameraSession, AFrameThatArrivesWithTheNextKeyFrameIsStillShown) {
  // Small enough for a frame and the key frame after it to travel in one datagram.
  const std::string path = makeH264(m_dir, "pairs.h264", 48, 32, 50, "-bf 0 -g 5");
  std::string stream;
  readFile(path, stream);
  const std::vector<std::string> units = splitAccessUnits(stream);
  ASSERT_EQ(units.size(), 50u);
  SimConfig config = oneCamera();
  config.cameras[0].h264 = stream;
  config.cameras[0].fps = 10;
  config.cameras[0].framesPerSend = 2;
  startSim(config);
  startOnline();
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  constexpr size_t kFrames = 25;  // two such key frames at least
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.h264.size() >= kFrames; }, 20));
  m_view.read([&] {
    // Small frames may repeat byte for byte: each is compared with the one due in its place.
    const size_t first =
        static_cast<size_t>(std::find(units.begin(), units.end(), m_view.h264[0]) - units.begin());
    ASSERT_LT(first, units.size());
    for (size_t i = 1; i < kFrames; ++i) {
      ASSERT_EQ(m_view.h264[i], units[(first + i) % units.size()])
          << "frame " << (first + i) % units.size() << " lost";
    }
  });
}

// Heads and payloads that arrive in halves 150 ms apart: the reads time out part-way through
// both, and every byte still lands in its place.
TEST_F(CameraSession, ReadsThatTimeOutPartWayThroughAFrameLoseNoByte) {
  SimConfig config = oneCamera();
  config.cameras[0].jpeg = true;
  config.cameras[0].fps = 2;
  config.cameras[0].halfGapMs = 150;
  config.cameras[0].jpegs = {std::string(3001, 'a'), std::string(17, 'b'), std::string(5000, 'c')};
  startSim(config);
  startOnline();
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.jpegs.size() >= 4; }, 20));
  m_view.read([&] {
    const auto& sent = config.cameras[0].jpegs;
    const auto first = std::find(sent.begin(), sent.end(), m_view.jpegs[0]);
    ASSERT_NE(first, sent.end());
    for (size_t i = 0; i < 4; ++i) {
      const size_t at = (static_cast<size_t>(first - sent.begin()) + i) % sent.size();
      EXPECT_EQ(m_view.jpegs[i], sent[at]) << "picture " << i;
    }
  });
  EXPECT_EQ(m_status.read([&] { return m_status.statuses.size(); }), before) << "still on line";
}

// A reader that has to end (here: sound blocks above the limit) takes the camera off line, and
// the session reconnects as after any lost connection.
TEST_F(CameraSession, AReaderThatEndsReportsTheConnectionLostAndReconnects) {
  SimConfig config = oneH264Camera();
  config.cameras[0].audioBlockBytes = kMaxAudioPayload + 1;
  startSim(config);
  startOnline();
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_EQ(m_manager->StartPPPPAudio(kDid), 1);
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= before + 4; }, 10));
  auto values = statusValues();
  values.erase(values.begin(), values.begin() + static_cast<long>(before));
  EXPECT_EQ(values, (std::vector<int>{4, 0, kMode + PPPP_MODE_P2P, 2}));
  std::lock_guard<std::mutex> g(m_logMutex);
  EXPECT_EQ(std::count(m_logs.begin(), m_logs.end(), "recv audio data is invalid!!"), 1);
}

bool aConnectWaits() {
  PPPP_Session info{};
  for (int slot = 0; slot < 32; ++slot)
    if (PPPP_Check(slot, &info) > 0) return true;
  return false;
}

TEST_F(CameraSession, StoppingOneCameraLeavesAnotherCamerasConnectWaiting) {
  const char* const muted = "ORVL-000002-MUTED";  // the servers know it, it never answers
  SimConfig config = oneCamera();
  config.devices.push_back({.did = muted, .punch = true, .mute = true});
  startSim(config);
  startOnline();
  ASSERT_EQ(m_manager->Start(muted, kUser, kPwd), 1);
  ASSERT_TRUE(pollUntil(aConnectWaits, 5));
  ASSERT_EQ(m_manager->Stop(kDid), 1);
  EXPECT_TRUE(aConnectWaits()) << "stopping a camera broke another camera's connect";
  // Its own stop breaks its own connect and reports nothing more.
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });
  ASSERT_EQ(m_manager->Stop(muted), 1);
  EXPECT_FALSE(aConnectWaits());
  EXPECT_EQ(m_status.read([&] { return m_status.statuses.size(); }), before);
}

TEST_F(CameraSession, ARestartedCameraIsLostOnceThenBackWithinAboutThreeSeconds) {
  startSim(oneH264Camera());
  startOnline();
  SimCamera* camera = sim->camera(kDid);
  ASSERT_TRUE(m_status.waitFor([&] { return !m_status.snapshots.empty(); }, 5));
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });

  camera->stop();
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() > before; }, 5));
  const Clock::time_point lost = m_status.read([&] { return m_status.statuses.back().at; });
  // While disconnected a request is refused and never sent, not even after the reconnect. Status 4
  // comes just before the session stops taking requests; one taken in that moment is dropped with
  // the other unsent ones.
  EXPECT_TRUE(pollUntil(
      [&] { return m_manager->PPPPSetSystemParams(kDid, MSG_TYPE_GET_MISC, nullptr, 0) == 0; }, 2));
  camera->restart();

  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= before + 4; }, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto values = statusValues();
  values.erase(values.begin(), values.begin() + static_cast<long>(before));
  EXPECT_EQ(values, (std::vector<int>{4, 0, kMode + PPPP_MODE_P2P, 2}));
  const double back = m_status.read([&] {
    return std::chrono::duration<double>(m_status.statuses[before + 1].at - lost).count();
  });
  EXPECT_GT(back, 2.5);
  EXPECT_LT(back, 4.5);

  // On line again: requests flow, live video starts again.
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.pictures.size() >= 5; }, 10));
  EXPECT_FALSE(has(camera->requests(), "get_misc.cgi"));
}

TEST_F(CameraSession, StartingAWaitingSessionAgainReconnectsAtOnce) {
  startSim(oneH264Camera());
  startOnline();
  SimCamera* camera = sim->camera(kDid);
  const size_t before = m_status.read([&] { return m_status.statuses.size(); });
  camera->stop();
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() > before; }, 5));
  camera->restart();
  const Clock::time_point asked = Clock::now();
  EXPECT_EQ(m_manager->Start(kDid, kUser, kPwd), 0);  // exists: reconnects now
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() > before + 1; }, 5));
  const double waited = m_status.read([&] {
    return std::chrono::duration<double>(m_status.statuses[before + 1].at - asked).count();
  });
  EXPECT_EQ(statusValues()[before + 1], 0);
  EXPECT_LT(waited, 1.0);
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= before + 4; }, 10));
  EXPECT_EQ(statusValues().back(), 2);
}

TEST_F(CameraSession, AWrongPasswordIsReportedAsStatus8AfterConnecting) {
  startSim(oneH264Camera());
  ASSERT_EQ(m_manager->Start(kDid, kUser, "Zq7-secret-wrong"), 1);  // no snapshot comes
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= 4; }, 15));
  EXPECT_EQ(statusValues(), (std::vector<int>{0, kMode + PPPP_MODE_P2P, 2, 8}));
  // The camera answered nothing but the account check.
  EXPECT_TRUE(m_status.read([&] { return m_status.snapshots.empty(); }));
}

struct FinalCase {
  const char* name;
  ServerMode server;
  const char* did;
  int status;
};

void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.name; }

class FinalStatus : public CameraSimTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(FinalStatus, EndsTheSessionWithItsStatus) {
  SimConfig config = oneH264Camera();
  config.servers[0].mode = GetParam().server;
  config.devices[0].lan = false;  // only the server's word counts
  config.devices[0].punch = true;
  startSim(config);
  ASSERT_EQ(m_manager->Start(GetParam().did, kUser, kPwd), 1);
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= 2; }, 15));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(statusValues(), (std::vector<int>{0, GetParam().status}));
  // An ended session is not woken by a second start, and stopping it joins nothing twice.
  EXPECT_EQ(m_manager->Start(GetParam().did, kUser, kPwd), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(statusValues().size(), 2u);
  EXPECT_EQ(m_manager->Stop(GetParam().did), 1);
  EXPECT_EQ(m_manager->Stop(GetParam().did), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalStatus,
                         ::testing::Values(FinalCase{"Offline", ServerMode::Offline, kDid, 6},
                                           FinalCase{"InvalidId", ServerMode::Normal,
                                                     "ORVL-999999-NOONE", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraSession, SevenTimeOutsInARowEndWithStatus7) {
  SimConfig config = oneH264Camera();
  config.servers[0].mode = ServerMode::Silent;
  config.devices[0].lan = false;
  startSim(config);
  ASSERT_EQ(m_manager->Start(kDid, kUser, kPwd), 1);
  ASSERT_TRUE(m_status.waitFor([&] { return m_status.statuses.size() >= 8; }, 90));
  EXPECT_EQ(statusValues(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 7}));
  m_status.read([&] {
    // Each retry waits about 3 s after the previous attempt's time-out.
    for (size_t i = 1; i < 7; ++i) {
      const double gap =
          std::chrono::duration<double>(m_status.statuses[i].at - m_status.statuses[i - 1].at)
              .count();
      EXPECT_GT(gap, 3.0) << i;
    }
  });
}

}  // namespace
}  // namespace orvella::test
