/*
 * Runs one HTTP transfer on a worker thread and passes its events to the main loop. The worker
 * never calls the delegate itself: perform() posts closures, and each checks cancelled before it
 * goes on. The connection, the worker and the queued closures share one State, which therefore
 * outlives the connection while events still wait. cancel() sets the main-thread flags and also
 * the atomic one that stops curl.
 */
#include "platform/foundation/UrlConnection.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>

#include "platform/foundation/MainLoop.h"

namespace orvella {

struct UrlConnection::State {
  // Plain pointers, which a posted event follows only after seeing cancelled false. The destructor
  // sets that flag, so queued events don't touch a destroyed connection.
  UrlConnection* owner = nullptr;
  UrlConnectionDelegate* delegate = nullptr;
  // Written and read on the main thread only: posted events check it before they reach the
  // delegate, so a cancelled connection stays silent even for events already queued.
  bool cancelled = false;
  bool done = false;
  // Read by the worker to stop a transfer early.
  std::atomic<bool> abort{false};
};

namespace {

void initialiseCurlOnce() {
  // curl_global_init must come before the first handle, so the constructor calls this before it
  // starts the worker.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

UrlConnection::UrlConnection(std::string url, double timeoutSeconds, size_t maxBodyBytes,
                             UrlConnectionDelegate* delegate)
    : m_state(std::make_shared<State>()) {
  initialiseCurlOnce();
  m_state->owner = this;
  m_state->delegate = delegate;
  // Comes last because perform() may use the filled State at once.
  m_worker = std::thread(perform, m_state, std::move(url), timeoutSeconds, maxBodyBytes);
}

UrlConnection::~UrlConnection() {
  cancel();
  // Blocks until the transfer ends by itself or curl next calls onProgress, which sees abort.
  if (m_worker.joinable()) m_worker.join();
}

void UrlConnection::cancel() {
  m_state->cancelled = true;
  m_state->done = true;
  m_state->abort = true;
}

bool UrlConnection::done() const { return m_state->done; }

void UrlConnection::perform(std::shared_ptr<State> state, std::string url, double timeoutSeconds,
                            size_t maxBodyBytes) {
  const auto deliver = [state](std::function<void(UrlConnection&, UrlConnectionDelegate&)> event,
                               bool last) {
    MainLoop::main().post([state, event = std::move(event), last] {
      if (state->cancelled) return;
      // Set before the event runs, so done() is already true inside didFinishLoading and
      // didFailWithError.
      if (last) state->done = true;
      event(*state->owner, *state->delegate);
    });
  };

  CURL* curl = curl_easy_init();
  if (!curl) {
    deliver([](UrlConnection& c, UrlConnectionDelegate& d) { d.didFailWithError(c, "no handle"); },
            true);
    return;
  }
  struct Sink {
    decltype(deliver)& post;
    size_t left;
    bool overflow = false;
  } sink{deliver, maxBodyBytes};
  using WriteFn = size_t (*)(char*, size_t, size_t, void*);
  // Stored as a plain function pointer, since the variadic curl_easy_setopt would not convert a
  // lambda.
  const WriteFn onData = [](char* bytes, size_t size, size_t count, void* user) -> size_t {
    auto* sink = static_cast<Sink*>(user);
    // A peer that sends without end must not fill the memory or the main loop's queue.
    if (size * count > sink->left) {
      // Returning fewer bytes than offered makes curl end the transfer. With a limit of 10, pieces
      // of 6 and 5 bytes leave 4 after the first and fail at the second; the first has been posted
      // by then.
      sink->overflow = true;
      return 0;
    }
    sink->left -= size * count;
    // curl's buffer is valid only during this call, and the event runs later, so it needs a copy.
    auto piece = std::make_shared<std::vector<uint8_t>>(bytes, bytes + size * count);
    sink->post(
        [piece](UrlConnection& c, UrlConnectionDelegate& d) {
          d.didReceiveData(c, piece->data(), piece->size());
        },
        false);
    return size * count;
  };
  using ProgressFn = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  const ProgressFn onProgress = [](void* user, curl_off_t, curl_off_t, curl_off_t,
                                   curl_off_t) -> int {
    return static_cast<State*>(user)->abort ? 1 : 0;
  };

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only plain HTTP: the address comes from the user and must not pick another protocol.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  // A redirect isn't followed; its own reply counts as the result.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals, which are process-wide, for timeouts on this worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Limits the whole transfer, connecting included: 2.5 seconds become 2500.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  struct curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Without this curl would not call onProgress, and abort would go unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, state.get());

  const CURLcode result = curl_easy_perform(curl);
  // curl doesn't copy the list, so it is freed only after the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);

  if (result == CURLE_OK) {
    deliver([](UrlConnection& c, UrlConnectionDelegate& d) { d.didFinishLoading(c); }, true);
  } else {
    // An overflow would otherwise read as a general write error. A cancelled transfer also gets
    // here, but its event is dropped on the main loop.
    const std::string error = sink.overflow ? "reply too long" : curl_easy_strerror(result);
    deliver([error](UrlConnection& c, UrlConnectionDelegate& d) { d.didFailWithError(c, error); },
            true);
  }
}

}  // namespace orvella
