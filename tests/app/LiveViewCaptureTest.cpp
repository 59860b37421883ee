// Pictures, recordings, listening and talk from the live view, touched on the screen as a person
// would, against a simulated P2P camera: the files, their index entries, the free-space rules
// (the file system's figures stood in for), the recording played back, and the sound both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "app/CaptureFileName.h"
#include "app/FreeSpaceReport.h"
#include "core/CAdpcm.h"
#include "core/CLocalPlayback.h"
#include "core/CRecordFileReader.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/FileSystemSpace.h"
#include "platform/foundation/Image.h"
#include "platform/foundation/StringTable.h"
#include "sim/AnnexB.h"
#include "sim/SimH264Stream.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "tests/app/LiveViewFixture.h"
#include "tests/app/LiveViewTouches.h"
#include "tests/core/AdpcmSamples.h"

namespace {

using orvella::localized;
using orvella::test::decodeBlock;
using orvella::test::kDirect;
using orvella::test::tapBottom;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;

TEST(CaptureFileName, ASecondCaptureInTheSameSecondGetsItsOwnName) {
  char folder[] = "/tmp/orvella-names-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string time = "2026-12-18_00:09:59";
  const char* expected[] = {"CAM_2026-12-18_00:09:59.jpg", "CAM_2_2026-12-18_00:09:59.jpg",
                            "CAM_3_2026-12-18_00:09:59.jpg"};
  for (const char* name : expected) {
    EXPECT_EQ(captureFileName(folder, "CAM", time, ".jpg"), name);
    ASSERT_TRUE(orvella::writeFileAtomically(std::string(folder) + "/" + name, "x"));
  }
  // Another kind of file keeps its own first name.
  EXPECT_EQ(captureFileName(folder, "CAM", time, ".rec"), "CAM_2026-12-18_00:09:59.rec");
  std::filesystem::remove_all(folder);
}

TEST(FreeSpaceReport, SaysGigabytesAboveOneElseMegabytesShortBelowAHundred) {
  struct Case {
    uint64_t freeBytes, totalBytes;
    const char* text;
    bool isShort;
  };
  const Case cases[] = {
      {5 * kGiB / 2, 32 * kGiB, "2.5G/32.0G", false},
      {kGiB, 32 * kGiB, "1024.0M/32.0G", false},
      {100 * kMiB, 32 * kGiB, "100.0M/32.0G", false},
      {100 * kMiB - 1, 32 * kGiB, "100.0M/32.0G", true},
      {0, 0, "0.0M/0.0G", true},
  };
  for (const Case& c : cases) {
    const FreeSpaceReport report = freeSpaceReport({c.freeBytes, c.totalBytes});
    EXPECT_EQ(report.text, c.text) << c.freeBytes;
    EXPECT_EQ(report.isShort, c.isShort) << c.freeBytes;
  }
}

// The records of a recording file, in order.
struct Record {
  uint32_t type;
  std::string payload;
};

std::vector<Record> recordsOf(const std::string& path, bool& hasIndex) {
  CRecordFileReader reader;
  std::vector<Record> records;
  REC_FILE_HEAD head;
  if (!reader.Open(path) || reader.ReadFileHead(head) != CRecordFileReader::kRead) return records;
  REC_DATA_HEAD data;
  std::vector<uint8_t> payload;
  for (int i = 0; i < 100000 && reader.ReadDataHead(data) == CRecordFileReader::kRead; ++i) {
    if (reader.ReadPayload(data.len, payload) != CRecordFileReader::kRead) break;
    records.push_back({data.frametype, std::string(payload.begin(), payload.end())});
  }
  REC_INDEX_TRAILER trailer;
  hasIndex = reader.ReadIndex(trailer);
  return records;
}

// Counts what the local player shows and when it ends.
class PlaybackScreen : public PlaybackProtocol {
 public:
  void PlaybackStop() override { ended = true; }
  void PlaybackTotalTime(int) override {}
  void PlaybackPos(int) override {}
  void PlaybackData(orvella::ImagePtr, unsigned, int) override {}
  void PlaybackData(const unsigned char*, int, int width, int height, unsigned, int) override {
    std::lock_guard<std::mutex> lock(m_lock);
    sizes.emplace_back(width, height);
  }
  std::vector<std::pair<int, int>> shown() {
    std::lock_guard<std::mutex> lock(m_lock);
    return sizes;
  }
  std::atomic<bool> ended{false};

