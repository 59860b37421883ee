/*
 * Keeps one process-wide record of the requested audio settings, guarded by a single mutex. Each
 * setter passes update a small lambda that changes one field under the lock, and state copies the
 * whole record under the same lock, so a reader gets a consistent snapshot that later changes do
 * not touch.
 */
#include "platform/audio/AudioSession.h"

#include <mutex>

namespace orvella {

namespace {

std::mutex g_sessionLock;
AudioSession::State g_state;
// Kept for a desktop that someday reports interruptions; nothing interrupts audio here.
std::function<void(bool)> g_interruptionListener;

// change runs with g_sessionLock held, and std::mutex is not recursive, so it must not call back
// into AudioSession.
template <typename Change>
void update(Change change) {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  change(g_state);
}

}  // namespace

void AudioSession::initialize(std::function<void(bool)> interruptionListener) {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  g_interruptionListener = std::move(interruptionListener);
  g_state.initialized = true;
}

void AudioSession::setActive(bool active) {
  update([active](State& s) { s.active = active; });
}
void AudioSession::setCategory(Category category) {
  update([category](State& s) { s.category = category; });
}
void AudioSession::setOverrideCategoryDefaultToSpeaker(bool on) {
  update([on](State& s) { s.defaultToSpeaker = on; });
}
void AudioSession::setOverrideCategoryMixWithOthers(bool on) {
  update([on](State& s) { s.mixWithOthers = on; });
}
void AudioSession::setOverrideCategoryDuckOthers(bool on) {
  update([on](State& s) { s.duckOthers = on; });
}

AudioSession::State AudioSession::state() {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  return g_state;
}

}  // namespace orvella
