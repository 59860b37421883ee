/*
 * Checks a session's sound in both directions without real audio hardware. For listening, bytes
 * written to AudioBuf() are taken by the player in whole blocks and then searched for in the
 * driver's output file. For talking, the recorder moves bytes from the input file into TalkBuf(),
 * and ReadTalkFrame() encodes them. The fixture's hooks stand in for the connection and record
 * what the session asks of it. Devices run at their own pace, so the tests poll for a state.
 */
#include "core/CSessionAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "tests/core/MediaFixtures.h"

using orvella::test::TempDir;

namespace {

// Counts sleeps, not clock time, so the real wait can exceed maxMs: 5000 allows 1000 sleeps of at
// least 5 ms. The condition is tried once more after the last sleep.
bool waitUntil(const std::function<bool()>& done, int maxMs = 5000) {
  for (int waited = 0; waited < maxMs; waited += 5) {
    if (done()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Distinct, never-silent 16-bit samples, so a block can only be found where it was played.
std::string pcmPattern(int bytes, int seed) {
  std::string pcm(bytes, '\0');
  for (int i = 0; i < bytes; ++i) {
    // The remainder is 0 to 250, so adding 1 gives 1 to 251 and never a zero byte, which would
    // pass for silence. With seed 1, the first two bytes are 30 and 161.
    pcm[i] = static_cast<char>(((i * 131 + seed * 29) % 251) + 1);
  }
  return pcm;
}

// Sessions on SDL's disk driver: what plays goes to out.raw, the microphone reads in.raw.
class SessionAudio : public testing::Test {
 protected:
  void SetUp() override {
    // The environment has to be set before a test starts its session, because SDL reads it when it
    // opens the driver and device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m_dir.file("out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", m_dir.file("in.raw").c_str(), 1);
    // Eight times faster than real time: 32 ms device periods every 4 ms.
    setenv("SDL_DISKAUDIODELAY", "4", 1);
  }

  // The order is fixed by position: send a request, ask whether playback is running, start the
  // writer, stop the writer. The lambdas hold the fixture's address, so a session must not outlive
  // it.
  CSessionAudio::Hooks hooks() {
    return {[this](const char* cgi) { m_cgis.push_back(cgi); },
            [this] { return m_playbackStarted; }, [this] { ++m_writerStarts; },
            [this] { ++m_writerStops; }};
  }

  std::string played() {
    std::string bytes;
    orvella::readFile(m_dir.file("out.raw"), bytes);
    return bytes;
  }

  TempDir m_dir;
  std::vector<std::string> m_cgis;
  bool m_playbackStarted = false;
  int m_writerStarts = 0;
  int m_writerStops = 0;
};

// When only zeros follow, the search returns npos, which is above every offset, so the range
// counts as silent. An empty range does too.
bool allSilence(const std::string& bytes, size_t from, size_t to) {
  return bytes.find_first_not_of('\0', from) >= to;
}

TEST_F(SessionAudio, PlaysTheRingsBlocksBitExactThenSilence) {
  const std::string first = pcmPattern(CPCMPlayer::kBlockBytes, 1);
  const std::string second = pcmPattern(CPCMPlayer::kBlockBytes, 2);
  {
    CSessionAudio audio(hooks());
    ASSERT_EQ(audio.StartAudio(), 1);
    ASSERT_EQ(audio.AudioBuf().Write(first.data(), CPCMPlayer::kBlockBytes),
              CPCMPlayer::kBlockBytes);
    ASSERT_EQ(audio.AudioBuf().Write(second.data(), CPCMPlayer::kBlockBytes),
              CPCMPlayer::kBlockBytes);
    // An empty ring only shows that the player has taken the bytes; they may not be in the file
    // yet, hence the second wait.
    ASSERT_TRUE(waitUntil([&] { return audio.AudioBuf().GetStock() == 0; }));
    // The last block has played out once the disk driver has written it.
    ASSERT_TRUE(waitUntil([&] { return played().find(second) != std::string::npos; }));
    EXPECT_EQ(audio.StopAudio(), 1);
    EXPECT_FALSE(audio.AudioStarted());
  }
  EXPECT_EQ(m_cgis, (std::vector<std::string>{"audiostream.cgi?streamid=1&",
                                              "audiostream.cgi?streamid=16&"}));
  const std::string out = played();
  const size_t at1 = out.find(first);
  ASSERT_NE(at1, std::string::npos);
  // The search starts behind the first block, so the second must follow it without overlap. A gap
  // is allowed, but it has to be silent.
  const size_t at2 = out.find(second, at1 + first.size());
  ASSERT_NE(at2, std::string::npos);
  EXPECT_TRUE(allSilence(out, 0, at1));  // the player's own first buffer is silence
  EXPECT_TRUE(allSilence(out, at1 + first.size(), at2));
  EXPECT_TRUE(allSilence(out, at2 + second.size(), out.size()));
}

TEST_F(SessionAudio, AnUnderrunPlaysSilenceAndLeavesTheBytes) {
  const std::string block = pcmPattern(CPCMPlayer::kBlockBytes, 3);
  CSessionAudio audio(hooks());
  ASSERT_EQ(audio.StartAudio(), 1);
  // One byte short of a block, so the player must leave the ring untouched and play silence.
  ASSERT_GT(audio.AudioBuf().Write(block.data(), CPCMPlayer::kBlockBytes - 1), 0);
  // Three blocks played while the ring holds less than one, however slowly the player runs.
  ASSERT_TRUE(waitUntil([&] { return played().size() >= 3u * CPCMPlayer::kBlockBytes; }, 20000));
  EXPECT_EQ(audio.AudioBuf().GetStock(), CPCMPlayer::kBlockBytes - 1);

  // The missing byte completes the block. Finding it unbroken in the output proves that no part
  // was consumed during the underrun.
  ASSERT_GT(audio.AudioBuf().Write(block.data() + CPCMPlayer::kBlockBytes - 1, 1), 0);
  ASSERT_TRUE(waitUntil([&] { return audio.AudioBuf().GetStock() == 0; }));
  EXPECT_TRUE(waitUntil([&] { return played().find(block) != std::string::npos; }));
  audio.StopAudio();
  const std::string out = played();
  const size_t at = out.find(block);
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(at, 3u * CPCMPlayer::kBlockBytes);  // at least three blocks of silence came first
  EXPECT_TRUE(allSilence(out, 0, at));
}

// The live audio reader and the SD-card reader decode camera sound on their own threads.
TEST_F(SessionAudio, TwoReadersDecodeCameraSoundAtOnce) {
  CSessionAudio audio(hooks());
  ASSERT_EQ(audio.StartAudio(), 1);
  const std::string adpcm = pcmPattern(256, 3);
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      std::vector<unsigned char> pcm;
      for (int block = 0; block < 50; ++block) {
        // Each reader has its own output vector and both share the session's decoder. Every ADPCM
        // byte holds two 4-bit codes, each giving a 16-bit sample, so 256 bytes become 1024.
        ASSERT_TRUE(audio.DecodeCameraAudio(reinterpret_cast<const unsigned char*>(adpcm.data()),
                                            static_cast<int>(adpcm.size()), pcm));
        ASSERT_EQ(pcm.size(), 4 * adpcm.size());
      }
    });
  }
  for (auto& t : readers) t.join();
}

TEST_F(SessionAudio, StartAudioDuringSdPlaybackSendsNoRequest) {
  // Makes the playback hook answer true, which suppresses the start request. Stopping still sends
  // its own.
  m_playbackStarted = true;
  CSessionAudio audio(hooks());
  EXPECT_EQ(audio.StartAudio(), 1);
  EXPECT_EQ(audio.StartAudio(), 1);  // already started: only logged
  EXPECT_TRUE(audio.AudioStarted());
  EXPECT_TRUE(m_cgis.empty());
  std::vector<unsigned char> pcm;
  const unsigned char adpcm[] = {0x70, 0x00};
  EXPECT_TRUE(audio.DecodeCameraAudio(adpcm, 2, pcm));
  EXPECT_EQ(pcm.size(), 8u);
  // The two bytes decode to four samples, or 8 bytes, which go to the caller and into the ring.
  // That is less than a block, so the player leaves them there.
  EXPECT_EQ(audio.AudioBuf().GetStock(), 8);
  audio.StopAudio();
  // Once stopped, decoding fails and also clears the 8 bytes left in the vector.
  EXPECT_FALSE(audio.DecodeCameraAudio(adpcm, 2, pcm));
  EXPECT_TRUE(pcm.empty());
  EXPECT_EQ(m_cgis, std::vector<std::string>{"audiostream.cgi?streamid=16&"});
}

TEST_F(SessionAudio, CapturedBuffersReachTheTalkRing) {
  const std::string microphone = pcmPattern(3 * 2048, 4);
  ASSERT_TRUE(orvella::writeFileAtomically(m_dir.file("in.raw"), microphone));
  CSessionAudio audio(hooks());
  ASSERT_EQ(audio.StartTalk(), 1);
  ASSERT_EQ(audio.StartTalk(), 1);
  EXPECT_EQ(m_writerStarts, 1);  // one writer thread, one recorder
  // The recorder keeps running, so the stock may already exceed the 6144 bytes read below.
  ASSERT_TRUE(waitUntil([&] { return audio.TalkBuf().GetStock() >= 3 * 2048; }));

  std::string captured(3 * 2048, '\0');
  ASSERT_EQ(audio.TalkBuf().Read(captured.data(), 3 * 2048), 3 * 2048);
  EXPECT_EQ(captured, microphone);

  // The writer's frames: 1024 bytes of PCM each, encoded on their own into 256 bytes.
  audio.StopTalk();
  EXPECT_EQ(m_writerStops, 1);
  EXPECT_FALSE(audio.TalkStarted());
  EXPECT_EQ(audio.TalkBuf().Write(captured.data(), 1), 0);  // the ring has no storage
}

TEST_F(SessionAudio, TalkFramesAreWholeEncodedBlocks) {
  CSessionAudio audio(hooks());
  // The ring is created directly, so no recorder adds bytes and the counts stay exact.
  ASSERT_EQ(audio.TalkBuf().Create(4096), 1);
  const std::string pcm = pcmPattern(2047, 5);
  unsigned char frame[CSessionAudio::kTalkAdpcmBytes];
  ASSERT_GT(audio.TalkBuf().Write(pcm.data(), 1023), 0);
  EXPECT_EQ(audio.ReadTalkFrame(frame), 0);  // 1023 bytes send nothing
  // The ring now holds 2047 bytes: one frame takes 1024, and the 1023 left are too few for a
  // second.
  ASSERT_GT(audio.TalkBuf().Write(pcm.data() + 1023, 1024), 0);
  unsigned char expected[CSessionAudio::kTalkAdpcmBytes];
  CAdpcm reference;
  reference.ADPCMEncode(reinterpret_cast<const unsigned char*>(pcm.data()), 1024, expected);
  ASSERT_EQ(audio.ReadTalkFrame(frame), 1);
  EXPECT_EQ(std::string(frame, frame + 256), std::string(expected, expected + 256));
  EXPECT_EQ(audio.ReadTalkFrame(frame), 0);
}

TEST_F(SessionAudio, AFullTalkRingDropsWhatWasNotSent) {
  ASSERT_TRUE(orvella::writeFileAtomically(m_dir.file("in.raw"), ""));
  // The queue is never started; it only supplies a buffer that is filled by hand and passed to
  // RecordCallback().
  auto queue = orvella::AudioInputQueue::create({}, [](auto&, auto&) {});
  ASSERT_TRUE(queue);
  orvella::AudioQueueBuffer* buffer = queue->allocateBuffer(2048);
  const std::string fresh = pcmPattern(2048, 6);
  std::copy(fresh.begin(), fresh.end(), buffer->data.begin());
  buffer->byteSize = 2048;

  CSessionAudio audio(hooks());
  ASSERT_EQ(audio.TalkBuf().Create(4096), 1);
  const std::string old = pcmPattern(3000, 7);
  // With 3000 of 4096 bytes held, at most 1096 are free, too few for the 2048 arriving. The old
  // bytes are discarded, and the new buffer is kept whole.
  ASSERT_GT(audio.TalkBuf().Write(old.data(), 3000), 0);
  audio.RecordCallback(*queue, *buffer);
  std::string held(2048, '\0');
  EXPECT_EQ(audio.TalkBuf().GetStock(), 2048);
  ASSERT_EQ(audio.TalkBuf().Read(held.data(), 2048), 2048);
  EXPECT_EQ(held, fresh);
}

TEST_F(SessionAudio, WithoutAnAudioDeviceEverythingFailsCleanly) {
  // Overrides the driver for this test; SetUp() selects the disk driver again for the next.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> lines;
  orvella::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  {
    CPCMRecorder recorder([](auto&, auto&) {});
    EXPECT_EQ(recorder.StartRecord(), 0);
    EXPECT_EQ(recorder.StopRecord(), 1);
    CSessionAudio audio(hooks());
    // The session's calls return 1 even without a device, so the failure shows only in the log
    // lines checked below.
    EXPECT_EQ(audio.StartAudio(), 1);
    EXPECT_EQ(audio.StartTalk(), 1);
    EXPECT_EQ(audio.StopTalk(), 1);
    EXPECT_EQ(audio.StopAudio(), 1);
  }
  // The sink refers to the local vector, so it is removed before that goes out of scope.
  orvella::setLogSink(nullptr);
  auto logged = [&lines](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("can't establish new queue"));
  EXPECT_TRUE(logged("Could not start Audio Queue status"));
}

}  // namespace