 private:
  std::mutex m_lock;
  std::vector<std::pair<int, int>> sizes;
};

class LiveViewCapture : public orvella::test::LiveViewFixture {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/orvella-capture-h264-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    videoDir = folder;
    // A key frame every 25 frames and no B-frames, as cameras send.
    ASSERT_TRUE(orvella::makeTestPatternH264(videoDir + "/gop25.h264", 640, 480, 50,
                                             "-g 25 -keyint_min 25 -sc_threshold 0 -bf 0"));
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(videoDir); }

  void SetUp() override {
    LiveViewFixture::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (home + "/speaker.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", (home + "/microphone.raw").c_str(), 1);
    orvella::setFileSystemSpaceSource([this](const std::string&, orvella::FileSystemSpace& out) {
      std::lock_guard<std::mutex> lock(m_spaceLock);
      out = m_space;
      return true;
    });
  }
  void TearDown() override {
    LiveViewFixture::TearDown();
    orvella::setFileSystemSpaceSource(nullptr);
  }
  void setFreeSpace(uint64_t freeBytes) {
    std::lock_guard<std::mutex> lock(m_spaceLock);
    m_space = {freeBytes, 64 * kGiB};
  }

  static orvella::CameraConfig h264Camera() {
    orvella::CameraConfig c;
    EXPECT_TRUE(orvella::readFile(videoDir + "/gop25.h264", c.h264));
    return c;
  }
  PlayViewController* openPlaying(orvella::CameraConfig config) {
    startCamera(std::move(config));
    PlayViewController* view = openLiveView(0);
    if (!view || !waitForPictures(view)) return nullptr;
    if (!waitFor([&] { return view->bottomToolBar()->btnArr()[1]->isEnabled(); })) return nullptr;
    ui.advance(1.5);
    return view;
  }
  bool toastShows(const std::string& key) { return ui.findLabel(localized(key)) != nullptr; }
  // Lets the camera send this many more live frames.
  bool waitForFrames(size_t count) {
    const size_t from = sim->camera(kDirect)->liveSendTimes().size();
    return waitFor([&] { return sim->camera(kDirect)->liveSendTimes().size() >= from + count; });
  }
  std::string today() { return orvella::formatDate(std::time(nullptr), "yyyy-MM-dd", false); }
  std::vector<std::string> indexed(orvella::PathIndex& index) {
    auto names = index.GetTotalPathArray(kDirect, today());
    return names ? *names : std::vector<std::string>{};
  }
  std::string cameraFolder() { return orvella::documentsPath() + "/" + kDirect; }
  // The sound requests the camera received: 1 starts its sound, 16 stops it.
  std::vector<int> audioRequests() {
    std::vector<int> ids;
    for (const std::string& r : sim->camera(kDirect)->requests())
      if (r.rfind("audiostream.cgi?", 0) == 0) ids.push_back(std::stoi(r.substr(25)));
    return ids;
  }
  bool audioRequestsReach(const std::vector<int>& ids) {
    return waitFor([&] { return audioRequests().size() >= ids.size(); }, 10) &&
           audioRequests() == ids;
  }

  static std::string videoDir;
  std::mutex m_spaceLock;
  orvella::FileSystemSpace m_space{20 * kGiB, 64 * kGiB};
};

std::string LiveViewCapture::videoDir;

TEST_F(LiveViewCapture, PicturesAreJpegsOfTheVideoEachKeptAndIndexed) {
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  tapBottom(ui, view, 0);
  EXPECT_TRUE(toastShows("TakePictureSuccess"));
  tapBottom(ui, view, 0);  // most often within the same second
  const std::vector<std::string> names = indexed(*delegate->m_pPicPathMgt);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  const std::regex form(std::string(kDirect) +
                        "_([0-9]+_)?[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}:[0-9]{2}:[0-9]{2}\\.jpg");
  for (const std::string& name : names) {
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    const orvella::ImagePtr picture = orvella::Image::fromFile(cameraFolder() + "/" + name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->width(), 640);
    EXPECT_EQ(picture->height(), 480);
  }
}

