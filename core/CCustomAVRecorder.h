#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "core/CCircleBuf.h"
#include "core/CRunFlag.h"

// Writes a local recording: producers push frames into the recorder's ring without blocking, and
// the writer thread moves them from the ring into the file. Stopping writes the index trailer.
class CCustomAVRecorder {
 public:
  static constexpr int kRingBytes = 1024 * 1024;

  CCustomAVRecorder();
  ~CCustomAVRecorder();  // StopRecord under the lock
  CCustomAVRecorder(const CCustomAVRecorder&) = delete;
  CCustomAVRecorder& operator=(const CCustomAVRecorder&) = delete;

  // Opens (truncating, mode 0600) and heads the file unless one is open, then starts the writer.
  // Returns 1 when recording (also when it already was), 0 when the file could not be made.
  int StartRecord(const char* path, int videoFormat, const char* did);
  // Producer side, never waits; the caller serialises its producers. Until a key frame or JPEG
  // picture is taken, other frames are refused; a frame the ring cannot hold is lost and the
  // file resumes at the next key frame or JPEG picture.
  void SendOneFrame(const char* data, unsigned len, unsigned timeMs, int frameType, int timeZone,
                    int cameraTimestamp);
  // Joins the writer once it has written what the ring held, writes the trailer and closes the
  // file. 0 when not recording or the trailer was cut short, else 1.
  int StopRecord();

 private:
  int StopRecordLocked();
  void RecordProcess();
  // One record at the write offset; false when it could not be written whole.
  bool WriteRecord(const VIDEO_BUF_HEAD& head, const uint8_t* payload);
  void CloseFile();

  CCircleBuf m_CircleBuf;
  std::thread m_RecordThread;
  CRunFlag m_Run;
  int m_fd = -1;
  uint32_t m_nWriteOffset = 0;
  std::vector<uint32_t> m_Index;
  time_t m_FirstWriteTime = 0;
  time_t m_LastWriteTime = 0;
  // Guards starting and stopping against each other and the destructor.
  std::mutex m_Lock;
  std::atomic<int> m_bWaitIFrame{1};
  int m_WriteVideoFrameNumber = 0;
};
