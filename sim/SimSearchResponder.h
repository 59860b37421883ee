// One simulated camera's answer to LAN device searches: it listens on UDP port 8600 beside the
// other simulated cameras (broadcasts reach every one of them) and answers each request with its
// address, HTTP port, device ID, name and MAC address.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>

#include "sim/SimLoop.h"

namespace orvella {

struct SearchCameraConfig {
  std::string did;
  std::string name;
  std::string ipaddr = "127.0.0.1";
  uint16_t port = 80;  // the camera's HTTP port
  std::array<uint8_t, 6> mac{};
};

// Reads "DID,NAME,ADDRESS,PORT[,MAC]" (MAC as twelve hexadecimal digits); false when malformed.
bool parseSearchCamera(const std::string& text, SearchCameraConfig* config);

class SimSearchResponder {
 public:
  SimSearchResponder(SimLoop& loop, const SearchCameraConfig& config);
  SimSearchResponder(const SimSearchResponder&) = delete;
  SimSearchResponder& operator=(const SimSearchResponder&) = delete;

  // False when port 8600 could not be opened.
  bool listening() const { return m_sock >= 0; }

 private:
  void onDatagram(const uint8_t* data, int len, const sockaddr_in& from);

  SimLoop& m_loop;
  SearchCameraConfig m_config;
  int m_sock = -1;
};

}  // namespace orvella
