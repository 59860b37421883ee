#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/Image.h"

// Decodes pictures that arrive on the main thread (the HTTP client's replies) on a thread of its
// own, and hands each result back to the main loop, so the screens never wait on a camera's
// picture. Results of a decoder that is gone are dropped. Made, used and destroyed on the main
// thread; the destructor joins the thread.
class CPictureDecoder {
 public:
  using Delivery = std::function<void(orvella::ImagePtr)>;

  CPictureDecoder();
  ~CPictureDecoder();
  CPictureDecoder(const CPictureDecoder&) = delete;
  CPictureDecoder& operator=(const CPictureDecoder&) = delete;

  // Queues JPEG bytes; deliver runs later on the main thread with the picture, or nullptr when
  // the bytes are no picture.
  void Decode(std::string jpeg, Delivery deliver);

 private:
  struct Job {
    std::string jpeg;
    Delivery deliver;
  };
  void DecodeThread();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_stop = false;
  // Held by the posted deliveries only weakly: once it is gone they do nothing.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  std::thread m_thread;  // last: starts once everything above exists
};
