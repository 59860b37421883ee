#pragma once

#include <mutex>

// Holds a mutex for the lifetime of a scope.
class CMutexAutoLock {
 public:
  explicit CMutexAutoLock(std::mutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
  ~CMutexAutoLock() { m_mutex->unlock(); }
  CMutexAutoLock(const CMutexAutoLock&) = delete;
  CMutexAutoLock& operator=(const CMutexAutoLock&) = delete;

 private:
  std::mutex* m_mutex;
};
