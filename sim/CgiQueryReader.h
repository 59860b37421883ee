// The query of a CGI request as a simulated camera reads it: "a=1&b=x%20y&" into decoded items,
// in order, keys possibly repeated (a P2P request carries its own user and pwd after those of
// an FTP or mail account).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvella {

class CgiQueryReader {
 public:
  using Items = std::vector<std::pair<std::string, std::string>>;

  using Decoder = std::string (*)(const std::string&);

  CgiQueryReader() = default;
  explicit CgiQueryReader(const std::string& query, Decoder decode = percentDecode);

  const Items& items() const { return m_items; }
  const std::string* first(const std::string& key) const;
  const std::string* last(const std::string& key) const;
  int intOf(const std::string& key, int fallback) const;
  // The account the request logs in with: loginuse/loginpas when it has them, else its last
  // user/pwd. False when the request carries none.
  bool account(std::string& user, std::string& pwd) const;
  // "name?k=v&..." with the values of credential keys masked, fit for a request log.
  std::string masked(const std::string& name) const;

  // Decodes %XX and '+'; a '%' not followed by two hex digits stays as it is.
  static std::string percentDecode(const std::string& text);
  // The P2P road: a camera takes values as sent; only the escapes of "&", CR, LF and NUL are read.
  static std::string separatorDecode(const std::string& text);

 private:
  Items m_items;
};

}  // namespace orvella