// Recorded while listening: each group's key frame and the five frames after it, in the
// camera's order, with the camera's sound from the first key frame on; the file is indexed and
// plays back.
TEST_F(LiveViewCapture, ARecordingKeepsEachKeyFrameAndFiveMoreWithTheSound) {
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  tapBottom(ui, view, 2);  // listening
  ASSERT_TRUE(waitFor([&] { return !sim->camera(kDirect)->sentAudio().empty(); }));
  tapBottom(ui, view, 1);
  ASSERT_TRUE(view->isRecordingNow());
  EXPECT_FALSE(view->labelRecord->isHidden());
  EXPECT_FALSE(view->bottomToolBar()->btnArr()[6]->isEnabled());
  EXPECT_TRUE(waitFor(
      [&] { return view->labelRecord->text() == "20.0G/64.0G " + localized("play_recording"); }));
  ASSERT_TRUE(waitForFrames(80));
  savePicture("recording-while-listening");
  // The way out is refused while recording.
  orvella::test::tapTop(ui, view, 7);
  EXPECT_EQ(live(), view);
  EXPECT_TRUE(toastShows("play_stop_record_p"));
  tapBottom(ui, view, 1);
  EXPECT_FALSE(view->isRecordingNow());
  EXPECT_TRUE(view->labelRecord->isHidden());
  EXPECT_TRUE(view->bottomToolBar()->btnArr()[6]->isEnabled());

  const std::vector<std::string> names = indexed(*delegate->m_pRecPathMgt);
  ASSERT_EQ(names.size(), 1u);
  const std::string path = cameraFolder() + "/" + names[0];
  bool hasIndex = false;
  const std::vector<Record> records = recordsOf(path, hasIndex);
  EXPECT_TRUE(hasIndex);

  // Video: groups of a key frame and at most five following access units, all in order.
  const std::vector<std::string> units = orvella::splitAccessUnits(h264Camera().h264);
  std::vector<std::vector<size_t>> groups;
  for (const Record& r : records) {
    if (r.type == REC_FRAME_TYPE_PCM) continue;
    const auto at = std::find(units.begin(), units.end(), r.payload);
    ASSERT_NE(at, units.end());
    const size_t unit = static_cast<size_t>(at - units.begin());
    if (r.type == AV_FRAME_TYPE_I) {
      groups.push_back({unit});
    } else {
      ASSERT_FALSE(groups.empty()) << "a frame before the first key frame";
      EXPECT_EQ(unit, (groups.back().back() + 1) % units.size());
      groups.back().push_back(unit);
    }
  }
  ASSERT_GE(groups.size(), 3u);
  for (size_t g = 0; g + 1 < groups.size(); ++g) EXPECT_EQ(groups[g].size(), 6u) << g;
  EXPECT_LE(groups.back().size(), 6u);

  // Sound: the camera's blocks, decoded, in the order sent, none before the first key frame.
  EXPECT_NE(records.front().type, REC_FRAME_TYPE_PCM);
  const std::vector<std::string> sent = sim->camera(kDirect)->sentAudio();
  std::string recordedSound;
  size_t next = 0;
  for (const Record& r : records) {
    if (r.type != REC_FRAME_TYPE_PCM) continue;
    while (next < sent.size() && decodeBlock(sent[next]) != r.payload) ++next;
    ASSERT_LT(next, sent.size()) << "a sound block the camera did not send, or out of order";
    recordedSound += r.payload;
    ++next;
  }
  ASSERT_GE(recordedSound.size(), static_cast<size_t>(CPCMPlayer::kBlockBytes));

  // Played back: every recorded picture at the video's size, and the sound on the speaker.
  setenv("SDL_DISKAUDIOFILE", (home + "/playback.raw").c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "4", 1);
  PlaybackScreen screen;
  {
    CLocalPlayback player(8);
    player.SetPlaybackDelegate(&screen);
    ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
    const std::string firstBuffer = recordedSound.substr(0, CPCMPlayer::kBlockBytes);
    EXPECT_TRUE(waitFor([&] {
      std::string played;
      orvella::readFile(home + "/playback.raw", played);
      return screen.ended && played.find(firstBuffer) != std::string::npos;
    }));
    player.StopPlayback();
  }
  unsetenv("SDL_DISKAUDIODELAY");
  size_t pictures = 0;
  for (const auto& group : groups) pictures += group.size();
  const auto shown = screen.shown();
  EXPECT_EQ(shown.size(), pictures);
  for (const auto& [w, h] : shown) EXPECT_TRUE(w == 640 && h == 480);
}

