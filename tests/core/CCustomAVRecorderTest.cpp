/*
 * Checks recordings by writing real files and taking their bytes apart again with a decoder of its
 * own. A test builds frames, hands them to record() or drives a CCustomAVRecorder step by step,
 * then compares the file's frames, key-frame index, total and device id with what it expects. The
 * layout checked is a 64-byte head, records made of a 28-byte head and a payload, and a trailer
 * holding the index. Refused frames leave nothing in the file, so they are counted through the log
 * lines the fixture captures.
 */
#include "core/CCustomAVRecorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <mutex>

#include "platform/foundation/Log.h"
#include "tests/core/RecordingFixtures.h"

using namespace orvella::test;

namespace {

// logged() compares whole lines, so this must equal the recorder's message byte for byte.
constexpr const char* kRefused = "录像是高清的第一帧，这一帧不是i帧，不保存";

class Recorder : public testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this, so TearDown has to remove it before the fixture and its lock are
    // destroyed.
    orvella::setLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(m_logLock);
      m_logs.push_back(line);
    });
  }
  void TearDown() override { orvella::setLogSink(nullptr); }

  int logged(const std::string& line) {
    std::lock_guard<std::mutex> guard(m_logLock);
    return static_cast<int>(std::count(m_logs.begin(), m_logs.end(), line));
  }

  TempDir m_dir;
  std::mutex m_logLock;
  std::vector<std::string> m_logs;
};

// What a recording file holds, decoded here byte by byte.
struct Parsed {
  uint32_t videoFormat = 0;
  std::string did;
  std::vector<RecFrame> frames;
  std::vector<uint32_t> index;
  uint32_t total = 0;
  bool trailer = false;
};

// Expectations here are non-fatal, so a malformed file still yields whatever could be read. A file
// without a complete trailer comes back with trailer false, an empty index and a total of 0.
Parsed parse(const std::string& file) {
  Parsed p;
  EXPECT_GE(file.size(), 64u);
  EXPECT_EQ(wordAt(file, 0), 0xFF00FF00u);
  // The OR is zero only when all three words are zero.
  EXPECT_EQ(wordAt(file, 4) | wordAt(file, 12) | wordAt(file, 16), 0u);
  p.videoFormat = wordAt(file, 8);
  // The field is 44 bytes; going through c_str() drops the padding after the first NUL.
  p.did = std::string(file.data() + 20, 44).c_str();
  EXPECT_EQ(file[63], '\0');
  // With no records the trailer is looked for directly behind the 64-byte head.
  size_t end = 64;
  for (size_t at : recordOffsets(file)) {
    EXPECT_EQ(wordAt(file, at + 4), 0u);
    const uint32_t len = wordAt(file, at + 12);
    p.frames.push_back({static_cast<int>(wordAt(file, at + 8)), file.substr(at + 28, len),
                        wordAt(file, at + 16), static_cast<int>(wordAt(file, at + 20)),
                        static_cast<int>(wordAt(file, at + 24))});
    end = at + 28 + len;
  }
  // An empty index still takes 26 bytes: 10 for the opening mark, 4 for the count, 4 for the total
  // and 8 for the closing mark.
  if (file.compare(end, 10, "BEGININDEX") == 0 && file.size() >= end + 26) {
    p.trailer = true;
    // Worked out from the file size, not read, so that the stored count can be checked against it.
    // A 30-byte trailer gives (30 - 26) / 4 = 1 entry.
    const size_t count = (file.size() - end - 26) / 4;
    for (size_t i = 0; i < count; ++i) p.index.push_back(wordAt(file, end + 10 + 4 * i));
    EXPECT_EQ(wordAt(file, file.size() - 16), count);
    p.total = wordAt(file, file.size() - 12);
    EXPECT_EQ(file.substr(file.size() - 8), "ENDINDEX");
  }
  return p;
}

// A size mismatch ends only this helper; the calling test carries on.
void expectSameFrames(const std::vector<RecFrame>& got, const std::vector<RecFrame>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << i;
    EXPECT_EQ(got[i].payload, want[i].payload) << i;
    EXPECT_EQ(got[i].timeMs, want[i].timeMs) << i;
    EXPECT_EQ(got[i].timeZone, want[i].timeZone) << i;
    EXPECT_EQ(got[i].cameraTimestamp, want[i].cameraTimestamp) << i;
  }
}

