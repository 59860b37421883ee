#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

namespace orvella {

// The main thread's queue: every screen change happens in a task run here. Worker threads hand work
// over with post(); delayed calls and timers run when the clock reaches them. Tests drive it with
// pump() and advance() over a VirtualClock.
class MainLoop {
 public:
  using Task = std::function<void()>;

  static MainLoop& main();

  // The calling thread becomes the main thread (the process's first user of main() otherwise).
  void adoptCurrentThread();
  bool isMainThread() const;

  void setClock(std::shared_ptr<Clock> clock);
  double now() const;
  // The virtual clock in use, or nullptr on real time.
  VirtualClock* virtualClock() const;

  // Queues task; safe from any thread.
  void post(Task task);
  // Runs task on the main thread and returns when it is done: inline when already there.
  void postAndWait(Task task);

  // Runs task after delay seconds; cancelAfter(owner) drops every pending call of that owner.
  uint64_t after(double delay, const void* owner, Task task);
  void cancelAfter(const void* owner);
  void cancel(uint64_t id);

  TimerPtr scheduleTimer(double interval, bool repeats, Timer::Callback callback);
  // A repeating tick at framesPerSecond, for drawing loops.
  TimerPtr addDisplayLink(int framesPerSecond, Task tick);

  // Runs queued tasks and the calls that are due, once over; returns how many ran.
  int pump();
  // Virtual clock only: moves time forward by seconds, running every due call at its own time.
  bool advance(double seconds);
  // Real time: runs until quit() or until seconds have passed.
  void run(double seconds);
  void quit();

  // Drops every queued task, delayed call and timer (between tests).
  void reset();
  size_t pendingCount() const;

 private:
  struct Entry {
    double due;
    const void* owner;
    Task task;
    std::weak_ptr<Timer> timer;
    std::shared_ptr<Timer> keep;
  };
  friend class Timer;
  MainLoop();
  void schedule(const TimerPtr& timer, double due);
  void removeEntry(uint64_t id);
  bool runOneDue(double limit);
  int runQueued();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::thread::id m_mainThread;
  std::shared_ptr<Clock> m_clock;
  std::deque<Task> m_queue;
  std::map<uint64_t, Entry> m_entries;
  uint64_t m_nextId = 1;
  bool m_quit = false;
};

}  // namespace orvella
