#pragma once

#include <atomic>
#include <mutex>

namespace orvella {

// One callback receiver of a session, not owned. Setting it waits for a locked callback in
// progress, so a screen that clears its receiver is never called afterwards. The lock is
// recursive so a receiver may reset its own slot from inside its callback.
template <class Receiver>
class ReceiverSlot {
 public:
  void Set(Receiver* receiver) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_receiver = receiver;
  }
  Receiver* Get() const { return m_receiver; }

  // Calls f(receiver) under the slot's lock when a receiver is set.
  template <class F>
  void Call(F&& f) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Receiver* r = m_receiver) f(*r);
  }
  // For the few callbacks made without the slot's lock.
  template <class F>
  void CallUnlocked(F&& f) {
    if (Receiver* r = m_receiver) f(*r);
  }
  std::recursive_mutex& Lock() { return m_lock; }

 private:
  std::atomic<Receiver*> m_receiver{nullptr};
  std::recursive_mutex m_lock;
};

}  // namespace orvella