// Not enough space: the recording does not start; space running short stops it within 100
// frames, leaving the last figure on the label and a complete, indexed file.
TEST_F(LiveViewCapture, LowSpaceRefusesAndStopsARecording) {
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  setFreeSpace(50 * kMiB);
  tapBottom(ui, view, 1);
  EXPECT_FALSE(view->isRecordingNow());
  EXPECT_TRUE(toastShows("deviceMemoryOver"));
  EXPECT_TRUE(indexed(*delegate->m_pRecPathMgt).empty());

  setFreeSpace(2 * kGiB);
  ui.advance(2.5);  // the toast is gone
  tapBottom(ui, view, 1);
  ASSERT_TRUE(view->isRecordingNow());
  setFreeSpace(99 * kMiB);
  ASSERT_TRUE(waitFor([&] { return !view->isRecordingNow(); }));
  EXPECT_TRUE(toastShows("deviceMemoryOver"));
  EXPECT_FALSE(view->labelRecord->isHidden());
  EXPECT_EQ(view->labelRecord->text(), "99.0M/64.0G " + localized("play_recording"));
  EXPECT_FALSE(view->bottomToolBar()->btnArr()[1]->isSelected());
  const std::vector<std::string> names = indexed(*delegate->m_pRecPathMgt);
  ASSERT_EQ(names.size(), 1u);
  bool hasIndex = false;
  EXPECT_FALSE(recordsOf(cameraFolder() + "/" + names[0], hasIndex).empty());
  EXPECT_TRUE(hasIndex);
}

// Listening plays the camera's sound bit-exact after ADPCM. Holding the microphone talks: the
// camera hears the ADPCM round trip of each 64 ms of what the microphone captured. Releasing it
// resumes listening 3 s later, unless listening is turned off first, the button is held again,
// or the finger left the button.
TEST_F(LiveViewCapture, ListeningAndPushToTalk) {
  constexpr int kSamples = 4096;
  const std::string microphone = orvella::test::toneOf300Hz(kSamples);
  ASSERT_TRUE(orvella::writeFileAtomically(home + "/microphone.raw", microphone));
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  orvella::SimCamera* camera = sim->camera(kDirect);

  tapBottom(ui, view, 2);
  EXPECT_TRUE(view->isListening());
  EXPECT_TRUE(view->bottomToolBar()->btnArr()[2]->isSelected());
  EXPECT_EQ(view->btnMicrophone->frame().maxX(), 480 - 10);
  ASSERT_TRUE(waitFor([&] { return camera->sentAudio().size() >= 2; }));
  const std::vector<std::string> sent = camera->sentAudio();
  const std::string firstTwo = decodeBlock(sent[0]) + decodeBlock(sent[1]);
  EXPECT_TRUE(waitFor([&] {
    std::string played;
    orvella::readFile(home + "/speaker.raw", played);
    return played.find(firstTwo) != std::string::npos;
  }));

  ui.touchDown(view->btnMicrophone.get());
  ASSERT_TRUE(waitFor([&] { return camera->talkPcm().size() >= kSamples; }));
  ui.touchUp(view->btnMicrophone.get(), true);
  const std::vector<int16_t> talk = camera->talkPcm();
  for (int frame = 0; frame < kSamples / 512; ++frame) {
    const std::vector<int16_t> expected =
        orvella::test::talkRoundTrip(microphone.data() + frame * 1024);
    for (int s = 0; s < 512; ++s) ASSERT_EQ(talk[frame * 512 + s], expected[s]) << frame;
  }
  EXPECT_TRUE(audioRequestsReach({1, 16}));
  ui.advance(3.0);
  EXPECT_TRUE(audioRequestsReach({1, 16, 1}));

  ui.touchDown(view->btnMicrophone.get());  // stops the sound: 16
  ui.touchUp(view->btnMicrophone.get(), true);
  ui.advance(1.0);
  ui.touchDown(view->btnMicrophone.get());  // held again before the resume
  ui.advance(2.5);
  ui.touchUp(view->btnMicrophone.get(), false);  // the finger slid off: still talking
  ui.advance(3.5);
  ui.touchDown(view->btnMicrophone.get());
  ui.touchUp(view->btnMicrophone.get(), true);
  ui.advance(1.0);
  tapBottom(ui, view, 2);  // listening off before the resume
  EXPECT_FALSE(view->isListening());
  EXPECT_EQ(view->btnMicrophone->frame().x(), 480 - 10 - 60 + 150);
  ui.advance(3.0);
  tapBottom(ui, view, 2);  // on again: the one start after the stop
  EXPECT_TRUE(audioRequestsReach({1, 16, 1, 16, 1}));
}

