#pragma once

#include <string>

// Receives every camera that answers a LAN search, on the searcher's receive thread.
class SearchCameraResultProtocol {
 public:
  virtual ~SearchCameraResultProtocol() = default;
  virtual void SearchCameraResult(const std::string& mac, const std::string& name,
                                  const std::string& addr, const std::string& port,
                                  const std::string& did) = 0;
};
