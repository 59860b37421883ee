// A picture or recording whose writing was cut at any point (the process killed, the power gone)
// leaves, after the next start, either a whole file that is listed, or no file and no entry.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CaptureFileSweep.h"
#include "core/APICommon.h"
#include "core/CCustomAVRecorder.h"
#include "core/CRecordFileReader.h"
#include "core/MediaTypes.h"
#include "core/RecordFile.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

constexpr char kDid[] = "ORVL-000001-PNCH";
constexpr char kDay[] = "2024-05-01";
constexpr char kRecording[] = "ORVL-000001-PNCH_2024-05-01_10:00:00.rec";
constexpr char kPicture[] = "ORVL-000001-PNCH_2024-05-01_10:00:00.jpg";

std::string pictureBytes(int shade) {
  return Image(32, 24, std::vector<uint8_t>(32 * 24 * 4, static_cast<uint8_t>(shade))).toJPEG(0.9);
}

class SuddenEndTest : public StoreFixture {
 protected:
  std::string folder() const { return m_docs + "/" + kDid; }

  // A recording made by the real recorder: pictures with sound between them, then stopped.
  std::string recordWhole() {
    createFolder(folder());
    const std::string path = folder() + "/made.rec";
    CCustomAVRecorder recorder;
    EXPECT_EQ(recorder.StartRecord(path.c_str(), REC_VIDEO_FORMAT_JPEG, kDid), 1);
    uint64_t expected = REC_FILE_HEAD::kSize;
    const std::string sound(640, '\x01');
    for (int i = 0; i < 6; ++i) {
      const std::string picture = pictureBytes(40 * i);
      recorder.SendOneFrame(picture.data(), static_cast<unsigned>(picture.size()), 1000u * i,
                            AV_FRAME_TYPE_JPEG, -28800, 1'700'000'000 + i);
      recorder.SendOneFrame(sound.data(), static_cast<unsigned>(sound.size()), 1000u * i + 500,
                            AV_FRAME_TYPE_AUDIO, 0, 0);
      expected += 2 * REC_DATA_HEAD::kSize + picture.size() + sound.size();
    }
    // The writer thread drains the ring on its own time; stop once every frame is in the file.
    for (int i = 0; i < 500 && std::filesystem::file_size(path) < expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(std::filesystem::file_size(path), expected);
    EXPECT_EQ(recorder.StopRecord(), 1);
    std::string bytes = contentsOf(path);
    std::filesystem::remove(path);
    return bytes;
  }

  // Every place where a write can have ended: inside and at the end of the head, of each record
  // head and payload, and of the trailer.
  static std::vector<size_t> cutPoints(const std::string& file) {
    std::vector<size_t> cuts = {0, 20, REC_FILE_HEAD::kSize};
    CRecordFileReader reader;
    size_t at = REC_FILE_HEAD::kSize;
    while (at + REC_DATA_HEAD::kSize <= file.size() &&
           file.compare(at, REC_INDEX_TRAILER::kBeginSize, REC_INDEX_TRAILER::kBegin) != 0) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(file.data() + at);
      const REC_DATA_HEAD head = REC_DATA_HEAD::Load(bytes);
      cuts.insert(cuts.end(), {at + 10, at + REC_DATA_HEAD::kSize, at + REC_DATA_HEAD::kSize + 7});
      at += REC_DATA_HEAD::kSize + head.len;
      cuts.push_back(at);
    }
    cuts.insert(cuts.end(), {at + 5, file.size() - 1, file.size()});
    return cuts;
  }
};

struct WholeRecords {
  int pictures = 0, videoFrames = 0;
};

WholeRecords wholeRecordsIn(const std::string& file, size_t length) {
  WholeRecords whole;
  size_t at = REC_FILE_HEAD::kSize;
  while (at + REC_DATA_HEAD::kSize <= length &&
         file.compare(at, REC_INDEX_TRAILER::kBeginSize, REC_INDEX_TRAILER::kBegin) != 0) {
    const REC_DATA_HEAD head =
        REC_DATA_HEAD::Load(reinterpret_cast<const uint8_t*>(file.data() + at));
    at += REC_DATA_HEAD::kSize + head.len;
    if (at > length) break;
    if (head.frametype == AV_FRAME_TYPE_JPEG) ++whole.pictures;
    if (head.frametype != AV_FRAME_TYPE_AUDIO) ++whole.videoFrames;
  }
  return whole;
}

TEST_F(SuddenEndTest, ARecordingCutAnywhereIsCompletedOrRemovedAtTheNextStart) {
  const std::string whole = recordWhole();
  const std::string path = folder() + "/" + kRecording;
  for (const size_t cut : cutPoints(whole)) {
    // Entered when it started, as the live view does, or cut before its entry was made.
    for (const bool entered : {true, false}) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + (entered ? ", entered" : ", not entered"));
      std::filesystem::remove(databasePath());
      ASSERT_TRUE(writeFileAtomically(path, whole.substr(0, cut)));
      if (entered) RecPathManagement().InsertPath(kDid, kDay, kRecording);

      {
        PicPathManagement pictures;
        RecPathManagement recordings;
        CaptureFileSweep::Sweep(pictures, recordings);
      }
      RecPathManagement recordings;
      const WholeRecords kept = wholeRecordsIn(whole, cut);
      if (kept.pictures == 0) {
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(recordings.GetTotalNumByID(kDid), 0);
        continue;
      }
      ASSERT_EQ(recordings.GetTotalNumByIDAndDate(kDid, kDay), 1);
      CRecordFileReader reader;
      ASSERT_TRUE(reader.Open(path));
      uint32_t count = 0, seconds = 0;
      reader.GetIndexInfo(count, seconds);
      EXPECT_EQ(count, static_cast<uint32_t>(kept.pictures));
      EXPECT_EQ(seconds, REC_INDEX_TRAILER::TotalSeconds(kept.videoFrames));
      EXPECT_TRUE(APICommon::GetFirstImageFromRecordFile(path));
      // Every record there: completed as the recorder would have.
      if (cut >= whole.rfind(REC_INDEX_TRAILER::kBegin)) {
        EXPECT_TRUE(contentsOf(path) == whole);
      }
    }
  }
}

