/*
 * Decode queues a job under the lock, the decoding thread takes jobs in order of arrival, and each
 * picture travels to its callback through the main loop.
 */
#include "core/CPictureDecoder.h"

#include <utility>

#include "platform/foundation/MainLoop.h"

CPictureDecoder::CPictureDecoder() : m_thread(&CPictureDecoder::DecodeThread, this) {}

CPictureDecoder::~CPictureDecoder() {
  {
    std::lock_guard guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CPictureDecoder::Decode(std::string jpeg, Delivery deliver) {
  {
    std::lock_guard guard(m_lock);
    m_jobs.push_back({std::move(jpeg), std::move(deliver)});
  }
  m_wake.notify_all();
}

void CPictureDecoder::DecodeThread() {
  std::weak_ptr<int> alive = m_alive;
  for (;;) {
    Job job;
    {
      std::unique_lock guard(m_lock);
      m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
      // Checked before the queue, so jobs still waiting at destruction are dropped without a
      // delivery.
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // Decoded with the lock released, so that Decode need not wait for a picture in progress.
    orvella::ImagePtr picture = orvella::Image::fromJPEG(job.jpeg);
    orvella::MainLoop::main().post(
        [alive, deliver = std::move(job.deliver), picture = std::move(picture)] {
          if (alive.lock()) deliver(picture);
        });
  }
}
