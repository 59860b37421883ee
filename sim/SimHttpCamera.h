// A camera reached by address: a TCP server on a loopback port that answers CGI requests over
// HTTP with reply texts (checking the account in the query), keeps what set requests wrote, sends
// a snapshot picture, and serves the live stream: real H.264 access units, each behind a 32-byte
// frame head, with no HTTP reply header. Faults for tests: drop the stream after some frames, send
// a corrupt frame length, answer the stream with an HTTP status line, pad or delay every reply.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimCameraSettings.h"

namespace orvella {

struct HttpCameraConfig {
  std::string address = "127.0.0.1";  // a loopback address
  uint16_t port = 0;                  // 0 picks a free one
  std::string user = "admin";
  std::string pwd;
  // Raw Annex-B H.264 to stream; empty: a test pattern made with the ffmpeg command line.
  std::string h264Path;
  // A JPEG picture for snapshot.cgi; empty: one frame of the test pattern.
  std::string jpegPath;
  int frameIntervalMs = 40;
  int dropAfterFrames = -1;            // close the stream after this many frames
  int corruptLengthAtFrame = -1;       // this frame's head announces corruptLength, then the camera
  uint32_t corruptLength = 0xC7FFFFF;  // sends a little of it and closes
  bool httpStatusLine = false;         // the stream starts with an HTTP status line
  size_t replyPadding = 0;             // bytes added to every CGI and snapshot reply's end
  // Settings over the camera's own, by reply key ("wifi_ssid", "ftp_pwd", ...).
  std::map<std::string, std::string> settings;
  // The networks a Wi-Fi scan finds.
  std::vector<std::string> accessPoints = {"HomeNet", "Office 5G", "Guest"};
};

class SimHttpCamera {
 public:
  explicit SimHttpCamera(HttpCameraConfig config);
  ~SimHttpCamera();
  SimHttpCamera(const SimHttpCamera&) = delete;
  SimHttpCamera& operator=(const SimHttpCamera&) = delete;

  // False when the port could not be opened or no video could be made.
  bool ok() const { return m_listen >= 0 && !m_units.empty(); }
  uint16_t port() const { return m_port; }
  SimCameraSettings& settings() { return m_settings; }
  const std::vector<std::string>& accessUnits() const { return m_units; }
  const std::string& h264Path() const { return m_h264Path; }
  int liveStreams() const { return m_liveStreams; }
  // Every CGI request received, in order, with the values of credential keys masked.
  std::vector<std::string> requests();
  // Every CGI request's target as it arrived ("name.cgi?..."), credentials included: for tests
  // that compare what was sent byte for byte, never for a log.
  std::vector<std::string> rawRequests();
  // A camera slow to answer: CGI requests are taken and acted on, their replies kept back until
  // releaseReplies().
  void holdReplies();
  void releaseReplies();

 private:
  void acceptLoop();
  void serve(int sock);
  void answerCgi(int sock, const std::string& cgi, const CgiQueryReader& query);
  void stream(int sock);
  bool sendAll(int sock, const std::string& bytes);
  bool accountMatches(const CgiQueryReader& query) const;
  // Sleeps ms, or less when the camera is stopped; false then.
  bool pause(int ms) const;
  // Waits while replies are held; false when the camera is stopped.
  bool waitWhileHeld();

  HttpCameraConfig m_config;
  SimCameraSettings m_settings;
  std::string m_tempDir;
  std::string m_h264Path;
  std::vector<std::string> m_units;
  std::string m_jpeg;
  int m_listen = -1;
  uint16_t m_port = 0;
  std::atomic<bool> m_running{true};
  std::atomic<int> m_liveStreams{0};
  std::thread m_acceptor;
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_holdReplies = false;  // under m_mutex
  std::list<std::thread> m_workers;
  std::vector<int> m_clients;
  std::vector<std::string> m_requests;
  std::vector<std::string> m_rawRequests;
};

}  // namespace orvella