// A file that is no recording is left as it is, but listed, so that it can be deleted.
TEST_F(SuddenEndTest, AForeignRecordingFileIsListedUntouched) {
  createFolder(folder());
  const std::string path = folder() + "/" + kRecording;
  const std::string junk(3000, '\x5a');
  ASSERT_TRUE(writeFileAtomically(path, junk));
  {
    PicPathManagement pictures;
    RecPathManagement recordings;
    CaptureFileSweep::Sweep(pictures, recordings);
  }
  RecPathManagement recordings;
  EXPECT_EQ(recordings.GetTotalNumByIDAndDate(kDid, kDay), 1);
  EXPECT_TRUE(contentsOf(path) == junk);
  EXPECT_TRUE(recordings.RemovePath(kDid, kDay, kRecording));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The picture goes to a temporary file that is renamed into place, and is entered after that.
TEST_F(SuddenEndTest, APictureCutAnywhereIsListedWholeOrGoneAtTheNextStart) {
  const std::string picture = pictureBytes(90);
  const std::string path = folder() + "/" + kPicture;
  const std::string temporary = path + ".tmp-Ab12Cd";
  struct Stage {
    const char* name;
    size_t temporaryBytes;  // left in the temporary file, npos: none left
    bool renamed, entered;
  };
  const Stage stages[] = {
      {"temporary file made", 0, false, false},
      {"half written", picture.size() / 2, false, false},
      {"written, not renamed", picture.size(), false, false},
      {"renamed, not entered", std::string::npos, true, false},
      {"entered", std::string::npos, true, true},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.name);
    std::filesystem::remove_all(m_docs);
    createFolder(folder());
    if (s.temporaryBytes != std::string::npos) {
      ASSERT_TRUE(writeFileAtomically(temporary, picture.substr(0, s.temporaryBytes)));
    }
    if (s.renamed) {
      ASSERT_TRUE(writeFileAtomically(path, picture));
    }
    if (s.entered) PicPathManagement().InsertPicPath(kDid, kDay, kPicture);

    {
      PicPathManagement pictures;
      RecPathManagement recordings;
      CaptureFileSweep::Sweep(pictures, recordings);
    }
    PicPathManagement pictures;
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(std::filesystem::exists(path), s.renamed);
    EXPECT_EQ(pictures.GetTotalNumByIDAndDate(kDid, kDay), s.renamed ? 1 : 0);
    // Listed means deletable from the browser: the entry takes its file with it.
    if (s.renamed) {
      EXPECT_TRUE(contentsOf(path) == picture);
      EXPECT_TRUE(pictures.RemovePicPath(kDid, kDay, kPicture));
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

}  // namespace
}  // namespace orvella::test
