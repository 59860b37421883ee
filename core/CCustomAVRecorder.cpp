/*
 * Appends camera frames to a recording file on a thread of its own. SendOneFrame puts each frame
 * into the ring, RecordProcess takes them out and WriteRecord adds them behind the file head.
 * StopRecordLocked ends with the index of key pictures. m_Lock covers only starting and stopping:
 * while the thread runs, the descriptor, offset, index and frame count belong to it alone, and
 * others touch them only before it starts or after it is joined.
 */
#include "core/CCustomAVRecorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "core/RecordFile.h"
#include "platform/foundation/Log.h"

namespace {

// Producers don't signal the writer, so it looks at an empty ring again after this pause.
constexpr auto kIdlePause = std::chrono::milliseconds(100);

// A short write continues from where it ended: if 60 of 100 bytes go out, the next call offers the
// remaining 40. A result of 0 counts as failure, so the loop cannot spin without progress.
bool writeAll(int fd, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

CCustomAVRecorder::CCustomAVRecorder() { m_CircleBuf.Create(kRingBytes); }

CCustomAVRecorder::~CCustomAVRecorder() {
  std::lock_guard<std::mutex> guard(m_Lock);
  // Destroying a thread that is still joinable would terminate the process.
  StopRecordLocked();
}

int CCustomAVRecorder::StartRecord(const char* path, int videoFormat, const char* did) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (m_RecordThread.joinable()) return 1;
  if (m_fd < 0) {
    m_fd = path ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    if (m_fd < 0) {
      orvella::log("if (m_pfile == NULL)....");
      return 0;
    }
    struct stat st {};
    // The mode given to open applies only to a file it creates, so one that already existed is
    // narrowed here.
    if (fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) fchmod(m_fd, 0600);
    REC_FILE_HEAD head;
    head.videoformat = static_cast<uint32_t>(videoFormat);
    if (did) std::strncpy(head.did, did, REC_FILE_HEAD::kDidSize - 1);
    uint8_t bytes[REC_FILE_HEAD::kSize];
    head.Store(bytes);
    if (!writeAll(m_fd, bytes, sizeof bytes)) {
      orvella::log("write filehead error");
      CloseFile();
      return 0;
    }
    // A new file starts from nothing: no frames of an earlier recording, no earlier index.
    m_nWriteOffset = REC_FILE_HEAD::kSize;
    m_Index.clear();
    m_WriteVideoFrameNumber = 0;
    m_FirstWriteTime = m_LastWriteTime = 0;
    m_CircleBuf.Reset();
    m_bWaitIFrame = 1;
  }
  // The thread reads the offset, index and counts without the lock, so they must be set before it
  // starts.
  m_Run.Start();
  m_RecordThread = std::thread(&CCustomAVRecorder::RecordProcess, this);
  return 1;
}

void CCustomAVRecorder::SendOneFrame(const char* data, unsigned len, unsigned timeMs, int frameType,
                                     int timeZone, int cameraTimestamp) {
  if (len == 0 || !data) return;
  if (m_bWaitIFrame == 1 && !REC_INDEX_TRAILER::IsKeyPicture(static_cast<uint32_t>(frameType))) {
    orvella::log("录像是高清的第一帧，这一帧不是i帧，不保存");
    return;
  }
  m_bWaitIFrame = 0;
  VIDEO_BUF_HEAD head;
  head.head = 0;
  head.timestamp = timeMs;
  head.len = len;
  head.frametype = static_cast<uint32_t>(frameType);
  head.timezone = timeZone;
  head.camtimestamp = static_cast<uint32_t>(cameraTimestamp);
  const bool fits = len <= static_cast<unsigned>(INT_MAX - VIDEO_BUF_HEAD::kSize);
  // Later frames may build on the lost one, so the wait for a key picture begins again.
  if (!fits || m_CircleBuf.WriteFrame(head, data, static_cast<int>(len)) == 0) m_bWaitIFrame = 1;
}

int CCustomAVRecorder::StopRecord() {
  std::lock_guard<std::mutex> guard(m_Lock);
  return StopRecordLocked();
}

int CCustomAVRecorder::StopRecordLocked() {
  // A thread whose function has returned is still joinable, so a recording that ended early on a
  // failed write also gets its trailer here.
  if (!m_RecordThread.joinable()) return 0;
  m_Run.Stop();
  m_RecordThread.join();
  if (m_fd < 0) return 1;
  REC_INDEX_TRAILER trailer;
  trailer.index = m_Index;
  trailer.totaltime =
      REC_INDEX_TRAILER::TotalSeconds(static_cast<uint32_t>(m_WriteVideoFrameNumber));
  orvella::log("time_total=%d", static_cast<int>(trailer.totaltime));
  const std::vector<uint8_t> bytes = trailer.Store();
  const bool whole = writeAll(m_fd, bytes.data(), bytes.size());
  CloseFile();
  return whole ? 1 : 0;
}

void CCustomAVRecorder::CloseFile() {
  ::close(m_fd);
  m_fd = -1;
}

void CCustomAVRecorder::RecordProcess() {
  orvella::log("CCustomAVRecorder::RecordProcess..");
  bool keyFrameSeen = false;
  // Once stopped, the writer still takes what the ring holds, so the last frames pushed before the
  // stop reach the file.
  for (;;) {
    // Read before the stock: in the other order, a frame pushed after the empty check but before
    // the stop would stay in the ring.
    const bool running = m_Run.Running();
    if (m_CircleBuf.GetStock() == 0) {
      if (!running) return;
      orvella::log("m_pCircleBuf->GetStock() == 0");
      m_Run.Sleep(kIdlePause);
      continue;
    }
    int length = 0;
    VIDEO_BUF_HEAD head;
    const std::unique_ptr<uint8_t[]> payload = m_CircleBuf.ReadOneFrame1(length, head);
    if (!payload) {
      if (!running) return;
      orvella::log("ReadOneFrame1 failed");
      m_Run.Sleep(kIdlePause);
      continue;
    }
    if (!keyFrameSeen) {
      // Type 1 frames are dropped until a type 0 has come; other types are written but don't end
      // the wait.
      if (head.frametype == 1) {
        m_Run.Sleep(kIdlePause);
        continue;
      }
      keyFrameSeen = head.frametype == 0;
    }
    orvella::log("向文件中写数据videohead.frametype=%d", static_cast<int>(head.frametype));
    if (!WriteRecord(head, payload.get())) return;
  }
}

bool CCustomAVRecorder::WriteRecord(const VIDEO_BUF_HEAD& frame, const uint8_t* payload) {
  // Offsets in the file are 32-bit: a record that would end beyond them is not written.
  if (uint64_t{m_nWriteOffset} + REC_DATA_HEAD::kSize + frame.len > UINT32_MAX) {
    orvella::log("recording reached its largest size");
    return false;
  }
  REC_DATA_HEAD head;
  head.frametype = frame.frametype;
  head.len = frame.len;
  head.timestamp = frame.timestamp;
  head.timezone = frame.timezone;
  head.camtimestamp = frame.camtimestamp;
  uint8_t bytes[REC_DATA_HEAD::kSize];
  head.Store(bytes);
  if (!writeAll(m_fd, bytes, sizeof bytes) || !writeAll(m_fd, payload, frame.len)) return false;

  m_LastWriteTime = time(nullptr);
  if (m_FirstWriteTime == 0) m_FirstWriteTime = m_LastWriteTime;
  // The offset has not moved on yet, so the entry points at this record's head.
  if (REC_INDEX_TRAILER::IsKeyPicture(head.frametype)) m_Index.push_back(m_nWriteOffset);
  if (head.frametype != REC_FRAME_TYPE_PCM) {
    ++m_WriteVideoFrameNumber;
    orvella::log("m_WriteVideoFrameNumber=%d", m_WriteVideoFrameNumber);
  }
  m_nWriteOffset += REC_DATA_HEAD::kSize + frame.len;
  return true;
}
