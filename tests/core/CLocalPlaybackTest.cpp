/*
 * Plays recordings made on the spot through a CLocalPlayback and checks what reaches its delegate.
 * Each test writes a file, starts the player with a Screen as delegate, waits for a condition on
 * what the Screen has gathered, and stops the player before comparing. Pictures are compared by
 * MD5 with a separate decode, timing through the play clock, and sound through the file SDL's disk
 * driver writes. Callbacks and test share the Screen's fields under one lock, and the player is
 * stopped before the Screen goes out of scope.
 */
#include "core/CLocalPlayback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "core/APICommon.h"
#include "core/CRecordFileReader.h"
#include "platform/foundation/Log.h"
#include "tests/core/RecordingFixtures.h"

using namespace orvella::test;
using Clock = std::chrono::steady_clock;

namespace {

// The player's waits run this much faster than real time; its clock does not.
constexpr int kSpeedup = 50;

// add() fills this by position, so the order of the fields matters.
struct Shown {
  int elapsed;  // play clock when the picture was handed over
  Clock::time_point at;
  std::string md5;  // of the YUV frame, or of the image's RGBA
  int width;
  int height;
  unsigned timestamp;
  int timeZone;
};

// Gathers every callback for the test to look at later. Callbacks arrive while the test thread is
// reading, so the public fields are touched only under m_lock: through read(), inside a waitFor()
// condition, or in the callbacks themselves.
class Screen : public PlaybackProtocol {
 public:
  explicit Screen(const CLocalPlayback& player) : m_player(player) {}

  void PlaybackStop() override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++stops;
    // Taken inside the callback, so it is the clock at the moment of the stop and not when the
    // test gets round to asking.
    stopElapsed = m_player.Elapsed();
  }
  void PlaybackTotalTime(int seconds) override {
    std::lock_guard<std::mutex> guard(m_lock);
    totals.push_back(seconds);
  }
  void PlaybackPos(int seconds) override {
    std::lock_guard<std::mutex> guard(m_lock);
    positions.push_back(seconds);
  }
  void PlaybackData(orvella::ImagePtr image, unsigned timestamp, int timeZone) override {
    add(md5Hex(image->rgba().data(), image->rgba().size()), image->width(), image->height(),
        timestamp, timeZone);
  }
  void PlaybackData(const unsigned char* yuv, int length, int width, int height, unsigned timestamp,
                    int timeZone) override {
    // A 4:2:0 picture has a full luma plane and two quarter-size chroma planes, 3/2 bytes per
    // pixel.
    EXPECT_EQ(length, width * height * 3 / 2);
    add(md5Hex(yuv, length), width, height, timestamp, timeZone);
  }