// Made-up payloads for tests that never decode them. Key frames (type 0) fall on 0, 12, 24 and so
// on, and sizes cycle from 10 to 16 bytes. With audioEvery above 0 a sound block follows frames 0,
// audioEvery, 2 * audioEvery; 0 means no sound.
std::vector<RecFrame> tinyVideo(int frames, int audioEvery) {
  std::vector<RecFrame> out;
  for (int i = 0; i < frames; ++i) {
    out.push_back({i % 12 == 0 ? 0 : 1, std::string(10 + i % 7, static_cast<char>('a' + i % 26)),
                   static_cast<unsigned>(1000 + 40 * i), -3600, 1'600'000'000 + i});
    if (audioEvery > 0 && i % audioEvery == 0) out.push_back(pcmFrame(64, i));
  }
  return out;
}

TEST_F(Recorder, RecordingStartedMidGroupBeginsAtTheNextKeyFrame) {
  std::string h264;
  const std::vector<RecFrame> video = h264Frames(m_dir, 160, 120, 24, h264);
  ASSERT_EQ(video.size(), 24u);
  ASSERT_EQ(video[12].type, 0);
  // Joined at frame 5 with sound every second frame: frames 5 to 11 and their sound are refused.
  std::vector<RecFrame> sent, kept;
  for (size_t i = 5; i < video.size(); ++i) {
    sent.push_back(video[i]);
    if (i >= 12) kept.push_back(video[i]);
    if (i % 2 == 0) {
      sent.push_back(pcmFrame(256, static_cast<int>(i)));
      if (i >= 12) kept.push_back(sent.back());
    }
  }
  const std::string path = m_dir.file("mid.rec");
  ASSERT_EQ(record(path, 2, "ABCD-123456-EFGHI", sent), 1);
  // Seven pictures (5 to 11) and the sound after frames 6, 8 and 10.
  EXPECT_EQ(logged(kRefused), 7 + 3);

  const std::string file = fileBytes(path);
  const Parsed p = parse(file);
  EXPECT_EQ(p.videoFormat, 2u);
  EXPECT_EQ(p.did, "ABCD-123456-EFGHI");
  expectSameFrames(p.frames, kept);
  ASSERT_TRUE(p.trailer);
  EXPECT_EQ(p.index, std::vector<uint32_t>{64});  // only frame 12 is a key frame
  // Twelve pictures make 1920 ms, cut down to 1 whole second.
  EXPECT_EQ(p.total, 12u * 160 / 1000);
  EXPECT_EQ(logged("time_total=1"), 1);
}

TEST_F(Recorder, TotalCountsEveryVideoRecordAs160Ms) {
  struct Case {
    int videoFrames;
    uint32_t total;
  };
  // Whole seconds, rounded down: 6 pictures are 960 ms and give 0, 7 are 1120 ms and give 1. The
  // sound mixed in must not add to the total.
  for (const Case& c : {Case{1000, 160}, Case{6, 0}, Case{7, 1}}) {
    const std::string path = m_dir.file("t" + std::to_string(c.videoFrames));
    const std::vector<RecFrame> frames = tinyVideo(c.videoFrames, 3);
    ASSERT_EQ(record(path, 2, "X", frames), 1);
    const Parsed p = parse(fileBytes(path));
    expectSameFrames(p.frames, frames);
    EXPECT_EQ(p.total, c.total) << c.videoFrames;
    // Every key frame is indexed, in file order, by where its head begins.
    const std::vector<size_t> offsets = recordOffsets(fileBytes(path));
    // offsets[i] belongs to frames[i] only because nothing is refused: the first frame is a key
    // frame.
    std::vector<uint32_t> keys;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].type == 0) keys.push_back(static_cast<uint32_t>(offsets[i]));
    }
    EXPECT_EQ(p.index, keys) << c.videoFrames;
  }
}

TEST_F(Recorder, AFrameTheRingCannotHoldWaitsForTheNextKeyFrame) {
  const std::vector<RecFrame> v = tinyVideo(24, 0);
  // The payload alone is as long as kRingBytes.
  const RecFrame huge{1, std::string(CCustomAVRecorder::kRingBytes, 'h'), 5, 0, 0};
  const RecFrame sound = pcmFrame(64, 1);
  const std::string path = m_dir.file("lost.rec");
  ASSERT_EQ(record(path, 2, "X", {v[0], v[1], huge, v[2], sound, v[3], v[12], sound, v[13]}), 1);
  expectSameFrames(parse(fileBytes(path)).frames, {v[0], v[1], v[12], sound, v[13]});
  // These are v[2], the first sound and v[3]. The lost frame itself does not log this line, and
  // the key frame v[12] opens the recording again.
  EXPECT_EQ(logged(kRefused), 3);
}

