#pragma once

#include <string>

// Receives the rows of the camera tables as they are read.
class DBSelectResultProtocol {
 public:
  virtual ~DBSelectResultProtocol() = default;
  virtual void SelectP2PResult(const std::string& name, const std::string& did,
                               const std::string& user, const std::string& pwd) = 0;
  virtual void SelectDDNSResult(const std::string& name, const std::string& ip,
                                const std::string& port, const std::string& user,
                                const std::string& pwd) = 0;
};
