/*
 * Splits a CGI query into decoded key and value pairs and answers lookups on them. The constructor
 * cuts at "&" and "=" first and decodes afterwards, so an escaped separator inside a value does
 * not split it. Order and duplicates are kept, which is why first() and last() can give different
 * answers.
 */
#include "sim/CgiQuery.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace orvella {

namespace {

// The byte of two hex digits at text, or false.
bool hexByte(const char* text, unsigned& byte) {
  // Both characters must be consumed: "4G" parses as 4 but stops after one digit and is refused.
  const auto [end, error] = std::from_chars(text, text + 2, byte, 16);
  return error == std::errc() && end == text + 2;
}

bool isSecretKey(const std::string& key) {
  return key.find("pwd") != std::string::npos || key.find("pas") != std::string::npos ||
         key.find("psk") != std::string::npos || key.rfind("key", 0) == 0;
}

}  // namespace

std::string CgiQuery::percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    // The bound makes sure both digits exist. "a%20b+c" becomes "a b c", while "100%2" stays as it
    // is.
    if (text[i] == '%' && i + 2 < text.size() && hexByte(text.data() + i + 1, byte)) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string CgiQuery::separatorDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    // Only four byte values are unescaped: "%26" becomes "&", but "%20" and "+" pass through
    // unchanged.
    const bool separator = text[i] == '%' && i + 2 < text.size() &&
                           hexByte(text.data() + i + 1, byte) &&
                           (byte == '&' || byte == '\r' || byte == '\n' || byte == 0);
    out += separator ? static_cast<char>(byte) : text[i];
    if (separator) i += 2;
  }
  return out;
}

CgiQuery::CgiQuery(const std::string& query, Decoder decode) {
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string item = query.substr(at, end - at);
    const size_t eq = item.find('=');
    // An item without "=" is dropped, including the empty one in "a=1&&b=2". Only the first "="
    // splits, so "k=a=b" gives "a=b" for k.
    if (eq != std::string::npos) {
      m_items.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
    }
    at = end + 1;
  }
}

const std::string* CgiQuery::first(const std::string& key) const {
  for (const auto& [k, v] : m_items)
    if (k == key) return &v;
  return nullptr;
}

const std::string* CgiQuery::last(const std::string& key) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

int CgiQuery::intOf(const std::string& key, int fallback) const {
  const std::string* v = first(key);
  // The fallback covers a missing key only; a value that is not a number reads as 0.
  return v == nullptr ? fallback : atoi(v->c_str());
}

bool CgiQuery::account(std::string& user, std::string& pwd) const {
  // Once loginuse is present, user and pwd are ignored, even if loginpas is missing. On false the
  // outputs are untouched.
  const bool login = first("loginuse") != nullptr;
  const std::string* u = login ? first("loginuse") : last("user");
  const std::string* p = login ? first("loginpas") : last("pwd");
  if (u == nullptr || p == nullptr) return false;
  user = *u;
  pwd = *p;
  return true;
}

std::string CgiQuery::masked(const std::string& name) const {
  std::string text = name + "?";
  for (const auto& [k, v] : m_items) text += k + "=" + (isSecretKey(k) ? "***" : v) + "&";
  return text;
}

}  // namespace orvella
