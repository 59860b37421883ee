/*
 * Turns a CGI query into an ordered list of decoded pairs, with lookups by key, login extraction
 * and a masked form for logs. The decoder is chosen at construction and applied to keys and values
 * alike. Lookups return pointers into the stored items, so they are valid only while the reader
 * lives.
 */
#include "sim/CgiQueryReader.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace orvella {

namespace {

// The byte of two hex digits at text, or false.
bool hexByte(const char* text, unsigned& byte) {
  const auto [end, error] = std::from_chars(text, text + 2, byte, 16);
  return error == std::errc() && end == text + 2;
}

// Matches are case-sensitive. The first three fragments count anywhere in the key, "key" only at
// its start: "key1" is masked, "monkey" is not.
bool isSecretKey(const std::string& key) {
  return key.find("pwd") != std::string::npos || key.find("pas") != std::string::npos ||
         key.find("psk") != std::string::npos || key.rfind("key", 0) == 0;
}

}  // namespace

// Works in a single pass, so decoded output is not decoded again: "%2541" yields "%41", not "A".
std::string CgiQueryReader::percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    if (text[i] == '%' && i + 2 < text.size() && hexByte(text.data() + i + 1, byte)) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string CgiQueryReader::separatorDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned byte = 0;
    // An escape of another byte is copied character by character, so the value keeps the spelling
    // it was sent with.
    const bool separator = text[i] == '%' && i + 2 < text.size() &&
                           hexByte(text.data() + i + 1, byte) &&
                           (byte == '&' || byte == '\r' || byte == '\n' || byte == 0);
    out += separator ? static_cast<char>(byte) : text[i];
    if (separator) i += 2;
  }
  return out;
}

CgiQueryReader::CgiQueryReader(const std::string& query, Decoder decode) {
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    // Cutting happens on the raw text: "a=1%262&b=3" gives two items, and with the default decoder
    // a is "1&2".
    const std::string item = query.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) {
      m_items.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
    }
    at = end + 1;
  }
}

// Null means the key is absent; a key sent with an empty value still gives a pointer.
const std::string* CgiQueryReader::first(const std::string& key) const {
  for (const auto& [k, v] : m_items)
    if (k == key) return &v;
  return nullptr;
}

const std::string* CgiQueryReader::last(const std::string& key) const {
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

int CgiQueryReader::intOf(const std::string& key, int fallback) const {
  const std::string* v = first(key);
  return v == nullptr ? fallback : atoi(v->c_str());
}

bool CgiQueryReader::account(std::string& user, std::string& pwd) const {
  const bool login = first("loginuse") != nullptr;
  const std::string* u = login ? first("loginuse") : last("user");
  // The last user and pwd count because a P2P request puts its own after those of an FTP or mail
  // account: for "user=a&pwd=b&user=c&pwd=d" the login is c with d.
  const std::string* p = login ? first("loginpas") : last("pwd");
  if (u == nullptr || p == nullptr) return false;
  user = *u;
  pwd = *p;
  return true;
}

std::string CgiQueryReader::masked(const std::string& name) const {
  std::string text = name + "?";
  // Values appear decoded and every pair ends in "&", the last one too.
  for (const auto& [k, v] : m_items) text += k + "=" + (isSecretKey(k) ? "***" : v) + "&";
  return text;
}

}  // namespace orvella
