/*
 * Captures sound through an input queue whose buffers are handed over empty at construction and
 * come back filled through the caller's callback once StartRecord runs. StopRecord gives up the
 * queue, so a recorder serves for one run.
 */
#include "core/CPCMRecorder.h"

#include <algorithm>

#include "platform/foundation/Log.h"

CPCMRecorder::CPCMRecorder(Callback callback) {
  m_queue = orvella::AudioInputQueue::create(m_format, std::move(callback));
  if (!m_queue) {
    orvella::log("can't establish new queue");
    return;
  }
  // Half a second of samples, capped at 2048 bytes.
  m_nBufferBytes =
      std::min(2048, static_cast<int>(m_format.sampleRate * m_format.bytesPerPacket * 0.5));
  // At 8 kHz and 2 bytes a packet, half a second is 8000 bytes, so the cap decides. Three buffers
  // let capture go on while the callback holds one.
  for (int i = 0; i < 3; ++i) {
    m_buffers[i] = m_queue->allocateBuffer(m_nBufferBytes);
    if (m_buffers[i] == nullptr) {
      orvella::log("Error allocating buffer %d\n", i);
      break;
    }
    if (!m_queue->enqueueBuffer(m_buffers[i])) {
      orvella::log("Error enqueuing buffer %d\n", i);
      break;
    }
  }
}

CPCMRecorder::~CPCMRecorder() { StopRecord(); }

int CPCMRecorder::StartRecord() {
  if (m_bRunning != 0) {
    return 1;
  }
  if (!m_queue || !m_queue->start()) {
    orvella::log("Could not start Audio Queue status: %ld\n", -1L);
    return 0;
  }
  m_bRunning = 1;
  return 1;
}

int CPCMRecorder::StopRecord() {
  if (m_bRunning != 0) {
    m_queue->stop();
    m_queue.reset();  // frees its buffers with it
    for (auto*& buffer : m_buffers) {
      buffer = nullptr;
    }
    m_bRunning = 0;
  }
  return 1;
}
