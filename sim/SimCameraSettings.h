// What a simulated camera keeps of its configuration, and the CGI reply texts built from it:
// items `var key=123;` and `var key="text";` under the keys the client's parser reads. Set
// requests write under the same keys, so a later get shows what was set. Both simulated cameras
// (P2P and HTTP) answer through it. Thread-safe.
#pragma once

#include <cstddef>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/CgiQueryReader.h"

namespace orvella {

class SimCameraSettings {
 public:
  // What the camera holds when new and after a factory reset: values over the built-in defaults
  // (accounts, device ID, ...) and the networks a Wi-Fi scan finds.
  struct Factory {
    std::map<std::string, std::string> values;
    std::vector<std::string> accessPoints = {"lab-0", "lab-1", "lab-2"};
    // Set requests (CGI names) it refuses with a non-zero result, keeping its values.
    std::set<std::string> refusedSets;
  };
  struct RecordFile {
    std::string name;
    size_t size;
  };

  // pageCount: what SD-card list replies report as their page count; the true count when 0.
  explicit SimCameraSettings(Factory factory, std::vector<RecordFile> recordFiles = {},
                             int pageCount = 0);

  // The reply text to one CGI request (name like "get_params.cgi"), or "" for a CGI this camera
  // does not know. The account has been checked by the caller.
  std::string answer(const std::string& cgi, const CgiQueryReader& query);

  // Whether user/pwd is one of the camera's three accounts (the user not empty).
  bool hasAccount(const std::string& user, const std::string& pwd) const;
  // The kept value of a reply key ("" when unknown); "now" is the camera's clock.
  std::string value(const std::string& key) const;
  // Empty scan replies (ap_number=0) to give before the list, as a camera still scanning does.
  void setPendingEmptyScans(int count);
  int requestCount(const std::string& cgi) const;

 private:
  void applySet(const std::string& cgi, const CgiQueryReader& query);
  std::string item(const std::string& key) const;
  std::string items(const std::vector<std::string>& keys) const;
  std::string scanList();
  std::string recordFilePage(int pageIndex, int pageSize) const;

  const Factory m_factory;
  const std::vector<RecordFile> m_recordFiles;
  const int m_pageCount;
  mutable std::mutex m_mutex;                   // everything below
  std::map<std::string, std::string> m_values;  // numbers as digits, texts unquoted
  time_t m_clockOffset = 0;                     // the camera's clock against ours
  std::map<std::string, int> m_requests;
  int m_pendingEmptyScans = 0;
};

}  // namespace orvella
