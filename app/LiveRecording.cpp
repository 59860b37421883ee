/*
 * Feeds video and sound to one recorder, thinning some of the video on the way. A recording exists
 * exactly while m_pCustomRecorder is set: start creates it, stop destroys it, and the frame
 * methods do nothing without it. They hold m_RecordLock for the whole call, so the recorder cannot
 * be destroyed while a frame is being written. countFrame and send take no lock themselves and
 * rely on the caller holding it.
 */
#include "app/LiveRecording.h"

#include <chrono>

#include "core/CCustomAVRecorder.h"
#include "core/MediaTypes.h"
#include "platform/foundation/Log.h"

namespace {

constexpr int kFramesPerSpaceCheck = 100;
constexpr int kFramesAfterKeyFrame = 5;
constexpr int kPictureEvery = 4;

// Milliseconds since 1970, kept to their low 32 bits.
unsigned nowMs() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return static_cast<unsigned>(ms.count());
}

}  // namespace

LiveRecording::LiveRecording() = default;
LiveRecording::~LiveRecording() = default;

bool LiveRecording::start(const std::string& path, int videoFormat, const std::string& did) {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  // A recorder still held is destroyed here, once the new one has been constructed.
  m_pCustomRecorder = std::make_unique<CCustomAVRecorder>();
  if (m_pCustomRecorder->StartRecord(path.c_str(), videoFormat, did.c_str()) != 0) return true;
  // A recorder that failed to start must not stay, or exists would report a recording.
  m_pCustomRecorder.reset();
  return false;
}

bool LiveRecording::stop() {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  // Reset even when nothing was recording, so the next recording counts its frames from 0.
  recordNum = 0;
  if (!m_pCustomRecorder) return false;
  m_pCustomRecorder.reset();
  return true;
}

bool LiveRecording::exists() {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  return m_pCustomRecorder != nullptr;
}

// From 0, 99 calls return false; the hundredth returns true, which tells the caller a space check
// is due, and starts over.
bool LiveRecording::countFrame() {
  if (recordNum == kFramesPerSpaceCheck - 1) {
    recordNum = 0;
    return true;
  }
  ++recordNum;
  return false;
}

void LiveRecording::send(const uint8_t* data, int length, int type, int timezone,
                         unsigned timestamp) {
  m_pCustomRecorder->SendOneFrame(reinterpret_cast<const char*>(data),
                                  static_cast<unsigned>(length), nowMs(), type, timezone,
                                  static_cast<int>(timestamp));
}

bool LiveRecording::h264Frame(const uint8_t* frame, int length, int type, int timezone,
                              unsigned timestamp) {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  if (!m_pCustomRecorder) return false;
  // Counted before the choice below, so skipped frames count as well.
  const bool check = countFrame();
  if (type == AV_FRAME_TYPE_I) {
    writeH264Number = 0;
    writeAudioDataNumber = 1;
    orvella::log("H264Data... 录像一i帧");
    send(frame, length, type, timezone, timestamp);
  } else if (writeH264Number <= kFramesAfterKeyFrame - 1) {
    // Reached by the first five frames after a key frame. The rest are skipped up to the next key
    // frame, since later ones may build on those left out.
    ++writeH264Number;
    orvella::log("H264Data... 录像p帧 %d", writeH264Number);
    send(frame, length, type, timezone, timestamp);
  }
  return check;
}

bool LiveRecording::p2pPicture(const uint8_t* jpeg, int length, int timezone, unsigned timestamp) {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  if (!m_pCustomRecorder) return false;
  const bool check = countFrame();
  writeAudioDataNumber = 1;
  // After a write the count becomes 1; the pictures that find 1, 2 and 3 are skipped and the
  // fourth is written.
  if (writeH264Number == kPictureEvery) {
    send(jpeg, length, AV_FRAME_TYPE_JPEG, timezone, timestamp);
    writeH264Number = 0;
  }
  ++writeH264Number;
  return check;
}

bool LiveRecording::addressPicture(const std::string& jpeg, int timezone, unsigned timestamp) {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  if (!m_pCustomRecorder) return false;
  const bool check = countFrame();
  send(reinterpret_cast<const uint8_t*>(jpeg.data()), static_cast<int>(jpeg.size()),
       AV_FRAME_TYPE_JPEG, timezone, timestamp);
  return check;
}

void LiveRecording::audio(const uint8_t* pcm, int length) {
  std::lock_guard<std::mutex> lock(m_RecordLock);
  // Key frames and p2pPicture set the number to 1 and so let sound in; addressPicture does not.
  if (!m_pCustomRecorder || writeAudioDataNumber <= 0) return;
  send(pcm, length, AV_FRAME_TYPE_AUDIO, 0, 0);
}
