/*
 * Runs posted tasks and timed calls on whichever thread pumps the loop. m_mutex guards the queue,
 * the entries and the clock; work is moved out under it and run after it is released, so a task
 * may itself call post(), after() or cancel(). Timers share one map with delayed calls, and a
 * repeating timer is entered again under a new id before it fires. pump() serves what is due now,
 * advance() steps a virtual clock from due time to due time, and run() repeats pump() and sleeps
 * on m_wake in between.
 */
#include "platform/foundation/MainLoop.h"

#include <chrono>

namespace orvella {

namespace {
// Bounds one advance() so a timer that reschedules itself at zero interval cannot spin forever.
constexpr int kMaxCallsPerAdvance = 1000000;
}  // namespace

MainLoop& MainLoop::main() {
  static MainLoop loop;
  return loop;
}

MainLoop::MainLoop()
    : m_mainThread(std::this_thread::get_id()), m_clock(std::make_shared<RealClock>()) {}

void MainLoop::adoptCurrentThread() {
  std::lock_guard lock(m_mutex);
  m_mainThread = std::this_thread::get_id();
}

bool MainLoop::isMainThread() const {
  std::lock_guard lock(m_mutex);
  return m_mainThread == std::this_thread::get_id();
}

void MainLoop::setClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(m_mutex);
  m_clock = clock ? std::move(clock) : std::make_shared<RealClock>();
}

double MainLoop::now() const {
  std::lock_guard lock(m_mutex);
  return m_clock->now();
}

VirtualClock* MainLoop::virtualClock() const {
  std::lock_guard lock(m_mutex);
  return dynamic_cast<VirtualClock*>(m_clock.get());
}

void MainLoop::post(Task task) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(task));
  }
  m_wake.notify_all();
}

void MainLoop::postAndWait(Task task) {
  // Waiting on the main thread would block the very thread that has to run the task.
  if (isMainThread()) {
    task();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  // The references stay valid because this frame waits for done. Notifying under doneMutex
  // matters: otherwise the waiter could return and destroy doneSignal while notify_all() still
  // uses it.
  post([&] {
    task();
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_all();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
}

uint64_t MainLoop::after(double delay, const void* owner, Task task) {
  std::lock_guard lock(m_mutex);
  uint64_t id = m_nextId++;
  m_entries[id] = Entry{m_clock->now() + delay, owner, std::move(task), {}, {}};
  m_wake.notify_all();
  return id;
}

void MainLoop::cancelAfter(const void* owner) {
  // Timers are entered with a null owner, so a null here would drop them all.
  if (!owner) return;
  std::lock_guard lock(m_mutex);
  std::erase_if(m_entries, [&](const auto& item) { return item.second.owner == owner; });
}

void MainLoop::cancel(uint64_t id) { removeEntry(id); }

void MainLoop::removeEntry(uint64_t id) {
  std::shared_ptr<Timer> keep;  // released outside the lock: the timer may own its owner's last ref
  {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    keep = std::move(it->second.keep);
    m_entries.erase(it);
  }
}

TimerPtr MainLoop::scheduleTimer(double interval, bool repeats, Timer::Callback callback) {
  auto timer = std::make_shared<Timer>(*this, interval, repeats, std::move(callback));
  schedule(timer, now() + interval);
  return timer;
}

TimerPtr MainLoop::addDisplayLink(int framesPerSecond, Task tick) {
  double interval = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
  return scheduleTimer(interval, true, [tick = std::move(tick)](Timer&) { tick(); });
}

void MainLoop::schedule(const TimerPtr& timer, double due) {
  std::lock_guard lock(m_mutex);
  uint64_t id = m_nextId++;
  // The timer remembers its newest id, which is the one invalidate() has to remove.
  timer->m_entry = id;
  // The last field is a strong reference: a scheduled timer lives on even when the caller drops
  // its TimerPtr.
  m_entries[id] = Entry{due, nullptr, {}, timer, timer};
  m_wake.notify_all();
}

int MainLoop::runQueued() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(m_mutex);
    // Tasks posted by this batch land in the emptied m_queue and wait for the next call.
    batch.swap(m_queue);
  }
  int count = 0;
  for (auto& task : batch) {
    task();
    ++count;
  }
  return count;
}

bool MainLoop::runOneDue(double limit) {
  Entry entry;
  {
    std::lock_guard lock(m_mutex);
    auto best = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      // The strict comparison keeps the lower id on a tie: of ids 4 and 7, both due at 2.0, 4 runs
      // first.
      if (it->second.due <= limit && (best == m_entries.end() || it->second.due < best->second.due))
        best = it;
    }
    if (best == m_entries.end()) return false;
    entry = std::move(best->second);
    m_entries.erase(best);
  }
  if (auto* virt = virtualClock()) virt->set(entry.due);
  if (auto timer = entry.timer.lock()) {
    if (timer->m_valid) {
      // The next time counts from the due time, so lateness does not add up: due at 1.0 with
      // interval 0.5 and fired at 1.2, it is due again at 1.5. Scheduling comes before fire() so
      // that the callback can invalidate the new entry. The floor of 1e-4 makes a zero interval
      // still move forward.
      if (timer->m_repeats) schedule(timer, entry.due + std::max(timer->m_interval, 1e-4));
      timer->fire();
    }
  } else if (entry.task) {
    entry.task();
  }
  return true;
}

