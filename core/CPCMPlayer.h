#pragma once

#include <functional>
#include <memory>

#include "platform/audio/AudioQueue.h"

// 8 kHz 16-bit mono output. The owner's callback runs on the queue's own thread each time a
// buffer has played; it fills the buffer, sets its byteSize and enqueues it again.
class CPCMPlayer {
 public:
  using Callback = orvella::AudioOutputQueue::Callback;

  // Starts with one 24 000-byte buffer holding 12 000 bytes (750 ms) of silence queued. Without
  // an audio device the player stays silent and harmless.
  explicit CPCMPlayer(Callback callback);
  ~CPCMPlayer();
  CPCMPlayer(const CPCMPlayer&) = delete;
  CPCMPlayer& operator=(const CPCMPlayer&) = delete;

  void StartPlay();
  // Stops at once and disposes the queue; no callback runs afterwards. Returns 0.
  int StopPlay();

  static constexpr int kBufferBytes = 24000;
  static constexpr int kBlockBytes = 12000;

 private:
  orvella::AudioStreamDescription m_format;
  std::unique_ptr<orvella::AudioOutputQueue> m_queue;
  // Owned by m_queue; one is used.
  orvella::AudioQueueBuffer* m_buffers[3] = {};
  int m_bPlaying = 0;
};
