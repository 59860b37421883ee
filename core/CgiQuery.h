#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "core/PercentEncode.h"

// A CGI text built key by key: "name.cgi?key=value&key=value&"; text values pass through the
// road's encoder (every reserved byte over HTTP, only the separators over P2P), so a value
// holding "&" stays one value.
class CgiQuery {
 public:
  using Encoder = std::string (*)(std::string_view);
  explicit CgiQuery(std::string start, Encoder encode = orvella::percentEncode)
      : m_text(std::move(start)), m_encode(encode) {}
  CgiQuery& num(const char* key, int value) { return put(key, std::to_string(value)); }
  CgiQuery& str(const char* key, std::string_view value) { return put(key, m_encode(value)); }
  template <size_t N>
  CgiQuery& str(const char* key, const char (&field)[N]) {
    return str(key, std::string_view(field, strnlen(field, N)));
  }
  // Template text that is not a value, as it stands.
  CgiQuery& raw(std::string_view text) {
    m_text.append(text);
    return *this;
  }
  const std::string& text() const { return m_text; }

 private:
  CgiQuery& put(const char* key, const std::string& value) {
    m_text.append(key).append("=").append(value).append("&");
    return *this;
  }
  std::string m_text;
  Encoder m_encode;
};