TEST_F(Recorder, StartAndStopLifecycle) {
  const std::string path = m_dir.file("life.rec");
  {
    CCustomAVRecorder never;
    EXPECT_EQ(never.StopRecord(), 0);
  }
  struct stat st {};
  // Nothing exists at the path yet, so the first start below has to create the file.
  EXPECT_NE(stat(path.c_str(), &st), 0);

  const std::vector<RecFrame> v = tinyVideo(24, 0);
  CCustomAVRecorder recorder;
  ASSERT_EQ(recorder.StartRecord(path.c_str(), 2, "FIRST"), 1);
  // Answers 1 but changes nothing: the head read back below still says FIRST.
  EXPECT_EQ(recorder.StartRecord(path.c_str(), 3, "SECOND"), 1);  // already recording
  for (int i = 0; i < 3; ++i)
    recorder.SendOneFrame(v[i].payload.data(), 10 + i % 7, v[i].timeMs, v[i].type, 0, 0);
  EXPECT_EQ(recorder.StopRecord(), 1);
  EXPECT_EQ(recorder.StopRecord(), 0);
  const std::string first = fileBytes(path);
  EXPECT_EQ(parse(first).did, "FIRST");
  EXPECT_EQ(parse(first).frames.size(), 3u);
  // The first and last match coincide, so the second StopRecord added no other trailer.
  EXPECT_EQ(first.find("BEGININDEX"), first.rfind("BEGININDEX"));

  // A new start truncates the file and starts a fresh index.
  ASSERT_EQ(recorder.StartRecord(path.c_str(), 3, "AGAIN"), 1);
  recorder.SendOneFrame(v[12].payload.data(), 10 + 12 % 7, 1, v[12].type, 0, 0);
  recorder.SendOneFrame("jpeg", 4, 2, 3, 0, 0);
  EXPECT_EQ(recorder.StopRecord(), 1);
  const Parsed again = parse(fileBytes(path));
  EXPECT_EQ(again.did, "AGAIN");
  EXPECT_EQ(again.videoFormat, 3u);
  EXPECT_EQ(again.frames.size(), 2u);
  // A type 3 picture is indexed like a key frame. Its record follows the first one, whose payload
  // is 10 + 12 % 7 = 15 bytes, so it begins at 64 + 28 + 15 = 107.
  EXPECT_EQ(again.index, (std::vector<uint32_t>{64, 64 + 28 + 15}));
  EXPECT_EQ(again.total, 0u);
}

TEST_F(Recorder, DeviceIdFillsTheHeadButStaysTerminated) {
  // 43 characters and the closing NUL exactly fill the 44-byte field; a longer id is cut to 43.
  const std::string id43(43, 'D');
  for (const std::string& did : {id43, id43 + "overflow", std::string()}) {
    const std::string path = m_dir.file("did.rec");
    ASSERT_EQ(record(path, 2, did, {}), 1);
    EXPECT_EQ(parse(fileBytes(path)).did, did.substr(0, 43));
  }
}

TEST_F(Recorder, FileThatCannotBeMadeIsRefused) {
  CCustomAVRecorder recorder;
  EXPECT_EQ(recorder.StartRecord(m_dir.file("no/such/folder.rec").c_str(), 2, "X"), 0);
  EXPECT_EQ(logged("if (m_pfile == NULL)...."), 1);
  // /dev/full opens normally and fails on writing, which reaches the head's error path instead of
  // the open error above.
  EXPECT_EQ(recorder.StartRecord("/dev/full", 2, "X"), 0);
  EXPECT_EQ(logged("write filehead error"), 1);
  EXPECT_EQ(recorder.StopRecord(), 0);
}

TEST_F(Recorder, FileIsPrivateEvenWhenItExisted) {
  const std::string fresh = m_dir.file("fresh.rec");
  const std::string old = m_dir.file("old.rec");
  ASSERT_TRUE(writeBytes(old, "previous recording"));
  // A mode given when opening applies only to files being created, so the existing one shows
  // whether the recorder tightens the permissions itself.
  chmod(old.c_str(), 0644);
  for (const std::string& path : {fresh, old}) {
    ASSERT_EQ(record(path, 2, "X", {}), 1);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    // Head and empty trailer only: nothing of the old content is left.
    EXPECT_EQ(st.st_size, 64 + 26);
  }
}

// A full disk in the middle: the writer ends after the last whole record, and the trailer that
// cannot be written makes StopRecord answer 0.
TEST_F(Recorder, ShortWriteEndsTheWriterAndTheTrailer) {
  const std::vector<RecFrame> v = tinyVideo(3, 0);  // records of 38, 39 and 40 bytes
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the file size limit raises SIGXFSZ, which by default kills the process; ignored,
  // the write fails with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = saved;
  // Room for the head, two records and 20 bytes of the third, which is less than that record's own
  // head.
  limit.rlim_cur = 64 + 38 + 39 + 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string path = m_dir.file("full.rec");
  const int stopped = record(path, 2, "X", v);
  // The limit holds for the whole process, so it is lifted before any check can fail or any other
  // file is written.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(stopped, 0);
  const Parsed p = parse(fileBytes(path));
  EXPECT_FALSE(p.trailer);
  expectSameFrames(p.frames, {v[0], v[1]});
}

}  // namespace