// A camera sending JPEG pictures: the recording keeps one picture in four, in order, and a
// picture taken is the last one shown.
TEST_F(LiveViewCapture, AJpegCameraRecordsEveryFourthPicture) {
  orvella::CameraConfig config;
  config.jpeg = true;
  for (int k = 0; k < 5; ++k) {
    std::vector<uint8_t> rgba(64 * 48 * 4);
    for (size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<uint8_t>(p * (k + 3));
    config.jpegs.push_back(orvella::Image(64, 48, rgba).toJPEG(0.9));
  }
  const std::vector<std::string> pictures = config.jpegs;
  PlayViewController* view = openPlaying(config);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->videoFormat(), 3);
  tapBottom(ui, view, 0);
  const std::vector<std::string> snapshots = indexed(*delegate->m_pPicPathMgt);
  ASSERT_EQ(snapshots.size(), 1u);
  const orvella::ImagePtr snapshot = orvella::Image::fromFile(cameraFolder() + "/" + snapshots[0]);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->width(), 64);

  tapBottom(ui, view, 1);
  ASSERT_TRUE(waitForFrames(30));
  tapBottom(ui, view, 1);
  const std::vector<std::string> names = indexed(*delegate->m_pRecPathMgt);
  ASSERT_EQ(names.size(), 1u);
  bool hasIndex = false;
  const std::vector<Record> records = recordsOf(cameraFolder() + "/" + names[0], hasIndex);
  ASSERT_GE(records.size(), 5u);
  std::vector<size_t> order;
  for (const Record& r : records) {
    EXPECT_EQ(r.type, static_cast<uint32_t>(AV_FRAME_TYPE_JPEG));
    const auto at = std::find(pictures.begin(), pictures.end(), r.payload);
    ASSERT_NE(at, pictures.end());
    order.push_back(static_cast<size_t>(at - pictures.begin()));
  }
  // The camera sends its five pictures in turn, so every fourth is one back each time.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], (order[i - 1] + 4) % 5) << i;
}

// Without a sound device listening and talk still switch and reach the camera; the log says once
// for each direction that there is no device.
TEST_F(LiveViewCapture, WithoutASoundDeviceListeningAndTalkStillWork) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  tapBottom(ui, view, 2);
  EXPECT_TRUE(view->isListening());
  EXPECT_TRUE(toastShows("play_no_sound_device")) << "the person is told";
  ui.advance(3.0);
  ui.touchDown(view->btnMicrophone.get());
  ui.touchUp(view->btnMicrophone.get(), true);
  ui.advance(3.0);
  tapBottom(ui, view, 2);
  EXPECT_FALSE(view->isListening());
  tapBottom(ui, view, 2);
  EXPECT_FALSE(toastShows("play_no_sound_device")) << "once";
  EXPECT_TRUE(audioRequestsReach({1, 16, 1, 16, 1}));
  for (const char* direction : {"output", "capture"}) {
    const std::string prefix = std::string("audio: can't open ") + direction + " device";
    const std::vector<std::string> lines = ui.logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }),
              1)
        << direction;
  }
}

// When the camera's folder cannot be made (a file stands in its place), a picture is not
// reported as taken and a recording does not show as running; nothing enters the indexes.
TEST_F(LiveViewCapture, NothingIsReportedAsSavedWhenTheFilesCannotBeWritten) {
  PlayViewController* view = openPlaying(h264Camera());
  ASSERT_NE(view, nullptr);
  std::filesystem::remove_all(cameraFolder());
  ASSERT_TRUE(orvella::writeFileAtomically(cameraFolder(), "not a folder"));
  tapBottom(ui, view, 0);
  EXPECT_FALSE(toastShows("TakePictureSuccess"));
  tapBottom(ui, view, 1);
  EXPECT_FALSE(view->isRecordingNow());
  EXPECT_FALSE(view->bottomToolBar()->btnArr()[1]->isSelected());
  EXPECT_TRUE(view->labelRecord->isHidden());
  EXPECT_TRUE(view->bottomToolBar()->btnArr()[6]->isEnabled());
  EXPECT_TRUE(indexed(*delegate->m_pPicPathMgt).empty());
  EXPECT_TRUE(indexed(*delegate->m_pRecPathMgt).empty());
}

}  // namespace
