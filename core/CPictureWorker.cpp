/*
 * Runs queued functions one by one on a single thread and posts what each returns to the main
 * loop, where its callback receives it.
 */
#include "core/CPictureWorker.h"

#include <utility>

#include "platform/foundation/MainLoop.h"

CPictureWorker::CPictureWorker() : m_thread(&CPictureWorker::WorkThread, this) {}

CPictureWorker::~CPictureWorker() {
  {
    std::lock_guard guard(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void CPictureWorker::Decode(std::string jpeg, Delivery deliver) {
  // The bytes move into the job, which owns them until the thread has run it.
  Make([jpeg = std::move(jpeg)] { return orvella::Image::fromJPEG(jpeg); }, std::move(deliver));
}

void CPictureWorker::Make(Job make, Delivery deliver) {
  {
    std::lock_guard guard(m_lock);
    m_jobs.push_back({std::move(make), std::move(deliver)});
  }
  m_wake.notify_all();
}

void CPictureWorker::WorkThread() {
  // A delivery tests this instead of touching the worker, which may be destroyed before the main
  // loop reaches it.
  std::weak_ptr<int> alive = m_alive;
  for (;;) {
    Queued job;
    {
      std::unique_lock guard(m_lock);
      m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    orvella::ImagePtr picture = job.make();
    orvella::MainLoop::main().post(
        [alive, deliver = std::move(job.deliver), picture = std::move(picture)] {
          if (alive.lock()) deliver(picture);
        });
  }
}
