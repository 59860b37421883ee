// Sound, talk-back, SD-card playback, settings and many cameras at once, through the channel
// manager against simulated cameras.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "core/CAdpcm.h"
#include "platform/foundation/Documents.h"
#include "tests/core/AdpcmSamples.h"
#include "tests/core/CameraSimFixture.h"

namespace orvella::test {
namespace {

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

using CameraMedia = CameraSimTest;

TEST_F(CameraMedia, CameraSoundArrivesAsPcmAndTalkBackReachesTheCamera) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", m_dir.file("out.raw").c_str(), 1);
  setenv("SDL_DISKAUDIOFILEIN", m_dir.file("in.raw").c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "4", 1);
  // The microphone: half a second of a 300 Hz tone.
  constexpr int kSamples = 4096;
  const std::string microphone = toneOf300Hz(kSamples);
  ASSERT_TRUE(writeFileAtomically(m_dir.file("in.raw"), microphone));

  startSim(oneH264Camera());
  startOnline();
  ASSERT_EQ(m_manager->StartPPPPLivestream(kDid, 10, &m_view), 1);
  ASSERT_EQ(m_manager->StartPPPPAudio(kDid), 1);
  // Enough for the player to take one of its buffers from the audio ring.
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.audio.size() >= 24 * 1024; }, 10));
  // The same sound goes through the audio ring to the speaker, whose device writes it to a file.
  const std::string firstTwo = m_view.read([&] { return m_view.audio.substr(0, 2 * 1024); });
  EXPECT_TRUE(pollUntil(
      [&] {
        std::string played;
        readFile(m_dir.file("out.raw"), played);
        return played.find(firstTwo) != std::string::npos;
      },
      10));
  ASSERT_EQ(m_manager->StopPPPPAudio(kDid), 1);

  // Every block the camera sent once the player had started, decoded in order: the camera starts
  // on the request, before the player is up, and what comes before is not played.
  const std::vector<std::string> sent = sim->camera(kDid)->sentAudio();
  const std::string heard = m_view.read([&] { return m_view.audio; });
  ASSERT_EQ(heard.size() % 1024, 0u);
  size_t start = 0;
  while (start < sent.size() && decodeBlock(sent[start]) != heard.substr(0, 1024)) ++start;
  ASSERT_LE(start + heard.size() / 1024, sent.size()) << "the first block heard was not sent";
  for (size_t b = 0; b < heard.size() / 1024; ++b) {
    EXPECT_EQ(heard.substr(b * 1024, 1024), decodeBlock(sent[start + b])) << "block " << b;
  }

  // The microphone at its real pace: faster, it outruns the recorder's three buffers whenever the
  // callback that hands one back is late, and the sound it had for the missing one is lost.
  unsetenv("SDL_DISKAUDIODELAY");
  ASSERT_EQ(m_manager->StartPPPPTalk(kDid), 1);
  SimCamera* camera = sim->camera(kDid);
  for (int i = 0; i < 500 && camera->talkPcm().size() < kSamples; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(m_manager->StopPPPPTalk(kDid), 1);
  const std::vector<int16_t> talk = camera->talkPcm();
  ASSERT_GE(talk.size(), static_cast<size_t>(kSamples));
  // What the camera heard is the microphone through ADPCM: exactly the coder's round trip of each
  // 64 ms frame, and close to the sound itself.
  const std::vector<int16_t> original = samplesOf(microphone);
  double error = 0, power = 0;
  for (int frame = 0; frame < kSamples / 512; ++frame) {
    const std::vector<int16_t> expected = talkRoundTrip(microphone.data() + frame * 1024);
    for (int s = 0; s < 512; ++s) {
      const int at = frame * 512 + s;
      ASSERT_EQ(talk[at], expected[s]) << "sample " << at;
      error += std::pow(talk[at] - original[at], 2);
      power += std::pow(original[at], 2);
    }
  }
  EXPECT_LT(std::sqrt(error / power), 0.25);
}

// Three files on the card; the second has a 600 ms gap after its 20th frame.
SimConfig withSdCard(SimConfig config) {
  const auto frames =
      std::make_shared<const std::vector<std::string>>(splitAccessUnits(config.cameras[0].h264));
  std::vector<int> gaps(frames->size(), 40);
  gaps[19] = 600;
  config.cameras[0].sdFiles = {{"20240301080000_010.h264", frames, {}},
                               {"20240301090000_010.h264", frames, gaps},
                               {"20240301100000_010.h264", frames, {}}};
  return config;
}

