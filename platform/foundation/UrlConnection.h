#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace orvella {

class UrlConnection;

// Receives a connection's events, always on the main loop and in order: data pieces as they
// arrive, then either finished or failed. Not owned by the connection.
class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;
  virtual void didReceiveData(UrlConnection& connection, const uint8_t* data, size_t length) = 0;
  virtual void didFinishLoading(UrlConnection& connection) = 0;
  virtual void didFailWithError(UrlConnection& connection, const std::string& error) = 0;
};

// One HTTP GET, started at once on a worker thread of its own (libcurl) and never served from a
// cache. HTTP status codes are not examined: the body is delivered whatever the status. After
// cancel() or destruction the delegate hears nothing more; destruction joins the worker.
// A body longer than maxBodyBytes ends the transfer with a failure. Create, cancel and destroy
// on the main thread.
class UrlConnection {
 public:
  UrlConnection(std::string url, double timeoutSeconds, size_t maxBodyBytes,
                UrlConnectionDelegate* delegate);
  ~UrlConnection();
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  void cancel();
  // True once finished or failed has been delivered (or after cancel).
  bool done() const;

 private:
  struct State;
  static void perform(std::shared_ptr<State> state, std::string url, double timeoutSeconds,
                      size_t maxBodyBytes);

  std::shared_ptr<State> m_state;
  std::thread m_worker;
};

}  // namespace orvella