int MainLoop::pump() {
  int count = runQueued();
  double limit = now();
  // Calls scheduled while pumping wait for the next pump, so a zero-delay chain cannot spin.
  std::vector<uint64_t> due;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [id, entry] : m_entries)
      if (entry.due <= limit) due.push_back(id);
  }
  // The list only limits the number of rounds; runOneDue() picks the earliest entry itself, and
  // ends the loop early when a task has cancelled the rest.
  for (size_t i = 0; i < due.size() && runOneDue(limit); ++i) ++count;
  return count + runQueued();
}

bool MainLoop::advance(double seconds) {
  VirtualClock* virt = virtualClock();
  if (!virt) return false;
  double target = virt->now() + seconds;
  runQueued();
  // Draining the queue after each call runs the work it posted at that call's time, before the
  // clock moves on. Calls added on the way run too if they are due by target.
  for (int i = 0; i < kMaxCallsPerAdvance && runOneDue(target); ++i) runQueued();
  virt->set(target);
  runQueued();
  return true;
}

void MainLoop::run(double seconds) {
  using namespace std::chrono;
  auto end = steady_clock::now() + duration<double>(seconds);
  {
    std::lock_guard lock(m_mutex);
    // Clears an earlier quit(), so only one made from here on ends this run.
    m_quit = false;
  }
  while (steady_clock::now() < end) {
    pump();
    std::unique_lock lock(m_mutex);
    if (m_quit) break;
    double wait = duration<double>(end - steady_clock::now()).count();
    for (auto& [id, entry] : m_entries) wait = std::min(wait, entry.due - m_clock->now());
    // Skips the sleep when something is queued or already due. With the next entry 2 s away it
    // sleeps 0.5 s at most, then goes round again.
    if (m_queue.empty() && wait > 0) m_wake.wait_for(lock, duration<double>(std::min(wait, 0.5)));
  }
}

void MainLoop::quit() {
  {
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
}

void MainLoop::reset() {
  std::deque<Task> queue;
  std::map<uint64_t, Entry> entries;
  {
    std::lock_guard lock(m_mutex);
    // Swapped out so that the tasks are destroyed after the lock is released; what they hold may
    // call back into the loop.
    queue.swap(m_queue);
    entries.swap(m_entries);
  }
  for (auto& [id, entry] : entries)
    if (auto timer = entry.timer.lock()) timer->m_valid = false;
}

size_t MainLoop::pendingCount() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size() + m_entries.size();
}

Timer::Timer(MainLoop& loop, double interval, bool repeats, Callback callback)
    : m_loop(loop), m_interval(interval), m_repeats(repeats), m_callback(std::move(callback)) {}

void Timer::invalidate() {
  if (!m_valid) return;
  m_valid = false;
  // This may release the last reference to the timer, so nothing may touch a member afterwards.
  // fire() can go on after it because runOneDue() holds a reference.
  m_loop.removeEntry(m_entry);
}

void Timer::fire() {
  if (!m_valid) return;
  if (!m_repeats) invalidate();
  // A copy: the callback may drop the last reference to its owner, and with it this timer's state.
  Callback callback = m_callback;
  callback(*this);
}

}  // namespace orvella