TEST_F(CameraMedia, SdCardListArrivesWithItsEndAndAFilePlaysPacedByItsTimestamps) {
  startSim(withSdCard(oneH264Camera()));
  startOnline();
  ASSERT_EQ(m_manager->SetSDCardSearchDelegate(kDid, &m_view), 1);
  ASSERT_EQ(m_manager->PPPPGetSDCardRecordFileList(kDid, 0, 314), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.files.size() >= 3; }, 5));
  m_view.read([&] {
    ASSERT_EQ(m_view.files.size(), 3u);
    EXPECT_EQ(m_view.files[0].name, "20240301080000_010.h264");
    EXPECT_EQ(m_view.files[2].name, "20240301100000_010.h264");
    EXPECT_FALSE(m_view.files[0].end);
    EXPECT_FALSE(m_view.files[1].end);
    EXPECT_TRUE(m_view.files[2].end);
    EXPECT_EQ(m_view.files[2].pageCount, 1);
    EXPECT_GT(m_view.files[0].size, 0);
  });

  Recorder playback;
  m_manager->SetPlaybackDelegate(kDid, &playback);
  ASSERT_EQ(m_manager->PPPPStartPlayback(kDid, "20240301090000_010.h264", 0), 1);
  ASSERT_TRUE(playback.waitFor([&] { return playback.pictures.size() >= 30; }, 20));
  const std::vector<std::string> expected = ffmpegFrameMd5s(m_h264Path);
  playback.read([&] {
    for (size_t i = 0; i < 30; ++i) {
      // SD-card frames are never dropped: every picture, in order.
      EXPECT_EQ(playback.pictures[i].md5, expected[i]) << "picture " << i;
      if (i == 0) continue;
      const double gap = std::chrono::duration<double, std::milli>(playback.pictures[i].at -
                                                                   playback.pictures[i - 1].at)
                             .count();
      if (i == 20) {
        EXPECT_LT(gap, 300) << "a gap above 500 ms is shown after 30 ms";
      } else {
        EXPECT_GE(gap, 38) << "picture " << i;
      }
    }
  });
  EXPECT_EQ(m_manager->PPPPStopPlayback(kDid), 1);
}

// A key frame on the card longer than the playback ring: it and its P-frames are dropped and the
// file plays on from the next key frame.
TEST_F(CameraMedia, AnSdCardKeyFrameTooLongForTheRingIsDroppedUntilTheNextKeyFrame) {
  SimConfig config = oneH264Camera();
  std::vector<std::string> units = splitAccessUnits(config.cameras[0].h264);
  units[12] = withFillerData(units[12], 0x100000);
  config.cameras[0].sdFiles = {
      {"20240301080000_010.h264", std::make_shared<const std::vector<std::string>>(units), {}}};
  startSim(config);
  startOnline();
  Recorder playback;
  m_manager->SetPlaybackDelegate(kDid, &playback);
  ASSERT_EQ(m_manager->PPPPStartPlayback(kDid, "20240301080000_010.h264", 0), 1);
  ASSERT_TRUE(playback.waitFor([&] { return playback.pictures.size() >= 20; }, 20));
  const std::vector<std::string> expected = ffmpegFrameMd5s(m_h264Path);
  playback.read([&] {
    for (size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(playback.pictures[i].md5, expected[i < 12 ? i : i + 12]) << "picture " << i;
    }
  });
  // The long frame and the eleven P-frames after it never reached the ring.
  EXPECT_GE(m_manager->PlaybackFrameCounts(kDid)->figures()[FrameCounts::kGated], 12u);
  EXPECT_EQ(m_manager->PPPPStopPlayback(kDid), 1);
}

TEST_F(CameraMedia, StoppingSdCardPlaybackDropsTheFramesStillComing) {
  startSim(withSdCard(oneH264Camera()));
  startOnline();
  Recorder playback;
  m_manager->SetPlaybackDelegate(kDid, &playback);
  ASSERT_EQ(m_manager->PPPPStartPlayback(kDid, "20240301080000_010.h264", 0), 1);
  ASSERT_TRUE(playback.waitFor([&] { return playback.pictures.size() >= 5; }, 10));
  ASSERT_EQ(m_manager->PPPPStopPlayback(kDid), 1);
  const size_t shown = playback.read([&] { return playback.pictures.size(); });
  EXPECT_LT(shown, 45u);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(playback.read([&] { return playback.pictures.size(); }), shown);
  SimCamera* camera = sim->camera(kDid);
  for (int i = 0; i < 200 && camera->requests().back().rfind("livestream.cgi?streamid=17", 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(camera->requests().back().rfind("livestream.cgi?streamid=17&", 0), 0u);
  // The session lives on: the next request is answered.
  ASSERT_EQ(m_manager->SetResultDelegate(kDid, &m_view), 1);
  ASSERT_EQ(m_manager->CameraControl(kDid, 1, 77), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return !m_view.results.empty(); }, 5));
  EXPECT_EQ(camera->setting("vbright"), "77");
}

