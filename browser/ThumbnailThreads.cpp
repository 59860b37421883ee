/*
 * Runs each job on a detached thread, counted before it starts so running() cannot miss it.
 */
#include "browser/ThumbnailThreads.h"

#include <thread>

std::atomic<int> ThumbnailThreads::s_running{0};

void ThumbnailThreads::start(std::function<void()> job) {
  ++s_running;
  std::thread([job = std::move(job)] {
    job();
    --s_running;
  }).detach();
}
