/*
 * Feeds an output queue that is primed with one silent block, so that the caller's callback has a
 * first played buffer to refill once StartPlay runs.
 */
#include "core/CPCMPlayer.h"

#include <cstring>

CPCMPlayer::CPCMPlayer(Callback callback) {
  m_queue = orvella::AudioOutputQueue::create(m_format, std::move(callback));
  if (!m_queue) {
    return;
  }
  m_buffers[0] = m_queue->allocateBuffer(kBufferBytes);
  std::memset(m_buffers[0]->data.data(), 0, kBlockBytes);
  m_buffers[0]->byteSize = kBlockBytes;
  m_queue->enqueueBuffer(m_buffers[0]);
  m_queue->setVolume(1.0f);
}

CPCMPlayer::~CPCMPlayer() { StopPlay(); }

void CPCMPlayer::StartPlay() {
  if (m_bPlaying == 0 && m_queue && m_queue->start()) {
    m_bPlaying = 1;
  }
}

int CPCMPlayer::StopPlay() {
  if (m_bPlaying != 0) {
    m_queue->stop();
    // With the queue gone StartPlay does nothing, so a stopped player cannot be started again.
    m_queue.reset();
    m_bPlaying = 0;
  }
  return 0;
}
