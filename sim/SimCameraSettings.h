// What a simulated camera keeps of its configuration, and the CGI reply texts built from it:
// items `var key=123;` and `var key="text";` under the keys the client's parser reads. Set
// requests write under the same keys, so a later get shows what was set. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace orvella {

using CgiArgs = std::map<std::string, std::string>;

class SimCameraSettings {
 public:
  SimCameraSettings();

  // The reply text to one CGI request (name like "get_params.cgi", arguments decoded), or "" for
  // a CGI this camera does not know. The account has been checked by the caller.
  std::string answer(const std::string& cgi, const CgiArgs& args);

  // The kept value of a reply key ("" when unknown).
  std::string value(const std::string& key) const;
  // Empty scan replies (ap_number=0) to give before the list, as a camera still scanning does.
  void setPendingEmptyScans(int count);
  int requestCount(const std::string& cgi) const;

 private:
  struct Item {
    std::string value;
    bool text;
  };
  void put(const std::string& key, const std::string& value, bool text);
  // Copies the request's arguments to the kept keys: {argument, reply key, is text}.
  struct Mapping {
    const char* arg;
    const char* key;
    bool text;
  };
  void apply(const CgiArgs& args, const Mapping* map, size_t count);
  std::string item(const std::string& key) const;
  std::string items(const char* const* keys, size_t count) const;
  std::string scanList();

  mutable std::mutex m_mutex;
  std::map<std::string, Item> m_items;
  std::map<std::string, int> m_requests;
  int m_pendingEmptyScans = 0;
};

}  // namespace orvella