  // Binding the reference reads nothing; the copy is made while the lock is held, so the caller
  // gets a stable snapshot.
  template <typename T>
  T read(const T& field) {
    std::lock_guard<std::mutex> guard(m_lock);
    return field;
  }
  // Runs the condition with m_lock held, so it must use the fields directly: calling read() inside
  // it would lock the same mutex twice. Only the sleeps are counted, so the real wait can be
  // longer than maxMs. Returns false when the condition never came true.
  bool waitFor(const std::function<bool()>& done, int maxMs = 20000) {
    for (int waited = 0; waited < maxMs; waited += 2) {
      {
        std::lock_guard<std::mutex> guard(m_lock);
        if (done()) return true;
      }
      // Slept outside the lock, so that callbacks can get in between two checks.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  int stops = 0;
  // -1 tells a stop that never came from one at clock 0.
  int stopElapsed = -1;
  std::vector<int> totals;
  std::vector<int> positions;
  std::vector<Shown> shown;

 private:
  void add(std::string md5, int width, int height, unsigned timestamp, int timeZone) {
    std::lock_guard<std::mutex> guard(m_lock);
    shown.push_back(
        {m_player.Elapsed(), Clock::now(), std::move(md5), width, height, timestamp, timeZone});
  }

  const CLocalPlayback& m_player;
  std::mutex m_lock;
};

class Playback : public testing::Test {
 protected:
  void SetUp() override {
    // What plays goes to a file, eight times faster than real time.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // Set before a test creates its player, and kept in the test's own directory so that no run
    // reads another's sound.
    setenv("SDL_DISKAUDIOFILE", m_dir.file("out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "4", 1);
    orvella::setLogSink([](const std::string&) {});
  }
  void TearDown() override { orvella::setLogSink(nullptr); }

  // Seven frames of real H.264 (a total of 1 s) with one sound block, recorded.
  std::string smallRecording() {
    std::string h264;
    m_frames = h264Frames(m_dir, 64, 48, 7, h264);
    std::vector<RecFrame> frames = m_frames;
    // The records become picture, picture, sound, then five pictures; the damage cases count on
    // this order. m_frames keeps the pictures alone.
    frames.insert(frames.begin() + 2, pcmFrame(64, 1));
    const std::string path = m_dir.file("small.rec");
    EXPECT_EQ(record(path, 2, "CAM", frames), 1);
    return path;
  }

  TempDir m_dir;
  std::vector<RecFrame> m_frames;
};

TEST_F(Playback, PlaysEveryRecordedPictureAndSoundPacedByItsClock) {
  std::string h264;
  const std::vector<RecFrame> video = h264Frames(m_dir, 160, 120, 24, h264);
  const std::vector<std::string> expected = ffmpegFrameMd5s(h264);
  ASSERT_EQ(expected.size(), 24u);
  // Camera sound as three blocks of 8192 bytes: two whole 12000-byte buffers play.
  std::vector<RecFrame> frames;
  // Collects the same sound as one run of bytes, since the player's buffers do not line up with
  // the recorded blocks: 24576 bytes give two buffers of 12000 and leave 576 over.
  std::string pcm;
  for (size_t i = 0; i < video.size(); ++i) {
    frames.push_back(video[i]);
    if (i % 8 == 0) {
      frames.push_back(pcmFrame(2048, static_cast<int>(i)));
      pcm += frames.back().payload;
    }
  }
  const std::string path = m_dir.file("clip.rec");
  ASSERT_EQ(record(path, 2, "CAM", frames), 1);

  CLocalPlayback player(kSpeedup);
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  ASSERT_TRUE(screen.waitFor([&] { return screen.stops == 1; }));
  const std::string block1 = pcm.substr(0, CPCMPlayer::kBlockBytes);
  const std::string block2 = pcm.substr(CPCMPlayer::kBlockBytes, CPCMPlayer::kBlockBytes);
  auto played = [&] { return fileBytes(m_dir.file("out.raw")); };
  // The stop callback may come before the sound has reached the file, so the player is left
  // running until the second buffer shows up or about ten seconds pass.
  for (int waited = 0; waited < 10000 && played().find(block2) == std::string::npos; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  player.StopPlayback();

  const std::vector<Shown> shown = screen.read(screen.shown);
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t k = 0; k < shown.size(); ++k) {
    EXPECT_EQ(shown[k].md5, expected[k]) << k;
    EXPECT_EQ(shown[k].width, 160);
    EXPECT_EQ(shown[k].timestamp, static_cast<unsigned>(video[k].cameraTimestamp));
    EXPECT_EQ(shown[k].timeZone, 28800);
    // The first two follow each other at once; then each waits 180 ms and moves the clock 181.
    EXPECT_EQ(shown[k].elapsed, 181 * std::max(0, static_cast<int>(k) - 1)) << k;
    if (k >= 2)
      EXPECT_GE(shown[k].at - shown[k - 1].at, std::chrono::microseconds(180'000 / kSpeedup));
  }
  // One step more than at the last picture: the clock moves on once again before the stop.
  EXPECT_EQ(screen.read(screen.stopElapsed), 23 * 181);
  EXPECT_EQ(screen.read(screen.totals), std::vector<int>{24 * 160 / 1000});
  const std::vector<int> positions = screen.read(screen.positions);
  ASSERT_FALSE(positions.empty());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // The clock ends at 4163 ms, yet no position may go past the announced total of 3 seconds.
  EXPECT_LE(positions.back(), 3);

  const std::string out = played();
  const size_t at1 = out.find(block1);
  ASSERT_NE(at1, std::string::npos);
  // Searching from the end of the first buffer checks the order too, while allowing other bytes
  // between the two.
  EXPECT_NE(out.find(block2, at1 + block1.size()), std::string::npos);
}

TEST_F(Playback, ARecordingWithBFramesShowsItsLastPicturesToo) {
  std::string h264;
  const std::vector<RecFrame> video =
      h264Frames(m_dir, 160, 120, 10, h264, "-profile:v high -bf 2");
  const std::vector<std::string> expected = ffmpegFrameMd5s(h264);
  ASSERT_EQ(expected.size(), 10u);
  const std::string path = m_dir.file("clip.rec");
  ASSERT_EQ(record(path, 2, "CAM", video), 1);
  CLocalPlayback player(kSpeedup);
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  ASSERT_TRUE(screen.waitFor([&] { return screen.stops == 1; }));
  player.StopPlayback();
  const std::vector<Shown> shown = screen.read(screen.shown);
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k].md5, expected[k]) << k;
  // The pictures held back come out at the end: each frame gave one, if not at once.
  const FrameCounts::Figures counts = player.Counts()->figures();
  EXPECT_EQ(counts[FrameCounts::kReceived], 10u);
  EXPECT_EQ(counts[FrameCounts::kGated], 0u);
  EXPECT_EQ(counts[FrameCounts::kDecoded], 10u);
  // A frame that gives no picture at once is counted here, and its picture counts as decoded when
  // it comes out at the end. The two figures together therefore exceed the ten received.
  EXPECT_EQ(counts[FrameCounts::kUndecodable], 2u) << "the two frames the decoder held back";
}

TEST_F(Playback, JpegRecordingShowsEachPictureAsAnImage) {
  std::vector<RecFrame> frames;
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> rgba(32 * 24 * 4);
    // The factor i + 3 gives each picture a different pattern, so a swapped or repeated one would
    // be noticed.
    for (size_t p = 0; p < rgba.size(); ++p) rgba[p] = static_cast<uint8_t>(p * (i + 3));
    const std::string jpeg = orvella::Image(32, 24, rgba).toJPEG(0.9);
    // JPEG loses detail, so the expected sum comes from decoding the compressed picture and not
    // from the original pixels.
    const orvella::ImagePtr decoded = orvella::Image::fromJPEG(jpeg);
    expected.push_back(md5Hex(decoded->rgba().data(), decoded->rgba().size()));
    frames.push_back({3, jpeg, 1000u + 500u * i, -18000, 1'650'000'000 + i});
  }
  const std::string path = m_dir.file("jpeg.rec");
  ASSERT_EQ(record(path, 3, "CAM", frames), 1);
  CRecordFileReader reader;
  REC_INDEX_TRAILER trailer;
  ASSERT_TRUE(reader.Open(path) && reader.ReadIndex(trailer));
  // Each JPEG stands on its own, so all four are indexed.
  EXPECT_EQ(trailer.index.size(), 4u);
  EXPECT_TRUE(APICommon::GetFirstImageFromRecordFile(path));

  CLocalPlayback player(kSpeedup);
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  ASSERT_TRUE(screen.waitFor([&] { return screen.stops == 1; }));
  player.StopPlayback();
  const std::vector<Shown> shown = screen.read(screen.shown);
  ASSERT_EQ(shown.size(), 4u);
  for (size_t k = 0; k < shown.size(); ++k) {
    EXPECT_EQ(shown[k].md5, expected[k]);
    EXPECT_EQ(shown[k].timestamp, 1'650'000'000u + k);
    EXPECT_EQ(shown[k].timeZone, -18000);
  }
}

// Damaged files play up to the damage, or not at all, and always end with one PlaybackStop.
TEST_F(Playback, DamagedFilesPlayUpToTheDamage) {
  const std::string good = fileBytes(smallRecording());
  const std::vector<size_t> at = recordOffsets(good);
  ASSERT_EQ(at.size(), 8u);  // seven pictures and the sound block after the second
  // The trailer takes 26 bytes plus one 4-byte entry, as only the first picture is a key frame.
  const size_t trailer = good.size() - 26 - 4;
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    size_t pictures;
    int total;
  };
  // Pictures and total fail separately. Records are read from the front, so a broken one ends the
  // pictures there; the total comes from the trailer and is 0 when that is missing or does not add
  // up. With a huge length in record 4 the three pictures before it are shown and the total is
  // still 1. Record 2 is the sound block, so giving it an unknown type costs no picture.
  const Case cases[] = {
      {"intact", [](std::string&) {}, 7, 1},
      {"no trailer", [&](std::string& f) { f.resize(trailer); }, 7, 0},
      {"index count past the end", [](std::string& f) { putWord(f, f.size() - 16, 0x40000000); }, 7,
       0},
      {"trailer without its begin", [&](std::string& f) { f[trailer] = 'X'; }, 7, 0},
      {"torn payload", [&](std::string& f) { f.resize(at[7] + 30); }, 6, 0},
      {"torn record head", [&](std::string& f) { f.resize(at[7] + 10); }, 6, 0},
      {"huge length", [&](std::string& f) { putWord(f, at[4] + 12, 0xFFFFFFF0); }, 3, 1},
      {"unknown record type skipped", [&](std::string& f) { putWord(f, at[2] + 8, 9); }, 7, 1},
      {"bad file magic", [](std::string& f) { f[0] = 1; }, 0, 1},
      {"shorter than a head", [](std::string& f) { f.resize(10); }, 0, 0},
      {"empty", [](std::string& f) { f.clear(); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    c.damage(bytes);
    const std::string path = m_dir.file("damaged.rec");
    ASSERT_TRUE(writeBytes(path, bytes));
    CLocalPlayback player(kSpeedup);
    Screen screen(player);
    player.SetPlaybackDelegate(&screen);
    // Even an empty file starts; the damage shows only in the callbacks.
    ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
    ASSERT_TRUE(screen.waitFor([&] { return screen.stops == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // nothing more may follow
    player.StopPlayback();
    EXPECT_EQ(screen.read(screen.stops), 1);
    EXPECT_EQ(screen.read(screen.shown).size(), c.pictures);
    // One total is announced for each file, also when it is 0.
    EXPECT_EQ(screen.read(screen.totals), std::vector<int>{c.total});
  }
}

TEST_F(Playback, PauseHoldsPicturesAndClockWhileThePositionRepeats) {
  std::string h264;
  const std::vector<RecFrame> video = h264Frames(m_dir, 64, 48, 24, h264);
  const std::string path = m_dir.file("pause.rec");
  ASSERT_EQ(record(path, 2, "CAM", video), 1);
  CLocalPlayback player(kSpeedup);
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  ASSERT_TRUE(screen.waitFor([&] { return screen.shown.size() >= 3; }));
  player.Pause(1);
  // A pause that finds a picture waiting lets that wait finish; after that nothing moves.
  int clock = -1;
  // Starting from -1 forces at least one round. It ends when two readings 50 ms apart agree, far
  // longer than a picture's wait of 3.6 ms at this speedup, or after 40 rounds.
  for (int tries = 0; tries < 40 && clock != player.Elapsed(); ++tries) {
    clock = player.Elapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const size_t pictures = screen.read(screen.shown).size();
  const size_t positions = screen.read(screen.positions).size();
  // Two more position periods at least, however late the clock thread runs.
  EXPECT_TRUE(screen.waitFor([&] { return screen.positions.size() >= positions + 2; }));
  EXPECT_EQ(screen.read(screen.shown).size(), pictures);
  EXPECT_EQ(player.Elapsed(), clock);
  // The position goes on being reported during the pause, from a clock that stands still.
  EXPECT_EQ(screen.read(screen.positions).back(), clock / 1000);

  player.Pause(0);
  ASSERT_TRUE(screen.waitFor([&] { return screen.stops == 1; }));
  player.StopPlayback();
  EXPECT_EQ(screen.read(screen.shown).size(), 24u);
  // The same end as a run without a pause, so the time spent paused was not added.
  EXPECT_EQ(player.Elapsed(), 23 * 181);
}

TEST_F(Playback, StartStopAndRestart) {
  const std::string path = smallRecording();
  CLocalPlayback player(kSpeedup);
  player.StopPlayback();  // never started: harmless
  // A failed start must leave the player usable, as the runs below need it.
  EXPECT_EQ(player.StartPlayback(m_dir.file("missing.rec").c_str()), 0);
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
    EXPECT_EQ(player.StartPlayback(path.c_str()), 0);  // one file at a time
    ASSERT_TRUE(screen.waitFor([&] { return screen.stops == run; }));
    player.StopPlayback();
    player.StopPlayback();
    // One Screen serves both runs, so its pictures add up: 7, then 14.
    EXPECT_EQ(screen.read(screen.shown).size(), 7u * run);
  }
}

TEST_F(Playback, StopCutsTheWaitsShort) {
  const std::string path = smallRecording();
  CLocalPlayback player;  // real time: 180 ms between pictures, a position every second
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  // The first two pictures come together and the third is due 180 ms later, so the stop lands
  // inside that wait.
  ASSERT_TRUE(screen.waitFor([&] { return screen.shown.size() >= 2; }));
  const Clock::time_point before = Clock::now();
  player.StopPlayback();
  // Well under the clock thread's one-second pause, with room for a loaded machine.
  EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(600));
  // The wait that was cut short must drop its picture, not show it early.
  EXPECT_EQ(screen.read(screen.shown).size(), 2u);
}

TEST_F(Playback, NoPictureReachesADelegateOnceCleared) {
  const std::string path = smallRecording();
  CLocalPlayback player;  // real time: the last picture is a second away, not a tenth
  Screen screen(player);
  player.SetPlaybackDelegate(&screen);
  ASSERT_EQ(player.StartPlayback(path.c_str()), 1);
  ASSERT_TRUE(screen.waitFor([&] { return !screen.shown.empty(); }));
  player.SetPlaybackDelegate(nullptr);
  // Read as soon as the delegate is cleared: a delivery still under way after that call would make
  // the later count larger.
  const size_t pictures = screen.read(screen.shown).size();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  player.StopPlayback();
  EXPECT_EQ(screen.read(screen.shown).size(), pictures);
  // Shows that the delegate was cleared in mid-play; with all seven already shown, the equal
  // counts would prove nothing.
  EXPECT_LT(pictures, 7u);
}

}  // namespace
