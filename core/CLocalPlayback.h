#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/CCircleBuf.h"
#include "core/CPCMPlayer.h"
#include "core/CRecordFileReader.h"
#include "core/CRunFlag.h"
#include "core/FrameCounts.h"
#include "core/PlaybackProtocol.h"

class CH264Decoder;

// Plays one local recording: a reader thread moves the file's frames into a video and an audio
// ring, a present thread decodes and hands pictures over one per 180 ms at most, a time thread
// reports the position once a second, and a PCM player plays the sound. No seeking: from the first
// record to the trailer, with pause and resume.
class CLocalPlayback {
 public:
  static constexpr int kAudioRingBytes = 2 * 1024 * 1024;
  static constexpr int kVideoRingBytes = 8 * 1024 * 1024;
  // Wait between pictures; the play clock advances one more millisecond per picture.
  static constexpr int kFramePauseMs = 180;

  // The player's waits last 1/speedup of their time (for tests); the play clock and every
  // reported value stay in real units.
  explicit CLocalPlayback(int speedup = 1);
  ~CLocalPlayback();  // StopPlayback
  CLocalPlayback(const CLocalPlayback&) = delete;
  CLocalPlayback& operator=(const CLocalPlayback&) = delete;

  // 1 when playing has begun; 0 when a file is already open or path cannot be opened.
  signed char StartPlayback(const char* path);
  // Joins every thread, then frees the file, the sound and the rings. Harmless when never
  // started or already stopped.
  void StopPlayback();
  // Non-zero pauses (pictures and clock stop, sound plays silence), 0 resumes.
  void Pause(signed char pause);
  // Once it returns, no picture call to the old delegate is running.
  void SetPlaybackDelegate(PlaybackProtocol* delegate);

  // The play clock in ms.
  int Elapsed() const { return m_nElapsed.load(); }
  // What became of the recording's video frames; a picture the decoder held back until the end
  // counts as decoded when it comes out.
  const std::shared_ptr<FrameCounts>& Counts() const { return m_Counts; }

 private:
  void PlaybackProcess();
  void PlayUpProcess();
  void updateTimeProcess();
  void ProcessAudioBuf(orvella::AudioOutputQueue& queue, orvella::AudioQueueBuffer& buffer);

  // Reader helpers.
  bool ReadRecord(REC_DATA_HEAD& head, std::vector<uint8_t>& payload);
  // Retries write every pause until it stores something; false when stopped first.
  bool WriteRetrying(const std::function<int()>& write, int pauseMs,
                     const std::function<void()>& onFull);
  void PresentFrame(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head, uint8_t* frame, int length);
  // At the end of the file: the pictures the decoder still holds back (B-frames), with the last
  // frame's times.
  void PresentHeldPictures(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head);
  // Copies out the decoder's picture and hands it to the delegate.
  void HandOver(CH264Decoder& decoder, const VIDEO_BUF_HEAD& head, int width, int height);

  // The pause between pictures, 1 ms at a time; false when a stop cut it short.
  bool CustomSleep(int n);
  // A wait of ms scaled by the speed-up; false when stopped.
  bool Wait(int ms);

  std::atomic<bool> m_bEnd{false};
  std::atomic<bool> m_bReaderDone{false};
  int m_nAudioReadNumber = 0;  // the audio callback's own
  CRecordFileReader m_File;
  std::thread m_TimeThread;
  std::thread m_PlaybackThread;
  std::thread m_PlayUpThread;
  CRunFlag m_Run;
  std::atomic<PlaybackProtocol*> m_pDelegate{nullptr};
  std::atomic<uint32_t> m_nTotalTime{0};
  std::atomic<uint32_t> m_nIndexCount{0};
  std::atomic<bool> m_bPause{false};
  // Held for the delegate's picture, total-time and reader stop calls and by SetPlaybackDelegate.
  std::mutex m_Lock;
  std::atomic<int> m_nElapsed{0};
  std::unique_ptr<CPCMPlayer> m_pPCMPlayer;
  std::unique_ptr<CCircleBuf> m_pAudioBuf;
  std::unique_ptr<CCircleBuf> m_pVideoBuf;
  const int m_nSpeedup;
  const std::shared_ptr<FrameCounts> m_Counts = std::make_shared<FrameCounts>();
};
