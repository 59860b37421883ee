#pragma once

#include <memory>

#include "platform/audio/AudioQueue.h"

// 8 kHz 16-bit mono capture in 2048-byte buffers (1024 samples, 128 ms). The owner's callback
// runs on the queue's own thread with each filled buffer and enqueues it again.
class CPCMRecorder {
 public:
  using Callback = orvella::AudioInputQueue::Callback;

  // Without a capture device prints "can't establish new queue" and stays unusable.
  explicit CPCMRecorder(Callback callback);
  ~CPCMRecorder();
  CPCMRecorder(const CPCMRecorder&) = delete;
  CPCMRecorder& operator=(const CPCMRecorder&) = delete;

  // 1 when running (also when it already was), 0 when the queue would not start.
  int StartRecord();
  // Drops what is half captured and disposes the queue; no callback runs afterwards. Returns 1.
  int StopRecord();

 private:
  orvella::AudioStreamDescription m_format;
  std::unique_ptr<orvella::AudioInputQueue> m_queue;
  orvella::AudioQueueBuffer* m_buffers[3] = {};  // owned by m_queue
  int m_nBufferBytes = 0;
  int m_bRunning = 0;
};
