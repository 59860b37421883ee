#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/Image.h"

// Does the slow work on a camera's picture that main-thread code asks for (decoding the HTTP
// client's snapshots, making the camera list's thumbnails) on a thread of its own, one job after
// another, and hands each result back to the main loop, so the screens never wait on a camera's
// picture. Results of a worker that is gone are dropped. Made, used and destroyed on the main
// thread; the destructor joins the thread.
class CPictureWorker {
 public:
  using Delivery = std::function<void(orvella::ImagePtr)>;
  using Job = std::function<orvella::ImagePtr()>;

  CPictureWorker();
  ~CPictureWorker();
  CPictureWorker(const CPictureWorker&) = delete;
  CPictureWorker& operator=(const CPictureWorker&) = delete;

  // Queues JPEG bytes; deliver runs later on the main thread with the picture, or nullptr when
  // the bytes are no picture.
  void Decode(std::string jpeg, Delivery deliver);
  // Queues make; deliver runs later on the main thread with what it made.
  void Make(Job make, Delivery deliver);

 private:
  struct Queued {
    Job make;
    Delivery deliver;
  };
  void WorkThread();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Queued> m_jobs;
  bool m_stop = false;
  // Held by the posted deliveries only weakly: once it is gone they do nothing.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  std::thread m_thread;  // last: starts once everything above exists
};