TEST_F(CameraMedia, SettingsWrittenToTheCameraAreReadBack) {
  // Found by LAN search and by punching at once, as cameras often are: the connect paths race.
  SimConfig config = oneH264Camera();
  config.devices[0].punch = true;
  startSim(config);
  startOnline();
  for (auto set :
       {&CPPPPChannelManagement::SetResultDelegate, &CPPPPChannelManagement::SetWifiParamDelegate,
        &CPPPPChannelManagement::SetAlarmDelegate}) {
    ASSERT_EQ((m_manager.get()->*set)(kDid, &m_view), 1);
  }
  ASSERT_EQ(m_manager->SetAlarm(kDid, 1, 7, 0, 0, 3, 1, 0, 1, 60, 1, 0), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return !m_view.results.empty(); }, 5));
  EXPECT_EQ(m_view.read([&] { return m_view.results[0]; }), 0);
  SimCamera* camera = sim->camera(kDid);
  EXPECT_EQ(camera->setting("alarm_motion_sensitivity"), "7");
  EXPECT_EQ(camera->setting("alarm_schedule_enable"), "1");
  EXPECT_EQ(camera->setting("alarm_schedule_mon_2"), "-1");

  ASSERT_EQ(m_manager->PPPPSetSystemParams(kDid, MSG_TYPE_GET_PARAMS, nullptr, 0), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return !m_view.alarms.empty() && !m_view.wifi.empty(); }, 5));
  m_view.read([&] {
    EXPECT_EQ(m_view.alarms[0].motion_armed, 1);
    EXPECT_EQ(m_view.alarms[0].motion_sensitivity, 7);
    EXPECT_EQ(m_view.alarms[0].presetsit, 3);
    EXPECT_EQ(m_view.alarms[0].upload_interval, 60);
    EXPECT_STREQ(m_view.wifi[0].ssid, "orvella-lab");
  });

  ASSERT_EQ(m_manager->PPPPSetSystemParams(kDid, MSG_TYPE_WIFI_SCAN, nullptr, 0), 1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.aps.size() >= 3; }, 5));
  m_view.read([&] {
    EXPECT_STREQ(m_view.aps[1].ssid, "lab-1");
    EXPECT_EQ(m_view.aps[0].bEnd + m_view.aps[1].bEnd, 0);
    EXPECT_EQ(m_view.aps[2].bEnd, 1);
  });
}

TEST_F(CameraMedia, PasswordsAndSettingsReachTheCameraAsTyped) {
  const std::string pwd = "Zq7-secret p@ss!x.1%41";
  SimConfig config = oneCamera();
  config.cameras[0].pwd = pwd;
  startSim(config);
  startOnline(kDid, pwd);
  ASSERT_EQ(m_manager->SetResultDelegate(kDid, &m_view), 1);
  ASSERT_EQ(m_manager->SetWifi(kDid, 1, "My Net & Cafe", 6, 0, 2, 4, 0, 1, "", "", "", "", 0, 0, 0,
                               0, "Zq7-secret+="),
            1);
  ASSERT_EQ(m_manager->SetMail(kDid, "me@x.org", "smtp.x.org", 25, 0, 1, "u", "p", "you@x.org", "",
                               "", ""),
            1);
  ASSERT_TRUE(m_view.waitFor([&] { return m_view.results.size() >= 2; }, 5));
  SimCamera* camera = sim->camera(kDid);
  EXPECT_EQ(camera->setting("wifi_ssid"), "My Net & Cafe");
  EXPECT_EQ(camera->setting("wifi_wpa_psk"), "Zq7-secret+=");
  EXPECT_EQ(camera->setting("mail_sender"), "me@x.org");
  EXPECT_EQ(camera->setting("mail_receiver1"), "you@x.org");
}

TEST_F(CameraMedia, TenCamerasStreamAtOnceAndStopAllEndsEveryThreadQuickly) {
  SimConfig config = oneH264Camera();
  const CameraConfig model = config.cameras[0];
  config.devices.clear();
  config.cameras.clear();
  std::vector<std::string> dids;
  for (int i = 0; i < 10; ++i) {
    dids.push_back("ORVL-00001" + std::to_string(i) + "-CAMSM");
    config.devices.push_back(lanDevice(dids.back().c_str()));
    config.cameras.push_back(model);
    config.cameras.back().did = dids.back();
  }
  startSim(config);
  const int baseline = threadCount();
  for (const auto& did : dids) ASSERT_EQ(m_manager->Start(did.c_str(), kUser, kPwd), 1);
  ASSERT_TRUE(m_status.waitFor(
      [&] {
        return std::count_if(m_status.statuses.begin(), m_status.statuses.end(), [](auto& s) {
                 return s.type == 0 && s.value == PPPP_STATUS_ON_LINE;
               }) == 10;
      },
      30));
  std::vector<Recorder> views(10);
  // A session reports status 2 just before it takes requests: one asked at once may be refused.
  for (size_t i = 0; i < dids.size(); ++i) {
    ASSERT_TRUE(pollUntil(
        [&] { return m_manager->StartPPPPLivestream(dids[i].c_str(), 10, &views[i]) == 1; }, 5));
  }
  for (auto& view : views) {
    ASSERT_TRUE(view.waitFor([&] { return view.pictures.size() >= 10; }, 30));
  }

  const Clock::time_point before = Clock::now();
  m_manager->StopAll();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 2.0);
  for (int i = 0; i < 100 && threadCount() > baseline; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(threadCount(), baseline);
}

}  // namespace
}  // namespace orvella::test
