// The cameras found by a LAN search, in the order they answered, at most one per address and
// port. Its operations take a lock: the search adds from its receive thread while the screen
// reads on the main thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct SearchCameraEntry {
  std::string mac;
  std::string ipaddr;
  std::string port;
  std::string did;
  std::string name;
};

class SearchListMgt {
 public:
  // False when an entry already has this address and port (compared ignoring case).
  bool AddCamera(const std::string& mac, const std::string& name, const std::string& addr,
                 const std::string& port, const std::string& did);
  // Nothing for an index out of range, negative ones included.
  std::optional<SearchCameraEntry> GetCameraAtIndex(int index) const;
  int GetCount() const;
  void ClearList();
  // True when no entry has this address and port.
  bool CheckCamere(const std::string& addr, const std::string& port) const;

 private:
  bool Absent(const std::string& addr, const std::string& port) const;  // under m_lock

  mutable std::mutex m_lock;
  std::vector<SearchCameraEntry> CameraArray;
};
